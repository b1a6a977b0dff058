// The text marks of a transcript in the workspace database: the deleted and the highlighted ranges of
// its segments' texts (`transcript_deleted_text_ranges`, `transcript_highlighted_text_ranges`), the
// AI sentence highlights that the loader shows as highlights over whole segments, and the `updated_at`
// stamp of `transcripts` that every change of a mark, gap or timeline region moves.
//
// A stored transcript is never rewritten when the user edits it: the edits live beside it as marks.
//
// Invariants:
//   - Offsets count UTF-16 code units of the segment's text (a scalar above U+FFFF counts 2), start
//     inclusive, end exclusive; a range over a whole segment runs from 0 to that length. Offsets and
//     the covered text are stored as the front end sent them and are never compared with the segment.
//   - A range is stored only for a segment of its own transcript; one range of a list that names
//     another transcript's segment fails the whole list, which then leaves nothing behind.
//   - One (transcript, segment, start, end) holds one row: marking it again replaces its text and
//     `updated_at` and keeps its id, `created_at` and `removal_type`. Overlapping ranges stay side by
//     side, never merged. No operation here writes `removal_type` (new rows take 'manual').
//   - Every write is one transaction that stamps the transcript's `updated_at` (whole seconds from the
//     process clock, one value per call) as its last step; a failed write rolls back completely.
//     Empty lists of ranges write nothing and stamp nothing.
//   - Ids leave this module as signed 32-bit values; a stored id outside that range fails the load
//     with a text naming the column, never a truncation.
//   - Errors are plain English texts with SQLite's message after the step's prefix, except the AI
//     highlight read of the loader (`rust.transcript_marks.error.load_timeline_regions`); nothing is
//     logged.
//
// Workload: called by the transcript commands (a handful of ranges per click) and by the AI duplicate
// detection (hundreds of ranges per call) on a connection that the caller holds for one operation;
// one statement per range from the connection's cache, one commit per call. The loader runs whenever a
// transcript is loaded: two indexed selects.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"
#include "veltra/models/transcripts/transcript_edit_records.hpp"

namespace veltra::models {

// The two tables of text marks. Only these two names ever reach a statement.
enum class MarkTable {
  deleted,      // transcript_deleted_text_ranges
  highlighted,  // transcript_highlighted_text_ranges
};

// The table's name: "transcript_deleted_text_ranges" or "transcript_highlighted_text_ranges".
std::string_view mark_table_name(MarkTable table);

// The marks of one type of a transcript by segment id; each list in load order.
using SegmentMarkMap = std::unordered_map<std::int32_t, std::vector<TranscriptTextRangeRecord>>;

// The localised text (current language) of "rust.transcript_marks.error." followed by `word`, with
// `{{error}}` set to `error`. Never fails.
std::string transcript_marks_error(std::string_view word, std::string_view error);

// Sets `updated_at` of transcript `transcript_id` to `stamp` (seconds) on `connection`, normally inside
// the caller's open transaction. Returns whether a row changed; a missing transcript is not an error.
// Errors: "Failed to touch transcript updated_at: <sqlite>".
base::Result<bool> touch_transcript_updated_at(base::Connection& connection, std::int64_t transcript_id,
                                               std::int64_t stamp);

// One row with the columns `id`, `segment_id`, `start_offset`, `end_offset`, `text`, `removal_type`
// (read by name; `removal_type` NULL gives none). Errors: "transcript_text_range.id is out of i32
// range: <value>" (also for `segment_id`), or the access layer's text for a missing column or a value
// of another type.
base::Result<TranscriptTextRangeRecord> decode_transcript_text_range_row(const base::Row& row);

// The ranges of `transcript_id` in `table`, ordered by segment id, start, end, id; `removalType` is
// the row's `removal_type` for deleted ranges and none for highlights. Errors: "Failed to load
// transcript marks from <table>: <sqlite>"; a row that cannot be read ends the load with the text of
// `decode_transcript_text_range_row`. No partial list.
base::Result<std::vector<TranscriptTextRangeRecord>> load_transcript_marks_query(base::Connection& connection,
                                                                                 MarkTable table,
                                                                                 std::int64_t transcript_id);

// One AI sentence highlight of a transcript as the loader reads it.
struct AiHighlightRow {
  std::int32_t highlight_id = 0;
  std::int32_t segment_id = 0;
  std::string segment_text;
  bool operator==(const AiHighlightRow&) const = default;
};

// Each row, in order, as a highlight over its whole segment: id = minus the highlight id, start 0, end
// = the UTF-16 length of the segment text, the segment text, no removal type.
std::vector<TranscriptTextRangeRecord> ai_highlight_text_ranges(std::span<const AiHighlightRow> rows);

// The marks of `mark_type` ("deleted" or "highlighted", byte for byte) of `transcript_id` by segment.
// For "highlighted" each chapter of a current note adds its first AI sentence highlight (smallest
// `start`, then id) after the user highlights of its segment. Errors: "Unsupported transcript mark
// type: <mark_type>" (before any query); those of `load_transcript_marks_query`; the AI highlight read
// fails with `rust.transcript_marks.error.load_timeline_regions`.
base::Result<SegmentMarkMap> load_transcript_marks(base::Connection& connection, std::string_view mark_type,
                                                   std::int64_t transcript_id);

// Stores `ranges` in `table` for `transcript_id`, in list order, in one transaction, then stamps the
// transcript. An empty list does nothing. Errors: "Failed to open transaction for <table>: <sqlite>",
// "Failed to insert transcript mark into <table>: <sqlite>", "Transcript segment <segment id> does
// not belong to transcript <transcript id>" (also for a missing segment), the touch's text, "Failed
// to commit <table> transaction: <sqlite>"; any failure leaves the database as it was.
base::Result<void> insert_transcript_marks(base::Connection& connection, MarkTable table,
                                           std::span<const TranscriptTextRangeInput> ranges,
                                           std::int64_t transcript_id);

// Removes the rows of `table` with each range's transcript, segment, start and end (the text is not
// compared; an unknown range is no error), in one transaction, then stamps the transcript. For the
// highlighted table, a range from 0 to the UTF-16 length of its own text also removes the segment's
// AI sentence highlights while the segment's stored text equals that text. An empty list does nothing.
// Errors: "Failed to open transaction for <table>: <sqlite>", "Failed to delete transcript mark from
// <table>: <sqlite>" (also from ai_sentence_highlights), the touch's text, "Failed to commit <table>
// deletion transaction: <sqlite>"; any failure leaves the database as it was.
base::Result<void> delete_transcript_marks(base::Connection& connection, MarkTable table,
                                           std::span<const TranscriptTextRangeInput> ranges,
                                           std::int64_t transcript_id);

// The entry points of the range commands: the operations above with their table fixed.
base::Result<void> mark_deleted_text_ranges(base::Connection& connection, std::int64_t transcript_id,
                                            std::span<const TranscriptTextRangeInput> ranges);
base::Result<void> unmark_deleted_text_ranges(base::Connection& connection, std::int64_t transcript_id,
                                              std::span<const TranscriptTextRangeInput> ranges);
base::Result<void> mark_highlighted_text_ranges(base::Connection& connection, std::int64_t transcript_id,
                                                std::span<const TranscriptTextRangeInput> ranges);
base::Result<void> unmark_highlighted_text_ranges(base::Connection& connection, std::int64_t transcript_id,
                                                  std::span<const TranscriptTextRangeInput> ranges);

}  // namespace veltra::models
