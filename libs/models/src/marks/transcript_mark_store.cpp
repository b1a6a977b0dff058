// Text marks of a workspace database (see the header for the invariants).
#include "veltra/models/marks/transcript_mark_store.hpp"

#include <optional>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/identifiers/checked_ids.hpp"

namespace veltra::models {
namespace {

// The statements that serve both mark tables, written out once per table so that each one is a fixed
// text that the connection's statement cache keeps.
struct MarkTableStatements {
  std::string_view name;
  std::string_view load;
  std::string_view upsert;
  std::string_view remove;
};

constexpr MarkTableStatements kDeletedStatements{
    "transcript_deleted_text_ranges",
    "SELECT id, segment_id, start_offset, end_offset, text, removal_type AS removal_type "
    "FROM transcript_deleted_text_ranges WHERE transcript_id = ? "
    "ORDER BY segment_id ASC, start_offset ASC, end_offset ASC, id ASC",
    // Writes a row only when the segment belongs to the transcript; the WHERE clause also keeps the
    // parser from reading ON CONFLICT as a join constraint.
    "INSERT INTO transcript_deleted_text_ranges "
    "(transcript_id, segment_id, start_offset, end_offset, text, created_at, updated_at) "
    "SELECT ?, ts.id, ?, ?, ?, ?, ? FROM transcript_segments ts WHERE ts.id = ? AND ts.transcript_id = ? "
    "ON CONFLICT(transcript_id, segment_id, start_offset, end_offset) DO UPDATE SET "
    "text = excluded.text, updated_at = excluded.updated_at",
    "DELETE FROM transcript_deleted_text_ranges "
    "WHERE transcript_id = ? AND segment_id = ? AND start_offset = ? AND end_offset = ?",
};

constexpr MarkTableStatements kHighlightedStatements{
    "transcript_highlighted_text_ranges",
    "SELECT id, segment_id, start_offset, end_offset, text, NULL AS removal_type "
    "FROM transcript_highlighted_text_ranges WHERE transcript_id = ? "
    "ORDER BY segment_id ASC, start_offset ASC, end_offset ASC, id ASC",
    "INSERT INTO transcript_highlighted_text_ranges "
    "(transcript_id, segment_id, start_offset, end_offset, text, created_at, updated_at) "
    "SELECT ?, ts.id, ?, ?, ?, ?, ? FROM transcript_segments ts WHERE ts.id = ? AND ts.transcript_id = ? "
    "ON CONFLICT(transcript_id, segment_id, start_offset, end_offset) DO UPDATE SET "
    "text = excluded.text, updated_at = excluded.updated_at",
    "DELETE FROM transcript_highlighted_text_ranges "
    "WHERE transcript_id = ? AND segment_id = ? AND start_offset = ? AND end_offset = ?",
};

const MarkTableStatements& statements_of(MarkTable table) {
  return table == MarkTable::deleted ? kDeletedStatements : kHighlightedStatements;
}

constexpr std::string_view kTouchTranscriptSql = "UPDATE transcripts SET updated_at = ? WHERE id = ?";

// Removes a segment's AI sentence highlights of every chapter and note, but only while the segment's
// stored text is still the text that the front end showed for them.
constexpr std::string_view kDeleteAiHighlightsSql =
    "DELETE FROM ai_sentence_highlights WHERE transcript_id=? AND segment_id=? AND segment_id IN "
    "(SELECT id FROM transcript_segments WHERE text=?)";

// Per chapter of a current note, its first AI highlight (smallest start, then id), with the id and the
// text of the marked segment, by start, then id.
constexpr std::string_view kLoadAiHighlightsSql =
    "SELECT h.id, s.id, s.text FROM ai_sentence_highlights h "
    "JOIN transcript_segments s ON s.id=h.segment_id AND s.transcript_id=h.transcript_id "
    "JOIN video_note_chapters c ON c.id=h.chapter_id JOIN video_notes n ON n.id=c.note_id "
    "WHERE n.is_current=1 AND h.transcript_id=? AND h.id=(SELECT h2.id FROM ai_sentence_highlights h2 "
    "WHERE h2.transcript_id=h.transcript_id AND h2.chapter_id=h.chapter_id ORDER BY h2.start,h2.id LIMIT 1) "
    "ORDER BY h.start,h.id";

constexpr std::string_view kTouchFailed = "Failed to touch transcript updated_at: ";

std::unexpected<base::Error> fail_table(std::string_view lead, std::string_view table, std::string_view tail,
                                        const base::Error& error) {
  return base::fail(fmt::format("{}{}{}{}", lead, table, tail, error.message));
}

base::Result<AiHighlightRow> read_ai_highlight_row(const base::Row& row) {
  auto columns = row.columns<std::int32_t, std::int32_t, std::string>();
  if (!columns) return std::unexpected(columns.error());
  auto& [highlight_id, segment_id, text] = *columns;
  return AiHighlightRow{highlight_id, segment_id, std::move(text)};
}

base::Result<std::vector<AiHighlightRow>> load_ai_highlight_rows(base::Connection& connection,
                                                                 std::int64_t transcript_id) {
  auto statement = connection.prepare(kLoadAiHighlightsSql);
  if (!statement) return std::unexpected(statement.error());
  return statement->bind_all(transcript_id).fetch_all(read_ai_highlight_row);
}

// A range over the whole text it names: the form in which the loader shows an AI sentence highlight.
bool covers_its_whole_text(const TranscriptTextRangeInput& range) {
  return range.start_offset == 0 &&
         static_cast<std::int64_t>(base::utf16_length(range.text)) == static_cast<std::int64_t>(range.end_offset);
}

}  // namespace

std::string_view mark_table_name(MarkTable table) { return statements_of(table).name; }

std::string transcript_marks_error(std::string_view word, std::string_view error) {
  const std::string key = fmt::format("rust.transcript_marks.error.{}", word);
  return base::translate_with_args(key, std::nullopt, {{"error", error}});
}

base::Result<bool> touch_transcript_updated_at(base::Connection& connection, std::int64_t transcript_id,
                                               std::int64_t stamp) {
  auto touched = connection.execute(kTouchTranscriptSql, stamp, transcript_id);
  if (!touched) return base::fail_with(kTouchFailed, touched.error());
  return connection.changes() > 0;
}

base::Result<TranscriptTextRangeRecord> decode_transcript_text_range_row(const base::Row& row) {
  auto raw_id = row.get<std::int64_t>("id");
  if (!raw_id) return std::unexpected(raw_id.error());
  auto id = checked_i32_id("transcript_text_range.id", *raw_id);
  if (!id) return std::unexpected(id.error());
  auto raw_segment_id = row.get<std::int64_t>("segment_id");
  if (!raw_segment_id) return std::unexpected(raw_segment_id.error());
  auto segment_id = checked_i32_id("transcript_text_range.segment_id", *raw_segment_id);
  if (!segment_id) return std::unexpected(segment_id.error());
  auto start_offset = row.get<std::int32_t>("start_offset");
  if (!start_offset) return std::unexpected(start_offset.error());
  auto end_offset = row.get<std::int32_t>("end_offset");
  if (!end_offset) return std::unexpected(end_offset.error());
  auto text = row.get<std::string>("text");
  if (!text) return std::unexpected(text.error());
  auto removal_type = row.get<std::optional<std::string>>("removal_type");
  if (!removal_type) return std::unexpected(removal_type.error());
  return TranscriptTextRangeRecord{*id,           *segment_id, *start_offset, *end_offset, std::move(*text),
                                   std::move(*removal_type)};
}

base::Result<std::vector<TranscriptTextRangeRecord>> load_transcript_marks_query(base::Connection& connection,
                                                                                 MarkTable table,
                                                                                 std::int64_t transcript_id) {
  const MarkTableStatements& sql = statements_of(table);
  auto statement = connection.prepare(sql.load);
  if (!statement) return fail_table("Failed to load transcript marks from ", sql.name, ": ", statement.error());
  statement->bind_all(transcript_id);
  std::vector<TranscriptTextRangeRecord> records;
  for (;;) {
    // A failing step is the query's failure; a row that cannot be read ends the load with its own text.
    auto more = statement->step();
    if (!more) return fail_table("Failed to load transcript marks from ", sql.name, ": ", more.error());
    if (!*more) break;
    auto record = decode_transcript_text_range_row(statement->row());
    if (!record) return std::unexpected(record.error());
    records.push_back(std::move(*record));
  }
  return records;
}

std::vector<TranscriptTextRangeRecord> ai_highlight_text_ranges(std::span<const AiHighlightRow> rows) {
  std::vector<TranscriptTextRangeRecord> ranges;
  ranges.reserve(rows.size());
  for (const AiHighlightRow& row : rows) {
    // SQLite keeps a text below 2^31 bytes, so its UTF-16 length fits a signed 32-bit offset. The id
    // is negated in 64 bits so that no id can overflow; autoincrement ids are positive anyway.
    ranges.push_back(TranscriptTextRangeRecord{
        static_cast<std::int32_t>(-static_cast<std::int64_t>(row.highlight_id)), row.segment_id, 0,
        static_cast<std::int32_t>(base::utf16_length(row.segment_text)), row.segment_text, std::nullopt});
  }
  return ranges;
}

base::Result<SegmentMarkMap> load_transcript_marks(base::Connection& connection, std::string_view mark_type,
                                                   std::int64_t transcript_id) {
  MarkTable table = MarkTable::deleted;
  if (mark_type == "deleted") {
    table = MarkTable::deleted;
  } else if (mark_type == "highlighted") {
    table = MarkTable::highlighted;
  } else {
    return base::fail(fmt::format("Unsupported transcript mark type: {}", mark_type));
  }

  auto records = load_transcript_marks_query(connection, table, transcript_id);
  if (!records) return std::unexpected(records.error());

  if (table == MarkTable::highlighted) {
    auto ai_rows = load_ai_highlight_rows(connection, transcript_id);
    if (!ai_rows) return base::fail(transcript_marks_error("load_timeline_regions", ai_rows.error().message));
    for (TranscriptTextRangeRecord& range : ai_highlight_text_ranges(*ai_rows)) records->push_back(std::move(range));
  }

  SegmentMarkMap marks;
  for (TranscriptTextRangeRecord& record : *records) {
    const std::int32_t segment_id = record.segment_id;
    marks[segment_id].push_back(std::move(record));
  }
  return marks;
}

base::Result<void> insert_transcript_marks(base::Connection& connection, MarkTable table,
                                           std::span<const TranscriptTextRangeInput> ranges,
                                           std::int64_t transcript_id) {
  if (ranges.empty()) return {};
  const MarkTableStatements& sql = statements_of(table);

  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_table("Failed to open transaction for ", sql.name, ": ", transaction.error());
  const std::int64_t stamp = base::unix_timestamp_secs();

  auto upsert = connection.prepare(sql.upsert);
  if (!upsert) return fail_table("Failed to insert transcript mark into ", sql.name, ": ", upsert.error());
  for (const TranscriptTextRangeInput& range : ranges) {
    auto stored = upsert
                      ->bind_all(transcript_id, range.start_offset, range.end_offset, range.text, stamp, stamp,
                                 range.segment_id, transcript_id)
                      .run();
    if (!stored) return fail_table("Failed to insert transcript mark into ", sql.name, ": ", stored.error());
    if (connection.changes() == 0) {
      return base::fail(fmt::format("Transcript segment {} does not belong to transcript {}", range.segment_id,
                                    transcript_id));
    }
  }

  if (auto touched = touch_transcript_updated_at(connection, transcript_id, stamp); !touched) {
    return std::unexpected(touched.error());
  }
  if (auto committed = transaction->commit(); !committed) {
    return fail_table("Failed to commit ", sql.name, " transaction: ", committed.error());
  }
  return {};
}

base::Result<void> delete_transcript_marks(base::Connection& connection, MarkTable table,
                                           std::span<const TranscriptTextRangeInput> ranges,
                                           std::int64_t transcript_id) {
  if (ranges.empty()) return {};
  const MarkTableStatements& sql = statements_of(table);

  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return fail_table("Failed to open transaction for ", sql.name, ": ", transaction.error());

  auto remove = connection.prepare(sql.remove);
  if (!remove) return fail_table("Failed to delete transcript mark from ", sql.name, ": ", remove.error());
  for (const TranscriptTextRangeInput& range : ranges) {
    if (table == MarkTable::highlighted && covers_its_whole_text(range)) {
      auto cleared = connection.execute(kDeleteAiHighlightsSql, transcript_id, range.segment_id, range.text);
      if (!cleared) {
        return fail_table("Failed to delete transcript mark from ", "ai_sentence_highlights", ": ", cleared.error());
      }
    }
    auto removed = remove->bind_all(transcript_id, range.segment_id, range.start_offset, range.end_offset).run();
    if (!removed) return fail_table("Failed to delete transcript mark from ", sql.name, ": ", removed.error());
  }

  const std::int64_t stamp = base::unix_timestamp_secs();
  if (auto touched = touch_transcript_updated_at(connection, transcript_id, stamp); !touched) {
    return std::unexpected(touched.error());
  }
  if (auto committed = transaction->commit(); !committed) {
    return fail_table("Failed to commit ", sql.name, " deletion transaction: ", committed.error());
  }
  return {};
}

base::Result<void> mark_deleted_text_ranges(base::Connection& connection, std::int64_t transcript_id,
                                            std::span<const TranscriptTextRangeInput> ranges) {
  return insert_transcript_marks(connection, MarkTable::deleted, ranges, transcript_id);
}

base::Result<void> unmark_deleted_text_ranges(base::Connection& connection, std::int64_t transcript_id,
                                              std::span<const TranscriptTextRangeInput> ranges) {
  return delete_transcript_marks(connection, MarkTable::deleted, ranges, transcript_id);
}

base::Result<void> mark_highlighted_text_ranges(base::Connection& connection, std::int64_t transcript_id,
                                                std::span<const TranscriptTextRangeInput> ranges) {
  return insert_transcript_marks(connection, MarkTable::highlighted, ranges, transcript_id);
}

base::Result<void> unmark_highlighted_text_ranges(base::Connection& connection, std::int64_t transcript_id,
                                                  std::span<const TranscriptTextRangeInput> ranges) {
  return delete_transcript_marks(connection, MarkTable::highlighted, ranges, transcript_id);
}

}  // namespace veltra::models
