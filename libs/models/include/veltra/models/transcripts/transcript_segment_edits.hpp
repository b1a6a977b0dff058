// Rewriting lines of a stored transcript (AI correction, shared corrections, the manual text edit):
// the new text and words of each edited line, its deleted and highlighted text ranges moved along with
// the text, and the transcript's plain text rebuilt, all in one transaction.
//
// Invariants:
//   - All or nothing: a stale line, a replacement list that maps a mark outside the new text, or any
//     database failure rolls the whole call back.
//   - A line is rewritten only while its stored text is byte for byte the edit's `expected_text` and it
//     belongs to the transcript, so a concurrent edit of the same line fails as stale instead of being
//     overwritten.
//   - Mark offsets count UTF-16 code units (a character outside the Basic Multilingual Plane counts
//     two). A moved mark never splits a surrogate pair, never ends past its line, and carries the text
//     of its new range; a mark that becomes empty, or lands on a range another mark of the line already
//     holds, is deleted.
//   - The plain text is the texts of all lines in `segment_index` order joined by line feeds.
//   - `updated_at` of every changed row is the clock's time in whole seconds since the Unix epoch.
//   - Words are written through the stored-word record, each word with its `id`.
//   - Errors are the localised `rust.ai_correction.stale`, `rust.ai_correction.invalid` and
//     `rust.ai_correction.failed` (SQLite's message as `{{error}}`); nothing is logged.
//
// Workload: a handful to a few hundred lines per call, each with a few marks; statements come from the
// connection's cache.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/transcripts/stored_transcript_elements.hpp"

namespace veltra::models {

// The range [start, end) of the old text was replaced by `replacement_length` units of new text.
struct TextReplacement {
  std::int64_t start = 0;
  std::int64_t end = 0;
  std::int64_t replacement_length = 0;
  bool operator==(const TextReplacement&) const = default;
};

// One rewritten line.
struct TranscriptSegmentEdit {
  std::int32_t segment_id = 0;
  std::string expected_text;  // the line's text as the edit's author saw it
  std::string text;           // the new text
  std::optional<std::vector<StoredTranscriptWord>> words;  // the new words; none stores NULL
  std::vector<TextReplacement> replacements;  // ascending by start, not overlapping
};

// Which end of a mark an offset is: text inserted exactly at a mark's start joins the mark, text
// inserted exactly at its end stays outside.
enum class MarkOffsetRule { start, end };

// Old offset `offset` mapped through `replacements` (UTF-16 units): an offset strictly inside a
// replaced range goes to the start of the replacement text (start rule) or its end (end rule); any
// other offset moves by the length change of the replacements that start before it. Never below 0.
// None when the arithmetic leaves the 64-bit range.
std::optional<std::int64_t> map_mark_offset(std::span<const TextReplacement> replacements, std::int64_t offset,
                                            MarkOffsetRule rule);

// The UTF-8 text of the UTF-16 range [start, end) of `text`, or none when the range is out of order,
// beyond the text or splits a surrogate pair.
std::optional<std::string> utf16_range_text(std::string_view text, std::int64_t start, std::int64_t end);

// Rewrites the lines of `transcript_id` named by `edits`, in list order, moves their marks and
// rebuilds the plain text (an empty list only rebuilds it). Errors: `rust.ai_correction.stale` (a line
// whose text is not `expected_text`, that belongs to another transcript or does not exist, or a
// transcript that does not exist), `rust.ai_correction.invalid` (a mark mapped outside the new text),
// `rust.ai_correction.failed` (database failures, beginning and committing included).
base::Result<void> apply_transcript_segment_edits(base::Connection& connection, std::int32_t transcript_id,
                                                  std::span<const TranscriptSegmentEdit> edits);

}  // namespace veltra::models
