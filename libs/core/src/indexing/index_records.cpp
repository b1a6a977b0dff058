// The JSON descriptors of the types declared in index_records.hpp, built once for the whole program.
#include "veltra/core/indexing/index_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::IndexingFailure)
VELTRA_INSTANTIATE_RECORD(veltra::core::IndexedMediaFile)
VELTRA_INSTANTIATE_RECORD(veltra::core::BatchIndexResult)
VELTRA_INSTANTIATE_RECORD(veltra::core::IndexedMediaAsset)
