// Derived content state: a task's record (media path, kind, transcript fingerprint) and its write
// into the workspace database.
#include "veltra/core/task_execution/derived_content_state.hpp"

#include <limits>
#include <map>
#include <system_error>
#include <utility>

#include <nlohmann/json.hpp>

#include "veltra/base/crypto/sha256_digest.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/files/path_containment.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/identifiers/checked_ids.hpp"
#include "veltra/models/marks/transcript_mark_store.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/models/transcripts/transcript_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {
namespace {

constexpr std::string_view kUpsertSql =
    "INSERT INTO derived_content_state(relative_path,kind,fingerprint) VALUES(?,?,?) ON CONFLICT(relative_path,kind) "
    "DO UPDATE SET fingerprint=excluded.fingerprint";

// The speakers a segment of the transcript refers to.
constexpr std::string_view kSpeakerNamesSql =
    "SELECT id, display_name FROM speakers WHERE id IN (SELECT speaker_id FROM transcript_segments WHERE "
    "transcript_id=?)";

// Task parameters read leniently: absent or unreadable text counts as JSON null.
nlohmann::json parse_parameters(const std::optional<std::string>& text) {
  if (!text) return nullptr;
  nlohmann::json parsed = nlohmann::json::parse(*text, nullptr, false);
  return parsed.is_discarded() ? nlohmann::json(nullptr) : parsed;
}

std::optional<std::string> string_member(const nlohmann::json& object, std::string_view key) {
  if (!object.is_object()) return std::nullopt;
  auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

bool cli_direct_apply(const nlohmann::json& parameters) {
  if (!parameters.is_object()) return false;
  auto it = parameters.find("_cliDirectApply");
  return it != parameters.end() && it->is_boolean() && it->get<bool>();
}

std::string outside_error(const std::string& path) {
  return base::translate_with_args("rust.cli.outside", std::nullopt, {{"detail", path}});
}

// `media` relative to `root`, "/" between names; none when it does not lie below the root. Both are
// compared after lexical normalisation, so "root/../elsewhere" is outside.
std::optional<std::string> relative_to_root(const std::filesystem::path& root, const std::filesystem::path& media) {
  const std::filesystem::path normal_root = root.lexically_normal();
  const std::filesystem::path normal_media = media.lexically_normal();
  if (!base::path_lies_within(normal_root, normal_media)) return std::nullopt;
  std::string relative = normal_media.lexically_relative(normal_root).generic_string();
  if (relative.empty() || relative == ".") return std::nullopt;
  for (char& c : relative) {
    if (c == '\\') c = '/';
  }
  return relative;
}

// The current transcript of the media file at `media_path` with its fingerprint, or none.
base::Result<std::optional<std::string>> current_transcript_fingerprint(const std::filesystem::path& root,
                                                                        const std::string& media_path) {
  auto database = base::workspace_file_db_path(root);
  if (!database) return std::unexpected(database.error());
  std::error_code error;
  const std::filesystem::path canonical = std::filesystem::canonical(media_path, error);
  if (error) return base::fail(fmt::format("Failed to resolve media file path {}: {}", media_path, error.message()));
  auto connection = models::open_workspace_database(*database);
  if (!connection) return std::unexpected(connection.error());

  auto media_file_id = models::find_media_file_id_by_path(*connection, canonical.string());
  if (!media_file_id) return std::unexpected(media_file_id.error());
  if (!*media_file_id) return std::optional<std::string>{};
  auto transcript = models::load_current_transcript(*connection, **media_file_id);
  if (!transcript) return std::unexpected(transcript.error());
  if (!*transcript) return std::optional<std::string>{};
  auto transcript_id = models::checked_i32_id("transcript_id", (*transcript)->id);
  if (!transcript_id) return std::unexpected(transcript_id.error());
  auto segments = load_fingerprint_segments(*connection, (*transcript)->id);
  if (!segments) return std::unexpected(segments.error());
  return std::optional<std::string>(transcript_fingerprint(*transcript_id, *segments));
}

}  // namespace

std::optional<std::string_view> derived_content_kind(std::string_view task_type) {
  if (task_type == "local_transcription" || task_type == "remote_transcription") return "transcribe";
  if (task_type == "ai_correction") return "correct";
  if (task_type == "video_summary") return "summarize";
  if (task_type == "subtitle_translation") return "translate";
  return std::nullopt;
}

std::string transcript_fingerprint(std::int32_t transcript_id,
                                   std::span<const models::StoredTranscriptSegment> segments) {
  std::string text = fmt::format("[{},[", transcript_id);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    if (i > 0) text += ',';
    text += base::write_json(segments[i]);
  }
  text += "]]";
  return base::sha256_hex_digest(text);
}

