// The JSON descriptors of the types declared in subtitle_translation_records.hpp, built once for the whole program.
#include "veltra/models/transcripts/subtitle_translation_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::models::SubtitleTranslationSegment)
VELTRA_INSTANTIATE_RECORD(veltra::models::SubtitleTranslationTrack)
