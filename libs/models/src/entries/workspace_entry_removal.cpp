// Removal of a workspace entry's records (see the header for the invariants). One call reads the
// media, source-video and task tables whole, then runs a fixed handful of keyed statements per
// affected media file.
#include "veltra/models/entries/workspace_entry_removal.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <string_view>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_migrations.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/models/entries/workspace_entry_matching.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"

namespace veltra::models {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSelectTasksSql =
    "SELECT id, media_file_id, status, parameters_json, result_json FROM task_executions "
    "WHERE project_space_id = ?";
constexpr std::string_view kDeleteTaskSql = "DELETE FROM task_executions WHERE id = ?";
constexpr std::string_view kSelectMediaSql = "SELECT id, file_path, proxy_video_path FROM media_files";
constexpr std::string_view kSelectSourceMediaSql =
    "SELECT media_file_id, json_extract(metadata_json, '$.relativePath') AS path FROM source_videos "
    "WHERE media_file_id IS NOT NULL";
constexpr std::string_view kSelectVectorTablesSql = "SELECT name FROM entry_vectors.sqlite_master WHERE type='table'";
constexpr std::string_view kSelectDerivedAudioSql =
    "SELECT metadata_value FROM media_file_metadata WHERE media_file_id=? AND metadata_key='derived_audio_path'";
constexpr std::string_view kDeleteSubtitleVectorsSql =
    "DELETE FROM entry_vectors.subtitle_embeddings_gemma WHERE rowid IN (SELECT s.id FROM transcript_segments s "
    "JOIN transcripts t ON t.id=s.transcript_id WHERE t.media_file_id=?)";
constexpr std::string_view kDeleteMediaBatchItemsSql =
    "DELETE FROM url_import_batch_items WHERE source_video_id IN (SELECT id FROM source_videos WHERE media_file_id=?)";
constexpr std::string_view kDeleteMediaSourcesSql = "DELETE FROM source_videos WHERE media_file_id=?";
constexpr std::string_view kDeleteSnapshotsSql = "DELETE FROM transcript_task_snapshots WHERE media_id=?";
constexpr std::string_view kDeleteMediaSql = "DELETE FROM media_files WHERE id=?";
constexpr std::string_view kSelectSourcesSql =
    "SELECT id, json_extract(metadata_json, '$.relativePath') AS path FROM source_videos";
constexpr std::string_view kDeleteSourceBatchItemsSql = "DELETE FROM url_import_batch_items WHERE source_video_id=?";
constexpr std::string_view kDeleteSourceSql = "DELETE FROM source_videos WHERE id=?";
constexpr std::string_view kDeleteVideoCacheSql =
    "DELETE FROM video_cache WHERE relative_path=? OR substr(relative_path,1,length(?) + 1)=? || '/'";

constexpr std::string_view kSubtitleVectorTable = "subtitle_embeddings_gemma";

// A vector table whose rows are found through the ids of its parent table's rows of one video.
struct ParentKeyedTable {
  std::string_view table;
  std::string_view key_column;
  std::string_view parent_table;
  std::string_view parent_column;
};

// Cleared before their parents below are deleted.
constexpr std::array<ParentKeyedTable, 5> kParentKeyedTables = {{
    {"keyframe_embeddings", "rowid", "keyframes", "video_id"},
    {"keyframe_embeddings_gemma", "rowid", "keyframes", "video_id"},
    {"keyframe_embeddings_wemm", "rowid", "keyframes", "video_id"},
    {"face_embeddings", "occurrence_id", "face_occurrences", "video_id"},
    {"media_search_fts", "rowid", "media_search_documents", "media_file_id"},
}};

// Tables whose `thumbnail_path` values are collected, in this order.
constexpr std::array<std::string_view, 2> kThumbnailTables = {"keyframes", "face_occurrences"};

// A vector-database table cleared by its media id column.
struct MediaKeyedTable {
  std::string_view table;
  std::string_view column;
};

constexpr std::array<MediaKeyedTable, 5> kMediaKeyedTables = {{
    {"face_clusters", "video_id"},
    {"face_occurrences", "video_id"},
    {"keyframes", "video_id"},
    {"shots", "video_id"},
    {"media_search_documents", "media_file_id"},
}};

struct TaskRow {
  std::int64_t id = 0;
  std::optional<std::int64_t> media_file_id;
  std::string status;
  std::optional<std::string> parameters_json;
  std::optional<std::string> result_json;
};

std::unexpected<base::Error> cleanup_failed(const base::Error& error) {
  return base::fail(log_workspace_entry_cleanup_failure(error));
}

bool contains(std::span<const std::int64_t> ids, std::int64_t id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

bool contains(std::span<const std::string> names, std::string_view name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

bool task_refers_to_entry(const TaskRow& task, std::span<const std::int64_t> media_ids,
                          const WorkspaceEntryRemoval& removal) {
  if (task.media_file_id && contains(media_ids, *task.media_file_id)) return true;
  for (const auto* column : {&task.parameters_json, &task.result_json}) {
    const std::optional<std::string> path = task_json_path(*column);
    if (path && workspace_entry_path_matches(*path, removal.relative_path, removal.workspace_root)) return true;
  }
  return false;
}

// A `$.relativePath` value that is not text names no path.
std::optional<std::string> text_or_none(const base::Row& row, int index) {
  auto text = row.get<std::optional<std::string>>(index);
  return text ? std::move(*text) : std::nullopt;
}

base::Result<std::vector<TaskRow>> read_workspace_tasks(base::Connection& tasks, std::int64_t workspace_id) {
  auto select = tasks.prepare(kSelectTasksSql);
  if (!select) return std::unexpected(select.error());
  return select->bind_all(workspace_id).fetch_all([](const base::Row& row) -> base::Result<TaskRow> {
    auto columns = row.columns<std::int64_t, std::optional<std::int64_t>, std::string, std::optional<std::string>,
                               std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, media_file_id, status, parameters_json, result_json] = *columns;
    return TaskRow{id, media_file_id, std::move(status), std::move(parameters_json), std::move(result_json)};
  });
}

base::Result<std::vector<MediaPathRow>> read_media_rows(base::Connection& connection) {
  auto select = connection.prepare(kSelectMediaSql);
  if (!select) return std::unexpected(select.error());
  return select->fetch_all([](const base::Row& row) -> base::Result<MediaPathRow> {
    auto columns = row.columns<std::int64_t, std::string, std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, file_path, proxy_video_path] = *columns;
    return MediaPathRow{id, std::move(file_path), std::move(proxy_video_path)};
  });
}

// Appends the media files of source videos whose relative path belongs to the entry.
base::Result<void> add_source_video_media(base::Connection& connection, const WorkspaceEntryRemoval& removal,
                                          std::vector<std::int64_t>& media_ids) {
  auto select = connection.prepare(kSelectSourceMediaSql);
  if (!select) return std::unexpected(select.error());
  return select->for_each([&](const base::Row& row) -> base::Result<void> {
    auto media_id = row.get<std::int64_t>(0);
    if (!media_id) return std::unexpected(media_id.error());
    const std::optional<std::string> path = text_or_none(row, 1);
    if (!path || !workspace_entry_path_matches(*path, removal.relative_path, removal.workspace_root)) return {};
    if (!contains(media_ids, *media_id)) media_ids.push_back(*media_id);
    return {};
  });
}

// Appends every non-null first column of `sql` run with `media_id`.
base::Result<void> collect_paths(base::Connection& connection, std::string_view sql, std::int64_t media_id,
                                 std::vector<std::string>& paths) {
  auto select = connection.prepare(sql);
  if (!select) return std::unexpected(select.error());
  return select->bind_all(media_id).for_each([&](const base::Row& row) -> base::Result<void> {
    auto path = row.get<std::optional<std::string>>(0);
    if (!path) return std::unexpected(path.error());
    if (*path) paths.push_back(std::move(**path));
    return {};
  });
}

// The vector database's statements that apply to its tables, built once per call from the fixed
// names above.
struct VectorStatements {
  std::vector<std::string> parent_keyed_deletes;
  bool subtitle_vectors = false;
  std::vector<std::string> thumbnail_selects;
  std::vector<std::string> media_keyed_deletes;
};

VectorStatements vector_statements(std::span<const std::string> tables) {
  VectorStatements statements;
  for (const ParentKeyedTable& t : kParentKeyedTables) {
    if (!contains(tables, t.table) || !contains(tables, t.parent_table)) continue;
    statements.parent_keyed_deletes.push_back(
        fmt::format("DELETE FROM entry_vectors.{} WHERE {} IN (SELECT id FROM entry_vectors.{} WHERE {}=?)", t.table,
                    t.key_column, t.parent_table, t.parent_column));
  }
  statements.subtitle_vectors = contains(tables, kSubtitleVectorTable);
  for (std::string_view table : kThumbnailTables) {
    if (!contains(tables, table)) continue;
    statements.thumbnail_selects.push_back(
        fmt::format("SELECT thumbnail_path FROM entry_vectors.{} WHERE video_id=?", table));
  }
  for (const MediaKeyedTable& t : kMediaKeyedTables) {
    if (!contains(tables, t.table)) continue;
    statements.media_keyed_deletes.push_back(fmt::format("DELETE FROM entry_vectors.{} WHERE {}=?", t.table, t.column));
  }
  return statements;
}

// Deletes the records of one media file in both databases and collects its derived files.
base::Result<void> delete_media_records(base::Connection& connection, std::int64_t media_id,
                                        const VectorStatements& vectors, bool snapshot_table,
                                        std::vector<std::string>& derived_files) {
  if (auto ok = collect_paths(connection, kSelectDerivedAudioSql, media_id, derived_files); !ok) return ok;
  for (const std::string& sql : vectors.parent_keyed_deletes) {
    if (auto ok = connection.execute(sql, media_id); !ok) return ok;
  }
  if (vectors.subtitle_vectors) {
    if (auto ok = connection.execute(kDeleteSubtitleVectorsSql, media_id); !ok) return ok;
  }
  for (const std::string& sql : vectors.thumbnail_selects) {
    if (auto ok = collect_paths(connection, sql, media_id, derived_files); !ok) return ok;
  }
  for (const std::string& sql : vectors.media_keyed_deletes) {
    if (auto ok = connection.execute(sql, media_id); !ok) return ok;
  }
  if (auto ok = connection.execute(kDeleteMediaBatchItemsSql, media_id); !ok) return ok;
  if (auto ok = connection.execute(kDeleteMediaSourcesSql, media_id); !ok) return ok;
  if (snapshot_table) {
    if (auto ok = connection.execute(kDeleteSnapshotsSql, media_id); !ok) return ok;
  }
  return connection.execute(kDeleteMediaSql, media_id);
}

// Deletes the source videos whose relative path belongs to the entry, with their submission items.
base::Result<void> delete_matching_source_videos(base::Connection& connection, const WorkspaceEntryRemoval& removal) {
  auto select = connection.prepare(kSelectSourcesSql);
  if (!select) return std::unexpected(select.error());
  std::vector<std::int64_t> source_ids;
  auto read = select->for_each([&](const base::Row& row) -> base::Result<void> {
    auto id = row.get<std::int64_t>(0);
    if (!id) return std::unexpected(id.error());
    const std::optional<std::string> path = text_or_none(row, 1);
    if (path && workspace_entry_path_matches(*path, removal.relative_path, removal.workspace_root)) {
      source_ids.push_back(*id);
    }
    return {};
  });
  if (!read) return read;
  for (std::int64_t id : source_ids) {
    if (auto ok = connection.execute(kDeleteSourceBatchItemsSql, id); !ok) return ok;
    if (auto ok = connection.execute(kDeleteSourceSql, id); !ok) return ok;
  }
  return {};
}

// Creates the staging path's parent and renames the entry onto it; the system's text on failure.
base::Result<void> move_to_staging(const fs::path& entry, const fs::path& staging) {
  std::error_code ec;
  fs::create_directories(staging.parent_path(), ec);
  if (ec) return base::fail(ec.message());
  fs::rename(entry, staging, ec);
  if (ec) return base::fail(ec.message());
  return {};
}

}  // namespace

