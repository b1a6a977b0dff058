// Speaker rows of a workspace database (see the header for the invariants).
#include "veltra/models/speakers/speaker_store.hpp"

#include <chrono>
#include <utility>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/time/clock.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kFindSpeakerSql =
    "SELECT id FROM speakers WHERE project_space_id = ? AND display_name = ? LIMIT 1";

constexpr std::string_view kInsertSpeakerSql =
    "INSERT INTO speakers (project_space_id, display_name, speaker_code, voice_profile_json, created_at, updated_at) "
    "VALUES (?, ?, ?, ?, ?, ?)";

// The insert of `get_or_create_speaker`: yields to a row of the same name, whoever inserted it.
constexpr std::string_view kInsertSpeakerIfMissingSql =
    "INSERT INTO speakers (project_space_id, display_name, created_at, updated_at) VALUES (?, ?, ?, ?) "
    "ON CONFLICT (project_space_id, display_name) DO NOTHING";

constexpr std::string_view kLoadSpeakerSql =
    "SELECT speakers.id, speakers.display_name, COUNT(transcript_segments.id) AS segment_count "
    "FROM speakers LEFT JOIN transcript_segments ON transcript_segments.speaker_id = speakers.id "
    "WHERE speakers.project_space_id = ? AND speakers.id = ? "
    "GROUP BY speakers.id, speakers.display_name LIMIT 1";

constexpr std::string_view kListVoiceProfilesSql =
    "SELECT display_name, voice_profile_json FROM speakers "
    "WHERE project_space_id = ? AND voice_profile_json IS NOT NULL AND TRIM(voice_profile_json) != '' "
    "ORDER BY display_name COLLATE NOCASE ASC, id ASC";

constexpr std::string_view kCreateFailed = "Failed to create speaker: ";
constexpr std::string_view kListFailed = "Failed to list speaker voice profiles: ";

base::Result<WorkspaceSpeakerRecord> read_speaker_record(const base::Row& row) {
  auto columns = row.columns<std::int64_t, std::string, std::int64_t>();
  if (!columns) return std::unexpected(columns.error());
  auto& [raw_id, display_name, raw_count] = *columns;
  auto id = checked_i32_id("speaker.id", raw_id);
  if (!id) return std::unexpected(id.error());
  auto segment_count = checked_i32_id("speaker.segment_count", raw_count);
  if (!segment_count) return std::unexpected(segment_count.error());
  return WorkspaceSpeakerRecord{*id, std::move(display_name), *segment_count};
}

// The raw listing on an open connection; errors carry the listing's prefix.
base::Result<std::vector<StoredVoiceProfileRow>> query_voice_profiles(base::Connection& connection,
                                                                      std::int64_t workspace_id) {
  auto statement = connection.prepare(kListVoiceProfilesSql);
  if (!statement) return base::fail_with(kListFailed, statement.error());
  auto rows = statement->bind_all(workspace_id).fetch_all([](const base::Row& row) -> base::Result<StoredVoiceProfileRow> {
    auto columns = row.columns<std::string, std::string>();
    if (!columns) return std::unexpected(columns.error());
    return StoredVoiceProfileRow{std::move(std::get<0>(*columns)), std::move(std::get<1>(*columns))};
  });
  if (!rows) return base::fail_with(kListFailed, rows.error());
  return std::move(*rows);
}

}  // namespace

base::Result<std::filesystem::path> workspace_speakers_dir(const std::filesystem::path& workspace_root) {
  auto hidden = base::workspace_hidden_dir(workspace_root);
  if (!hidden) return std::unexpected(hidden.error());
  return *hidden / "speakers";
}

base::Result<base::Connection> open_speakers_database(const std::filesystem::path& path) {
  auto prepared = base::prepare_database(path, base::MAIN_SCHEMA_SQL);
  if (!prepared) return std::unexpected(prepared.error());
  auto connection = base::Connection::open(path);
  if (!connection) return base::fail_with("Failed to open speakers database: ", connection.error());
  return std::move(*connection);
}

base::Result<std::string> validate_speaker_name(std::string_view name) {
  const std::string_view trimmed = base::trim_white_space(name);
  if (trimmed.empty()) return base::fail("Speaker name cannot be empty");
  return std::string(trimmed);
}

