// The transcript edit and range records are declared in their header; this unit checks that the
// declarations compile into descriptors on their own.
#include "veltra/models/transcripts/transcript_edit_records.hpp"

namespace veltra::models {

static_assert(base::DescribedRecord<ManualTranscriptEdit>);
static_assert(base::DescribedRecord<TranscriptTextRangeInput>);
static_assert(base::DescribedRecord<TranscriptTimelineRegionTime>);

}  // namespace veltra::models

VELTRA_INSTANTIATE_RECORD(veltra::models::ManualTranscriptEdit)
VELTRA_INSTANTIATE_RECORD(veltra::models::TranscriptTextRangeInput)
VELTRA_INSTANTIATE_RECORD(veltra::models::TranscriptTimelineRegionTime)
