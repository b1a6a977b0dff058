// Transcript rows of a workspace database (see the header for the invariants).
#include "veltra/models/transcripts/transcript_store.hpp"

#include <limits>
#include <tuple>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/time/clock.hpp"

namespace veltra::models {
namespace {

#define VELTRA_TRANSCRIPT_COLUMNS                                                                                 \
  "SELECT id, project_space_id, media_file_id, language, task_type, engine_name, engine_version, status, "      \
  "plain_text, raw_result_json, started_at, completed_at, created_at, updated_at FROM transcripts "

constexpr std::string_view kLoadTranscriptSql = VELTRA_TRANSCRIPT_COLUMNS "WHERE id = ?";

constexpr std::string_view kCurrentTranscriptSql =
    VELTRA_TRANSCRIPT_COLUMNS "WHERE media_file_id = ? AND task_type = 'transcription' "
                              "ORDER BY updated_at DESC, id DESC LIMIT 1";

constexpr std::string_view kListTranscriptsSql =
    VELTRA_TRANSCRIPT_COLUMNS "WHERE media_file_id = ? ORDER BY updated_at DESC, id DESC";

#undef VELTRA_TRANSCRIPT_COLUMNS

constexpr std::string_view kCurrentTranscriptIdSql =
    "SELECT id FROM transcripts WHERE media_file_id = ? AND task_type = 'transcription' "
    "ORDER BY updated_at DESC, id DESC LIMIT 1";

constexpr std::string_view kSegmentIdsSql = "SELECT id FROM transcript_segments WHERE transcript_id = ? ORDER BY id";

constexpr std::string_view kClearSegmentsSql = "DELETE FROM transcript_segments WHERE transcript_id = ?";

constexpr std::string_view kUpdateTranscriptSql =
    "UPDATE transcripts SET language = ?, engine_name = ?, engine_version = ?, status = ?, plain_text = ?, "
    "raw_result_json = ?, started_at = ?, completed_at = ?, updated_at = ? WHERE id = ?";

constexpr std::string_view kInsertTranscriptSql =
    "INSERT INTO transcripts (project_space_id, media_file_id, language, task_type, engine_name, engine_version, "
    "status, plain_text, raw_result_json, started_at, completed_at, created_at, updated_at) "
    "VALUES (?, ?, ?, 'transcription', ?, ?, ?, ?, ?, ?, ?, ?, ?)";

constexpr std::string_view kInsertSegmentSql =
    "INSERT INTO transcript_segments (transcript_id, speaker_id, segment_index, start_ms, end_ms, text, words_json, "
    "vad_ids, confidence, language, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, NULL, ?, ?, ?)";

constexpr std::string_view kListSegmentsSql =
    "SELECT id, transcript_id, speaker_id, segment_index, start_ms, end_ms, text, words_json, vad_ids, confidence, "
    "language FROM transcript_segments WHERE transcript_id = ? ORDER BY segment_index ASC, id ASC";

constexpr std::string_view kUpdateStatusSql =
    "UPDATE transcripts SET status = ?1, updated_at = ?2 WHERE id = ?3 AND status IS NOT ?1";

constexpr std::string_view kStatusSql = "SELECT status FROM transcripts WHERE id = ?";

constexpr std::string_view kSegmentsWithWordsSql =
    "SELECT id, start_ms, end_ms, text, words_json FROM transcript_segments WHERE transcript_id = ? "
    "ORDER BY segment_index";

base::Result<TranscriptRow> read_transcript_row(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::int64_t, std::int64_t, std::optional<std::string>, std::string,
                             std::optional<std::string>, std::optional<std::string>, std::string,
                             std::optional<std::string>, std::optional<std::string>, std::optional<std::int64_t>,
                             std::optional<std::int64_t>, std::int64_t, std::int64_t>();
  if (!columns) return std::unexpected(columns.error());
  auto& [id, project_space_id, media_file_id, language, task_type, engine_name, engine_version, status, plain_text,
         raw_result_json, started_at, completed_at, created_at, updated_at] = *columns;
  return TranscriptRow{id,
                       project_space_id,
                       media_file_id,
                       std::move(language),
                       std::move(task_type),
                       std::move(engine_name),
                       std::move(engine_version),
                       std::move(status),
                       std::move(plain_text),
                       std::move(raw_result_json),
                       started_at,
                       completed_at,
                       created_at,
                       updated_at};
}

// Stored words of a `words_json` text; none for NULL or a text that does not read as stored words.
std::optional<std::vector<StoredTranscriptWord>> read_stored_words(const std::optional<std::string_view>& json) {
  if (!json) return std::nullopt;
  auto words = base::read_record_from_text<std::vector<StoredTranscriptWord>>(*json);
  if (!words) return std::nullopt;
  return std::move(*words);
}

base::Result<TranscriptSegmentRow> read_segment_row(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::int64_t, std::optional<std::int64_t>, std::int64_t, std::int64_t,
                             std::int64_t, std::string, std::optional<std::string_view>, std::string_view,
                             std::optional<double>, std::optional<std::string>>();
  if (!columns) return std::unexpected(columns.error());
  auto& [id, transcript_id, speaker_id, segment_index, start_ms, end_ms, text, words_json, vad_ids_json, confidence,
         language] = *columns;
  auto vad_ids = base::read_record_from_text<std::vector<std::int64_t>>(vad_ids_json);
  if (!vad_ids) return base::fail(fmt::format("segment {} has unreadable vad_ids: {}", id, vad_ids.error().text()));
  return TranscriptSegmentRow{id,         transcript_id,        speaker_id,          segment_index,
                              start_ms,   end_ms,               std::move(text),     read_stored_words(words_json),
                              std::move(*vad_ids), confidence, std::move(language)};
}

base::Result<std::optional<TranscriptRow>> fetch_transcript(base::Connection& connection, std::string_view sql,
                                                            std::int64_t key) {
  auto statement = connection.prepare(sql);
  if (!statement) return std::unexpected(statement.error());
  return statement->bind_all(key).fetch_optional(read_transcript_row);
}

// The id of the media file's current transcript, or none. Errors: SQLite's message.
base::Result<std::optional<std::int64_t>> find_current_transcript_id(base::Connection& connection,
                                                                     std::int64_t media_file_id) {
  return connection.query_optional_value<std::int64_t>(kCurrentTranscriptIdSql, media_file_id);
}

base::Result<std::vector<std::int64_t>> list_segment_ids(base::Connection& connection, std::int64_t transcript_id) {
  auto statement = connection.prepare(kSegmentIdsSql);
  if (!statement) return std::unexpected(statement.error());
  return statement->bind_all(transcript_id).fetch_all([](const base::Row& row) { return row.get<std::int64_t>(0); });
}

// Replaces the lines and values of transcript `id` in place; gives the ids of the deleted lines.
base::Result<std::vector<std::int64_t>> replace_transcript_row(base::Connection& connection, std::int64_t id,
                                                               const TranscriptSave& save, std::int64_t now) {
  auto previous = list_segment_ids(connection, id);
  if (!previous) return base::fail_with("Failed to load previous transcript segment ids: ", previous.error());
  if (auto cleared = connection.execute(kClearSegmentsSql, id); !cleared) {
    return base::fail_with("Failed to clear transcript segments: ", cleared.error());
  }
  auto updated = connection.execute(kUpdateTranscriptSql, save.language, save.engine_name, save.engine_version,
                                    save.status, save.plain_text, save.raw_result_json, now, now, now, id);
  if (!updated) return base::fail_with("Failed to update transcript row: ", updated.error());
  return std::move(*previous);
}

base::Result<std::int64_t> insert_transcript_row(base::Connection& connection, const TranscriptSave& save,
                                                 std::int64_t now) {
  auto inserted = connection.execute(kInsertTranscriptSql, save.project_space_id, save.media_file_id, save.language,
                                     save.engine_name, save.engine_version, save.status, save.plain_text,
                                     save.raw_result_json, now, now, now, now);
  if (!inserted) return base::fail_with("Failed to insert transcript row: ", inserted.error());
  return connection.last_insert_rowid();
}

base::Result<std::vector<std::int64_t>> insert_segments(base::Connection& connection, std::int64_t transcript_id,
                                                        const TranscriptSave& save, std::int64_t now) {
  constexpr std::string_view prefix = "Failed to insert transcript segment: ";
  auto insert = connection.prepare(kInsertSegmentSql);
  if (!insert) return base::fail_with(prefix, insert.error());
  std::vector<std::int64_t> ids;
  ids.reserve(save.segments.size());
  std::string words_json;
  for (std::size_t i = 0; i < save.segments.size(); ++i) {
    const TranscriptSegmentInput& segment = save.segments[i];
    std::optional<std::string_view> words;
    if (segment.words) {
      words_json = write_stored_transcript_words(*segment.words);
      words = words_json;
    }
    auto ran = insert
                   ->bind_all(transcript_id, segment.speaker_id, static_cast<std::int64_t>(i), segment.start_ms,
                              segment.end_ms, segment.text, words, base::write_json(segment.vad_ids), save.language,
                              now, now)
                   .run();
    if (!ran) return base::fail_with(prefix, ran.error());
    ids.push_back(connection.last_insert_rowid());
  }
  return ids;
}

}  // namespace

base::Result<SavedTranscript> save_transcript(base::Connection& connection, const TranscriptSave& save) {
  if (save.segments.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return base::fail(fmt::format("Transcript has too many segments: {}", save.segments.size()));
  }
  const std::int64_t now = base::unix_timestamp_secs();

  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return base::fail_with("Failed to begin transcript save: ", transaction.error());

  SavedTranscript saved;
  saved.saved_at = now;
  auto current = find_current_transcript_id(connection, save.media_file_id);
  if (!current) return base::fail_with("Failed to load existing transcript row: ", current.error());
  if (*current) {
    auto replaced = replace_transcript_row(connection, **current, save, now);
    if (!replaced) return std::unexpected(replaced.error());
    saved.transcript_id = **current;
    saved.replaced_segment_ids = std::move(*replaced);
  } else {
    auto inserted = insert_transcript_row(connection, save, now);
    if (!inserted) return std::unexpected(inserted.error());
    saved.transcript_id = *inserted;
  }

  auto segment_ids = insert_segments(connection, saved.transcript_id, save, now);
  if (!segment_ids) return std::unexpected(segment_ids.error());
  saved.segment_ids = std::move(*segment_ids);

  if (auto committed = transaction->commit(); !committed) {
    return base::fail_with("Failed to commit transcript save: ", committed.error());
  }
  return saved;
}

base::Result<std::optional<TranscriptRow>> load_transcript(base::Connection& connection, std::int64_t transcript_id) {
  auto row = fetch_transcript(connection, kLoadTranscriptSql, transcript_id);
  if (!row) return base::fail_with(fmt::format("Failed to load transcript {}: ", transcript_id), row.error());
  return std::move(*row);
}

base::Result<std::optional<TranscriptRow>> load_current_transcript(base::Connection& connection,
                                                                   std::int64_t media_file_id) {
  auto row = fetch_transcript(connection, kCurrentTranscriptSql, media_file_id);
  if (!row) return base::fail_with("Failed to query transcript row: ", row.error());
  return std::move(*row);
}

base::Result<std::vector<TranscriptRow>> list_media_file_transcripts(base::Connection& connection,
                                                                     std::int64_t media_file_id) {
  constexpr std::string_view prefix = "Failed to list transcripts: ";
  auto statement = connection.prepare(kListTranscriptsSql);
  if (!statement) return base::fail_with(prefix, statement.error());
  auto rows = statement->bind_all(media_file_id).fetch_all(read_transcript_row);
  if (!rows) return base::fail_with(prefix, rows.error());
  return std::move(*rows);
}

base::Result<std::vector<TranscriptSegmentRow>> list_transcript_segments(base::Connection& connection,
                                                                         std::int64_t transcript_id) {
  constexpr std::string_view prefix = "Failed to query transcript segments: ";
  auto statement = connection.prepare(kListSegmentsSql);
  if (!statement) return base::fail_with(prefix, statement.error());
  auto rows = statement->bind_all(transcript_id).fetch_all(read_segment_row);
  if (!rows) return base::fail_with(prefix, rows.error());
  return std::move(*rows);
}

base::Result<void> update_transcript_status(base::Connection& connection, std::int64_t transcript_id,
                                            std::string_view status) {
  constexpr std::string_view prefix = "Failed to update transcript status: ";
  auto updated = connection.execute(kUpdateStatusSql, status, base::unix_timestamp_secs(), transcript_id);
  if (!updated) return base::fail_with(prefix, updated.error());
  if (connection.changes() == 1) return {};
  auto current = connection.query_optional_value<std::string>(kStatusSql, transcript_id);
  if (!current) return base::fail_with(prefix, current.error());
  if (!*current) return base::fail(fmt::format("Transcript {} does not exist", transcript_id));
  return base::fail(fmt::format("Transcript {} already has status {}", transcript_id, **current));
}

base::Result<std::vector<SegmentWithWords>> load_transcript_segments_with_words(base::Connection& connection,
                                                                                std::int64_t transcript_id) {
  auto fail_query = [](const base::Error& error) {
    return base::fail(
        base::translate_with_args("rust.index.error.asr_vectorization_failed", std::nullopt, {{"error", error.message}}));
  };
  auto statement = connection.prepare(kSegmentsWithWordsSql);
  if (!statement) return fail_query(statement.error());
  auto rows = statement->bind_all(transcript_id).fetch_all([](const base::Row& row) -> base::Result<SegmentWithWords> {
    auto columns = row.columns<std::int64_t, std::int64_t, std::int64_t, std::string, std::optional<std::string_view>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, start_ms, end_ms, text, words_json] = *columns;
    std::optional<std::vector<SegmentWordJson>> words;
    if (words_json) {
      auto parsed = base::read_record_from_text<std::vector<SegmentWordJson>>(*words_json);
      if (parsed) words = std::move(*parsed);
    }
    return SegmentWithWords{id, std::move(text), static_cast<double>(start_ms) / 1000.0,
                            static_cast<double>(end_ms) / 1000.0, std::move(words)};
  });
  if (!rows) return fail_query(rows.error());
  return std::move(*rows);
}

}  // namespace veltra::models
