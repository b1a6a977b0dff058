// The transcript edit and range records are declared in their header; this unit checks that the
// declarations compile into descriptors on their own.
#include "veltra/models/transcript_edit_records.hpp"

namespace veltra::models {

static_assert(core::DescribedRecord<ManualTranscriptEdit>);
static_assert(core::DescribedRecord<TranscriptTextRangeInput>);
static_assert(core::DescribedRecord<TranscriptTimelineRegionTime>);

}  // namespace veltra::models
