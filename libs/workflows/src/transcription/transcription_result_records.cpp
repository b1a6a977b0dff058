// The JSON descriptors of the types declared in transcription_result_records.hpp, built once for the whole program.
#include "veltra/workflows/transcription/transcription_result_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::workflows::SpeakerRecognitionContext)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::SubtitleSemanticSearchResult)
