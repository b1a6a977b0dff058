// Rewriting transcript lines with their marks (see the header for the invariants).
#include "veltra/models/transcripts/transcript_segment_edits.hpp"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/corrections/correction_review_store.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kUpdateSegmentSql =
    "UPDATE transcript_segments SET text = ?, words_json = ?, updated_at = ? "
    "WHERE id = ? AND transcript_id = ? AND text = ?";

constexpr std::string_view kRebuildPlainTextSql =
    "UPDATE transcripts SET plain_text = COALESCE((SELECT group_concat(text, char(10) ORDER BY segment_index) "
    "FROM transcript_segments WHERE transcript_id = ?1), ''), updated_at = ?2 WHERE id = ?1";

// The statements over one mark table; the table names are fixed here, never taken from input.
struct MarkTableSql {
  std::string_view select;
  std::string_view park;
  std::string_view move;
  std::string_view remove;
};

constexpr MarkTableSql kDeletedRanges{
    "SELECT id, start_offset, end_offset FROM transcript_deleted_text_ranges WHERE segment_id = ? ORDER BY id",
    "UPDATE transcript_deleted_text_ranges SET start_offset = -id, end_offset = -id WHERE segment_id = ?",
    "UPDATE OR IGNORE transcript_deleted_text_ranges SET start_offset = ?, end_offset = ?, text = ?, updated_at = ? "
    "WHERE id = ?",
    "DELETE FROM transcript_deleted_text_ranges WHERE id = ?"};

constexpr MarkTableSql kHighlightedRanges{
    "SELECT id, start_offset, end_offset FROM transcript_highlighted_text_ranges WHERE segment_id = ? ORDER BY id",
    "UPDATE transcript_highlighted_text_ranges SET start_offset = -id, end_offset = -id WHERE segment_id = ?",
    "UPDATE OR IGNORE transcript_highlighted_text_ranges SET start_offset = ?, end_offset = ?, text = ?, "
    "updated_at = ? WHERE id = ?",
    "DELETE FROM transcript_highlighted_text_ranges WHERE id = ?"};

std::unexpected<base::Error> fail_stale() { return base::fail(base::translate("rust.ai_correction.stale")); }
std::unexpected<base::Error> fail_invalid() { return base::fail(base::translate("rust.ai_correction.invalid")); }
std::unexpected<base::Error> fail_database(const base::Error& error) {
  return base::fail(ai_correction_error(error.message));
}

struct StoredMark {
  std::int64_t id = 0;
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// Moves the marks of one line in one table along with its new text.
base::Result<void> move_line_marks(base::Connection& connection, const MarkTableSql& sql,
                                   const TranscriptSegmentEdit& edit, std::int64_t now) {
  auto select = connection.prepare(sql.select);
  if (!select) return fail_database(select.error());
  auto marks = select->bind_all(edit.segment_id).fetch_all([](const base::Row& row) -> base::Result<StoredMark> {
    auto columns = row.columns<std::int64_t, std::int64_t, std::int64_t>();
    if (!columns) return std::unexpected(columns.error());
    auto [id, start, end] = *columns;
    return StoredMark{id, start, end};
  });
  if (!marks) return fail_database(marks.error());
  if (marks->empty()) return {};

  // Parking every mark on a range of its own (-id, -id) lets the moves below run one by one without
  // colliding with the unique (transcript, segment, start, end) key.
  if (auto parked = connection.execute(sql.park, edit.segment_id); !parked) return fail_database(parked.error());

  auto move = connection.prepare(sql.move);
  if (!move) return fail_database(move.error());
  for (const StoredMark& mark : *marks) {
    const auto start = map_mark_offset(edit.replacements, mark.start, MarkOffsetRule::start);
    const auto end = map_mark_offset(edit.replacements, mark.end, MarkOffsetRule::end);
    if (!start || !end) return fail_invalid();
    auto text = utf16_range_text(edit.text, *start, *end);
    if (!text) return fail_invalid();
    auto moved = move->bind_all(*start, *end, *text, now, mark.id).run();
    if (!moved) return fail_database(moved.error());
    if (connection.changes() == 0 || *start == *end) {
      if (auto removed = connection.execute(sql.remove, mark.id); !removed) return fail_database(removed.error());
    }
  }
  return {};
}

base::Result<void> apply_edit(base::Connection& connection, std::int32_t transcript_id,
                              const TranscriptSegmentEdit& edit, std::int64_t now) {
  std::optional<std::string> words_json;
  if (edit.words) words_json = write_stored_transcript_words(*edit.words);
  auto updated = connection.execute(kUpdateSegmentSql, edit.text, words_json, now, edit.segment_id, transcript_id,
                                    edit.expected_text);
  if (!updated) return fail_database(updated.error());
  if (connection.changes() != 1) return fail_stale();
  if (auto moved = move_line_marks(connection, kDeletedRanges, edit, now); !moved) return moved;
  return move_line_marks(connection, kHighlightedRanges, edit, now);
}

}  // namespace

