// The JSON descriptors of the types declared in subtitle_vector_records.hpp, built once for the whole program.
#include "veltra/core/search/subtitle_vector_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::SubtitleTextEmbedding)
VELTRA_INSTANTIATE_RECORD(veltra::core::SubtitleVectorizationResult)
