// The JSON descriptors of the types declared in stored_transcript_elements.hpp, built once for the whole program.
#include "veltra/models/transcripts/stored_transcript_elements.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::models::StoredTranscriptWord)
VELTRA_INSTANTIATE_RECORD(veltra::models::StoredSubtitleCue)
VELTRA_INSTANTIATE_RECORD(veltra::models::StoredSpeakerRecord)