std::optional<std::int64_t> map_mark_offset(std::span<const TextReplacement> replacements, std::int64_t offset,
                                            MarkOffsetRule rule) {
  std::int64_t delta = 0;
  for (const TextReplacement& replacement : replacements) {
    if (!(replacement.start < offset)) break;
    if (offset < replacement.end) {
      std::int64_t mapped = 0;
      if (__builtin_add_overflow(replacement.start, delta, &mapped)) return std::nullopt;
      mapped = std::max<std::int64_t>(0, mapped);
      if (rule == MarkOffsetRule::end && __builtin_add_overflow(mapped, replacement.replacement_length, &mapped)) {
        return std::nullopt;
      }
      return mapped;
    }
    std::int64_t removed = 0;
    std::int64_t change = 0;
    if (__builtin_sub_overflow(replacement.end, replacement.start, &removed) ||
        __builtin_sub_overflow(replacement.replacement_length, removed, &change) ||
        __builtin_add_overflow(delta, change, &delta)) {
      return std::nullopt;
    }
  }
  std::int64_t mapped = 0;
  if (__builtin_add_overflow(offset, delta, &mapped)) return std::nullopt;
  return std::max<std::int64_t>(0, mapped);
}

std::optional<std::string> utf16_range_text(std::string_view text, std::int64_t start, std::int64_t end) {
  if (start < 0 || end < start) return std::nullopt;
  const std::u32string scalars = base::decode_utf8(text);
  std::optional<std::size_t> first;
  std::optional<std::size_t> last;
  std::int64_t units = 0;
  for (std::size_t i = 0; i <= scalars.size(); ++i) {
    if (units == start) first = i;
    if (units == end) {
      last = i;
      break;
    }
    if (i == scalars.size() || units > end) break;
    units += scalars[i] > 0xFFFF ? 2 : 1;
  }
  if (!first || !last) return std::nullopt;
  return base::encode_utf8(std::u32string_view(scalars).substr(*first, *last - *first));
}

base::Result<void> apply_transcript_segment_edits(base::Connection& connection, std::int32_t transcript_id,
                                                  std::span<const TranscriptSegmentEdit> edits) {
  const std::int64_t now = base::unix_timestamp_secs();
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_database(transaction.error());

  // Every early return below drops `transaction`, which rolls the whole call back.
  for (const TranscriptSegmentEdit& edit : edits) {
    if (auto applied = apply_edit(connection, transcript_id, edit, now); !applied) return applied;
  }

  auto rebuilt = connection.execute(kRebuildPlainTextSql, transcript_id, now);
  if (!rebuilt) return fail_database(rebuilt.error());
  if (connection.changes() != 1) return fail_stale();

  if (auto committed = transaction->commit(); !committed) return fail_database(committed.error());
  return {};
}

}  // namespace veltra::models