base::Result<std::optional<std::int64_t>> find_speaker_id_by_name(base::Connection& connection,
                                                                  std::int64_t workspace_id,
                                                                  std::string_view display_name) {
  constexpr std::string_view prefix = "Failed to query speaker id: ";
  auto statement = connection.prepare(kFindSpeakerSql);
  if (!statement) return base::fail_with(prefix, statement.error());
  auto id = statement->bind_all(workspace_id, display_name).fetch_optional([](const base::Row& row) {
    return row.get<std::int64_t>(0);
  });
  if (!id) return base::fail_with(prefix, id.error());
  return *id;
}

base::Result<std::int64_t> insert_speaker_row(base::Connection& connection, const NewSpeakerRow& row) {
  auto statement = connection.prepare(kInsertSpeakerSql);
  if (!statement) return base::fail_with(kCreateFailed, statement.error());
  const std::int64_t now = base::unix_timestamp_secs();
  auto inserted = statement
                      ->bind_all(row.workspace_id, row.display_name, row.speaker_code, row.voice_profile_json, now, now)
                      .run();
  if (!inserted) return base::fail_with(kCreateFailed, inserted.error());
  return connection.last_insert_rowid();
}

base::Result<std::int64_t> get_or_create_speaker(base::Connection& connection, std::int64_t workspace_id,
                                                 std::string_view name) {
  auto display_name = validate_speaker_name(name);
  if (!display_name) return std::unexpected(display_name.error());
  auto existing = find_speaker_id_by_name(connection, workspace_id, *display_name);
  if (!existing) return std::unexpected(existing.error());
  if (*existing) return **existing;

  // Another connection may insert the same name between the lookup and here; the insert then does
  // nothing and the lookup below finds that row.
  auto statement = connection.prepare(kInsertSpeakerIfMissingSql);
  if (!statement) return base::fail_with(kCreateFailed, statement.error());
  const std::int64_t now = base::unix_timestamp_secs();
  if (auto inserted = statement->bind_all(workspace_id, *display_name, now, now).run(); !inserted) {
    return base::fail_with(kCreateFailed, inserted.error());
  }
  auto created = find_speaker_id_by_name(connection, workspace_id, *display_name);
  if (!created) return std::unexpected(created.error());
  if (!*created) {
    std::string message(kCreateFailed);
    message.append("speaker \"").append(*display_name).append("\" was deleted while it was being created");
    return base::fail(std::move(message));
  }
  return **created;
}

base::Result<std::optional<WorkspaceSpeakerRecord>> load_workspace_speaker(base::Connection& connection,
                                                                           std::int64_t workspace_id,
                                                                           std::int64_t speaker_id) {
  const std::string prefix = "Failed to load speaker " + std::to_string(speaker_id) + ": ";
  auto statement = connection.prepare(kLoadSpeakerSql);
  if (!statement) return base::fail_with(prefix, statement.error());
  auto record = statement->bind_all(workspace_id, speaker_id).fetch_optional(read_speaker_record);
  if (!record) return base::fail_with(prefix, record.error());
  return std::move(*record);
}

base::Result<std::vector<StoredVoiceProfileRow>> list_speaker_voice_profiles_query(
    const std::filesystem::path& database_path, std::int64_t workspace_id) {
  auto connection = open_speakers_database(database_path);
  if (!connection) return std::unexpected(connection.error());
  return query_voice_profiles(*connection, workspace_id);
}

base::Result<std::vector<UsableVoiceProfile>> list_speaker_voice_profiles(const std::filesystem::path& workspace_root,
                                                                          std::int64_t workspace_id) {
  auto speakers_dir = workspace_speakers_dir(workspace_root);
  if (!speakers_dir) return std::unexpected(speakers_dir.error());
  auto database_path = base::workspace_file_db_path(workspace_root);
  if (!database_path) return std::unexpected(database_path.error());
  auto rows = list_speaker_voice_profiles_query(*database_path, workspace_id);
  if (!rows) return std::unexpected(rows.error());
  return select_usable_voice_profiles(*speakers_dir, *rows);
}

}  // namespace veltra::models