base::Result<std::vector<models::StoredTranscriptSegment>> load_fingerprint_segments(base::Connection& connection,
                                                                                     std::int64_t transcript_id) {
  auto rows = models::list_transcript_segments(connection, transcript_id);
  if (!rows) return std::unexpected(rows.error());

  std::map<std::int64_t, std::string> speaker_names;
  auto statement = connection.prepare(kSpeakerNamesSql);
  if (!statement) return base::fail_with("Failed to query speakers: ", statement.error());
  auto speakers = statement->bind_all(transcript_id).fetch_all([](const base::Row& row) {
    return row.columns<std::int64_t, std::string>();
  });
  if (!speakers) return base::fail_with("Failed to query speakers: ", speakers.error());
  for (auto& [id, name] : *speakers) speaker_names.emplace(id, std::move(name));

  auto deleted = models::load_transcript_marks(connection, "deleted", transcript_id);
  if (!deleted) return std::unexpected(deleted.error());
  auto highlighted = models::load_transcript_marks(connection, "highlighted", transcript_id);
  if (!highlighted) return std::unexpected(highlighted.error());

  std::vector<models::StoredTranscriptSegment> segments;
  segments.reserve(rows->size());
  for (models::TranscriptSegmentRow& row : *rows) {
    models::StoredTranscriptSegment segment;
    auto id = models::checked_i32_id("transcript_segment.id", row.id);
    if (!id) return std::unexpected(id.error());
    auto start = models::checked_i32_id("transcript_segment.start_ms", row.start_ms);
    if (!start) return std::unexpected(start.error());
    auto end = models::checked_i32_id("transcript_segment.end_ms", row.end_ms);
    if (!end) return std::unexpected(end.error());
    segment.id = *id;
    segment.segment_index = static_cast<std::int32_t>(row.segment_index);
    segment.start_ms = *start;
    segment.end_ms = *end;
    if (row.speaker_id && *row.speaker_id >= std::numeric_limits<std::int32_t>::min() &&
        *row.speaker_id <= std::numeric_limits<std::int32_t>::max()) {
      segment.speaker_id = static_cast<std::int32_t>(*row.speaker_id);
      if (auto name = speaker_names.find(*row.speaker_id); name != speaker_names.end()) {
        segment.speaker_name = name->second;
      }
    }
    segment.text = std::move(row.text);
    if (row.words && !row.words->empty()) segment.words = std::move(row.words);
    if (auto marks = deleted->find(segment.id); marks != deleted->end()) segment.deleted_ranges = marks->second;
    if (auto marks = highlighted->find(segment.id); marks != highlighted->end()) {
      segment.highlighted_ranges = marks->second;
    }
    segments.push_back(std::move(segment));
  }
  return segments;
}

base::Result<std::optional<DerivedContentRecord>> derived_content_record(const std::filesystem::path& app_database,
                                                                         const models::TaskExecution& row) {
  const std::optional<std::string_view> kind = derived_content_kind(row.task_type);
  if (!kind) return std::optional<DerivedContentRecord>{};
  if (!row.project_space_id || *row.project_space_id < std::numeric_limits<std::int32_t>::min() ||
      *row.project_space_id > std::numeric_limits<std::int32_t>::max()) {
    return std::optional<DerivedContentRecord>{};
  }
  const auto workspace_id = static_cast<std::int32_t>(*row.project_space_id);
  const nlohmann::json parameters = parse_parameters(row.parameters_json);

  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  const std::filesystem::path root(workspace->local_path);

  std::string media_path;
  if (auto given = string_member(parameters, "mediaFilePath")) {
    media_path = std::move(*given);
  } else if (auto relative = string_member(parameters, "relativePath")) {
    media_path = (root / *relative).string();
  } else {
    return std::optional<DerivedContentRecord>{};
  }
  std::optional<std::string> relative_path = relative_to_root(root, media_path);
  if (!relative_path) return base::fail(outside_error(media_path));

  auto fingerprint = current_transcript_fingerprint(root, media_path);
  if (!fingerprint) return std::unexpected(fingerprint.error());
  if (!*fingerprint) return std::optional<DerivedContentRecord>{};

  DerivedContentRecord record{workspace_id, std::move(*relative_path), std::string(*kind), std::move(**fingerprint)};
  if (*kind == "translate") {
    record.kind += ':';
    record.kind += string_member(parameters, "targetLanguage").value_or("");
  }
  return std::optional<DerivedContentRecord>(std::move(record));
}

base::Result<std::optional<DerivedContentRecord>> derived_content_record_after_success(
    const std::filesystem::path& app_database, const models::TaskExecution& row,
    const std::optional<DerivedContentRecord>& before) {
  if (row.task_type == "local_transcription" || row.task_type == "remote_transcription") {
    return derived_content_record(app_database, row);
  }
  if (row.task_type == "ai_correction") {
    if (!cli_direct_apply(parse_parameters(row.parameters_json))) return std::optional<DerivedContentRecord>{};
    return derived_content_record(app_database, row);
  }
  return before;
}

base::Result<void> upsert_derived_content_state(base::Connection& workspace, const DerivedContentRecord& record) {
  if (auto created = workspace.execute(kDerivedContentStateTableSql); !created) return created;
  return workspace.execute(kUpsertSql, record.relative_path, record.kind, record.fingerprint);
}

base::Result<void> write_derived_content_state(const std::filesystem::path& app_database,
                                               const DerivedContentRecord& record) {
  auto located = load_workspace_database(app_database, record.project_space_id);
  if (!located) return std::unexpected(located.error());
  auto connection = base::Connection::open(located->database);
  if (!connection) return std::unexpected(connection.error());
  return upsert_derived_content_state(*connection, record);
}

DerivedContentBookkeeping record_derived_content_after_success(const std::filesystem::path& app_database,
                                                               const models::TaskExecution& row,
                                                               const std::optional<DerivedContentRecord>& before) {
  DerivedContentBookkeeping bookkeeping;
  auto chosen = derived_content_record_after_success(app_database, row, before);
  if (chosen) {
    bookkeeping.record = std::move(*chosen);
    if (!bookkeeping.record) return bookkeeping;
    auto written = write_derived_content_state(app_database, *bookkeeping.record);
    if (written) {
      bookkeeping.outcome = DerivedContentBookkeeping::Outcome::written;
      return bookkeeping;
    }
    bookkeeping.error = written.error().message;
  } else {
    bookkeeping.error = chosen.error().message;
  }
  bookkeeping.outcome = DerivedContentBookkeeping::Outcome::failed;
  VELTRA_LOG_WARN(kTaskQueueLogTarget, fmt::format("Derived content state update failed: {}", bookkeeping.error),
                  {{"task_id", row.id}});
  return bookkeeping;
}

}  // namespace veltra::core