base::Result<std::vector<std::string>> delete_workspace_entry_records(base::Connection& connection,
                                                                      const WorkspaceEntryRemoval& request) {
  // The disk and the records are matched through one text, whatever spelling the caller used.
  auto canonical_relative = canonical_workspace_entry_path(fs::path(request.workspace_root), request.relative_path);
  if (!canonical_relative) return std::unexpected(canonical_relative.error());
  WorkspaceEntryRemoval removal = request;
  removal.relative_path = std::move(*canonical_relative);
  auto entry_path = resolve_workspace_relative_path(fs::path(removal.workspace_root), removal.relative_path);
  if (!entry_path) return std::unexpected(entry_path.error());

  if (auto prepared = base::prepare_database(removal.app_database, base::MAIN_SCHEMA_SQL); !prepared) {
    return cleanup_failed(prepared.error());
  }
  auto tasks = base::Connection::open(removal.app_database);
  if (!tasks) return cleanup_failed(tasks.error());

  auto records_transaction = connection.begin(base::TransactionKind::immediate);
  if (!records_transaction) return cleanup_failed(records_transaction.error());
  auto tasks_transaction = tasks->begin(base::TransactionKind::immediate);
  if (!tasks_transaction) return cleanup_failed(tasks_transaction.error());

  auto task_rows = read_workspace_tasks(*tasks, removal.workspace_id);
  if (!task_rows) return cleanup_failed(task_rows.error());
  auto media_rows = read_media_rows(connection);
  if (!media_rows) return cleanup_failed(media_rows.error());
  std::vector<std::int64_t> media_ids = matching_media_ids(*media_rows, removal.relative_path, removal.workspace_root);
  if (auto added = add_source_video_media(connection, removal, media_ids); !added) return cleanup_failed(added.error());
  std::vector<std::string> derived_files = matching_media_proxy_paths(*media_rows, media_ids);

  for (const TaskRow& task : *task_rows) {
    if (!task_refers_to_entry(task, media_ids, removal)) continue;
    if (is_live_task_status(task.status)) return base::fail(base::translate("rust.workspace.entryBusy"));
    if (auto deleted = tasks->execute(kDeleteTaskSql, task.id); !deleted) return cleanup_failed(deleted.error());
  }

  if (removal.entry_exists) {
    if (auto moved = move_to_staging(*entry_path, removal.staging_path); !moved) return std::unexpected(moved.error());
  }

  std::vector<std::string> vector_tables;
  if (removal.vectors_attached) {
    auto names = connection.prepare(kSelectVectorTablesSql);
    if (!names) return cleanup_failed(names.error());
    auto read = names->fetch_all([](const base::Row& row) { return row.get<std::string>(0); });
    if (!read) return cleanup_failed(read.error());
    vector_tables = std::move(*read);
  }
  const VectorStatements vectors = vector_statements(vector_tables);
  auto has_snapshots = base::table_exists(connection, "transcript_task_snapshots");
  if (!has_snapshots) return cleanup_failed(has_snapshots.error());

  for (std::int64_t media_id : media_ids) {
    auto deleted = delete_media_records(connection, media_id, vectors, *has_snapshots, derived_files);
    if (!deleted) return cleanup_failed(deleted.error());
  }
  if (auto deleted = delete_matching_source_videos(connection, removal); !deleted) {
    return cleanup_failed(deleted.error());
  }
  if (auto deleted = connection.execute(kDeleteVideoCacheSql, removal.relative_path, removal.relative_path,
                                        removal.relative_path);
      !deleted) {
    return cleanup_failed(deleted.error());
  }

  // The records first: when they cannot be committed the entry goes back with its task history whole.
  // Finished task rows left behind by a failed second commit refer to nothing and harm nothing.
  if (auto committed = records_transaction->commit(); !committed) return cleanup_failed(committed.error());
  if (auto committed = tasks_transaction->commit(); !committed) {
    VELTRA_LOG_WARN(workspace_entries_log_target,
                    "Finished task rows of a removed workspace entry were kept: " + committed.error().message);
  }
  return derived_files;
}

}  // namespace veltra::models
