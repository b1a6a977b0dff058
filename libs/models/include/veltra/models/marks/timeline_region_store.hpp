// The timeline regions of a transcript (`transcript_timeline_region_times` in the workspace database):
// the start and end, in milliseconds of the media, that the user gave to a deleted or highlighted
// region on the timeline, and the check of a new set of regions before it replaces the stored one.
//
// Invariants:
//   - A region has the type "deleted" or "highlighted"; its id is an opaque text made by the front end,
//     unique per transcript and type.
//   - A set is replaced whole, in one transaction that also stamps the transcript's `updated_at`
//     (whole seconds from the process clock); readers see the old set or the new one, never a mix. An
//     empty set clears the transcript's regions and stamps it.
//   - A valid set has no two regions that overlap, whatever their types; touching regions (one starts
//     where the other ends) are allowed.
//   - Errors are the localised `rust.transcript_marks.error.*` texts (with SQLite's message as
//     `{{error}}` where there is one), except the stamp's plain "Failed to touch transcript
//     updated_at: <sqlite>"; nothing is logged.
//
// Workload: the transcript commands and the chapter keyframe pass, tens of regions per call, on a
// connection that the caller holds for one operation; one statement per region, one commit per call.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/transcripts/transcript_edit_records.hpp"

namespace veltra::models {

// One row with the columns `region_type`, `region_id`, `start_ms`, `end_ms` (read by name). Errors: the
// access layer's text for a missing column, a NULL or a value of another type or out of 32-bit range.
base::Result<TranscriptTimelineRegionTime> decode_timeline_region_row(const base::Row& row);

// Succeeds when every region has the type "deleted" or "highlighted" (exact text), an id that is not
// blank after trimming Unicode white space, a start of 0 or more and an end above its start, and no
// region starts before the end of the one before it in (start, end) order, of either type. Reports the
// first offending region in that order: `rust.transcript_marks.error.invalid_timeline_region`, or
// `overlapping_timeline_regions`; an invalid region wins over an overlap. Touches nothing.
base::Result<void> validate_timeline_region_times(std::span<const TranscriptTimelineRegionTime> regions);

// The regions of `transcript_id`, grouped by type ("deleted" first), then by start, end and id.
// Errors: `load_timeline_regions`. No partial list.
base::Result<std::vector<TranscriptTimelineRegionTime>> load_timeline_region_times(base::Connection& connection,
                                                                                   std::int64_t transcript_id);

// Replaces every stored region of `transcript_id` (both types) by `regions`, inserted in list order,
// and stamps the transcript; all in one transaction. The caller validates the list first; this checks
// nothing itself, and a type and id given twice breaks the unique key. Errors:
// `open_timeline_regions_transaction`, `clear_timeline_regions`, `persist_timeline_region` (also for a
// transcript that does not exist), the touch's text, `commit_timeline_regions_transaction`; any
// failure leaves the stored regions as they were.
base::Result<void> replace_timeline_region_times(base::Connection& connection, std::int64_t transcript_id,
                                                 std::span<const TranscriptTimelineRegionTime> regions);

}  // namespace veltra::models
