// Relocation of a workspace entry's records (see the header for the invariants).
#include "veltra/models/entries/workspace_entry_relocation.hpp"

#include <algorithm>
#include <filesystem>
#include <utility>

#include "veltra/base/database/schema_migrations.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/models/entries/workspace_entry_matching.hpp"

namespace veltra::models {

namespace {

constexpr std::string_view kSelectMediaSql = "SELECT id, file_path FROM media_files";
constexpr std::string_view kUpdateMediaPathSql = "UPDATE media_files SET file_path=?, updated_at=unixepoch() WHERE id=?";
constexpr std::string_view kUpdateMediaPathAndNameSql =
    "UPDATE media_files SET file_path=?, file_name=?, updated_at=unixepoch() WHERE id=?";
constexpr std::string_view kSelectMetadataSql =
    "SELECT id, metadata_value FROM media_file_metadata WHERE metadata_key='relative_path' AND metadata_value IS NOT NULL";
constexpr std::string_view kUpdateMetadataSql =
    "UPDATE media_file_metadata SET metadata_value=?, updated_at=unixepoch() WHERE id=?";
constexpr std::string_view kSelectSourcesSql =
    "SELECT id, json_extract(metadata_json, '$.relativePath') FROM source_videos "
    "WHERE json_valid(metadata_json) AND json_type(metadata_json, '$.relativePath')='text'";
constexpr std::string_view kUpdateSourceSql =
    "UPDATE source_videos SET metadata_json=json_set(metadata_json, '$.relativePath', ?), updated_at=unixepoch() "
    "WHERE id=?";
constexpr std::string_view kSelectCacheSql = "SELECT relative_path FROM video_cache";
constexpr std::string_view kUpdateCacheSql = "UPDATE video_cache SET relative_path=? WHERE relative_path=?";

constexpr std::string_view kSelectMediaPathsSql = "SELECT id, file_path, proxy_video_path FROM media_files";
constexpr std::string_view kSelectTasksSql =
    "SELECT media_file_id, status, parameters_json, result_json FROM task_executions WHERE project_space_id=?";
constexpr std::string_view kSelectReviewsSql =
    "SELECT task_id, media_file_path, CASE WHEN json_valid(payload_json) THEN json_extract(payload_json, "
    "'$.mediaFilePath') END, CASE WHEN json_valid(payload_json) THEN json_extract(payload_json, '$.relativePath') END "
    "FROM ai_correction_reviews WHERE workspace_id=?";
constexpr std::string_view kUpdateReviewPathSql =
    "UPDATE ai_correction_reviews SET media_file_path=?, updated_at=unixepoch() WHERE task_id=?";
constexpr std::string_view kUpdateReviewMediaMemberSql =
    "UPDATE ai_correction_reviews SET payload_json=json_set(payload_json, '$.mediaFilePath', ?) WHERE task_id=?";
constexpr std::string_view kUpdateReviewRelativeMemberSql =
    "UPDATE ai_correction_reviews SET payload_json=json_set(payload_json, '$.relativePath', ?) WHERE task_id=?";
constexpr std::string_view kSelectConfirmationsSql =
    "SELECT task_id, media_file_path FROM correction_confirmations WHERE workspace_id=?";
constexpr std::string_view kUpdateConfirmationSql = "UPDATE correction_confirmations SET media_file_path=? WHERE task_id=?";

std::string with_forward_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The rest of `path` after `prefix` ("" or starting with "/"), when `path` is at or below it.
std::optional<std::string_view> rest_below(std::string_view path, std::string_view prefix) {
  if (prefix.empty() || !path.starts_with(prefix)) return std::nullopt;
  if (path.size() != prefix.size() && path[prefix.size()] != '/') return std::nullopt;
  return path.substr(prefix.size());
}

std::string absolute_form(std::string_view root, std::string_view relative) {
  const std::filesystem::path joined = std::filesystem::path(root) / std::filesystem::path(relative);
  return with_forward_slashes(base::to_valid_utf8(joined.native()));
}

// One row to change: its key and the stored path after the move.
struct PathChange {
  std::int64_t id = 0;
  std::string key;
  std::string path;
  bool is_entry = false;
};

// The stored path after the move, and whether it names the entry itself (not something below it).
std::optional<std::pair<std::string, bool>> relocate_path(std::string_view stored_path,
                                                          const WorkspaceEntryRelocation& relocation) {
  const std::string stored = with_forward_slashes(std::string(stored_path));
  if (auto rest = rest_below(stored, relocation.old_relative_path)) {
    return std::pair{relocation.new_relative_path + std::string(*rest), rest->empty()};
  }
  for (const std::string& root : relocation.workspace_roots) {
    if (root.empty()) continue;
    if (auto rest = rest_below(stored, absolute_form(root, relocation.old_relative_path))) {
      return std::pair{absolute_form(root, relocation.new_relative_path) + std::string(*rest), rest->empty()};
    }
  }
  return std::nullopt;
}

// The rows of `sql` (id, path; or a path alone when `keyed_by_path`) whose path moves.
base::Result<std::vector<PathChange>> changed_rows(base::Connection& connection, std::string_view sql,
                                                   const WorkspaceEntryRelocation& relocation, bool keyed_by_path) {
  auto select = connection.prepare(sql);
  if (!select) return std::unexpected(select.error());
  std::vector<PathChange> changes;
  auto read = select->for_each([&](const base::Row& row) -> base::Result<void> {
    PathChange change;
    auto path = row.get<std::string>(keyed_by_path ? 0 : 1);
    if (!path) return std::unexpected(path.error());
    if (!keyed_by_path) {
      auto id = row.get<std::int64_t>(0);
      if (!id) return std::unexpected(id.error());
      change.id = *id;
    }
    auto moved = relocate_path(*path, relocation);
    if (!moved) return {};
    change.key = std::move(*path);
    change.path = std::move(moved->first);
    change.is_entry = moved->second;
    changes.push_back(std::move(change));
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return changes;
}

}  // namespace

std::optional<std::string> relocated_entry_path(std::string_view stored_path, const WorkspaceEntryRelocation& relocation) {
  auto moved = relocate_path(stored_path, relocation);
  if (!moved) return std::nullopt;
  return std::move(moved->first);
}

base::Result<RelocatedRecordCounts> relocate_workspace_entry_records(base::Connection& connection,
                                                                     const WorkspaceEntryRelocation& relocation) {
  RelocatedRecordCounts counts;
  if (relocation.old_relative_path == relocation.new_relative_path) return counts;
  const std::string new_name = std::filesystem::path(relocation.new_relative_path).filename().string();

  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return std::unexpected(transaction.error());

  auto has_media = base::table_exists(connection, "media_files");
  if (!has_media) return std::unexpected(has_media.error());
  if (*has_media) {
    auto media = changed_rows(connection, kSelectMediaSql, relocation, false);
    if (!media) return std::unexpected(media.error());
    for (const PathChange& change : *media) {
      auto updated = change.is_entry ? connection.execute(kUpdateMediaPathAndNameSql, change.path, new_name, change.id)
                                     : connection.execute(kUpdateMediaPathSql, change.path, change.id);
      if (!updated) return std::unexpected(updated.error());
      ++counts.media_files;
    }
  }
  auto has_metadata = base::table_exists(connection, "media_file_metadata");
  if (!has_metadata) return std::unexpected(has_metadata.error());
  if (*has_metadata) {
    auto metadata = changed_rows(connection, kSelectMetadataSql, relocation, false);
    if (!metadata) return std::unexpected(metadata.error());
    for (const PathChange& change : *metadata) {
      if (auto updated = connection.execute(kUpdateMetadataSql, change.path, change.id); !updated) {
        return std::unexpected(updated.error());
      }
      ++counts.media_metadata;
    }
  }
  auto has_sources = base::table_exists(connection, "source_videos");
  if (!has_sources) return std::unexpected(has_sources.error());
  if (*has_sources) {
    auto sources = changed_rows(connection, kSelectSourcesSql, relocation, false);
    if (!sources) return std::unexpected(sources.error());
    for (const PathChange& change : *sources) {
      if (auto updated = connection.execute(kUpdateSourceSql, change.path, change.id); !updated) {
        return std::unexpected(updated.error());
      }
      ++counts.source_videos;
    }
  }
  auto has_cache = base::table_exists(connection, "video_cache");
  if (!has_cache) return std::unexpected(has_cache.error());
  if (*has_cache) {
    auto cache = changed_rows(connection, kSelectCacheSql, relocation, true);
    if (!cache) return std::unexpected(cache.error());
    for (const PathChange& change : *cache) {
      if (auto updated = connection.execute(kUpdateCacheSql, change.path, change.key); !updated) {
        return std::unexpected(updated.error());
      }
      ++counts.video_cache;
    }
  }
  if (auto committed = transaction->commit(); !committed) return std::unexpected(committed.error());
  return counts;
}

base::Result<bool> workspace_entry_has_live_task(base::Connection& workspace, base::Connection& app,
                                                 std::int64_t workspace_id, std::string_view relative_path,
                                                 std::string_view workspace_root) {
  auto media = workspace.prepare(kSelectMediaPathsSql);
  if (!media) return std::unexpected(media.error());
  auto rows = media->fetch_all([](const base::Row& row) -> base::Result<MediaPathRow> {
    auto columns = row.columns<std::int64_t, std::string, std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, file_path, proxy_video_path] = *columns;
    return MediaPathRow{id, std::move(file_path), std::move(proxy_video_path)};
  });
  if (!rows) return std::unexpected(rows.error());
  const std::vector<std::int64_t> media_ids = matching_media_ids(*rows, relative_path, workspace_root);

  auto tasks = app.prepare(kSelectTasksSql);
  if (!tasks) return std::unexpected(tasks.error());
  bool live = false;
  auto read = tasks->bind_all(workspace_id).for_each([&](const base::Row& row) -> base::Result<void> {
    auto columns = row.columns<std::optional<std::int64_t>, std::string, std::optional<std::string>,
                               std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    const auto& [media_file_id, status, parameters_json, result_json] = *columns;
    if (live || !is_live_task_status(status)) return {};
    if (media_file_id && std::find(media_ids.begin(), media_ids.end(), *media_file_id) != media_ids.end()) {
      live = true;
      return {};
    }
    for (const auto* column : {&parameters_json, &result_json}) {
      const std::optional<std::string> path = task_json_path(*column);
      if (path && workspace_entry_path_matches(*path, relative_path, workspace_root)) live = true;
    }
    return {};
  });
  if (!read) return std::unexpected(read.error());
  return live;
}

base::Result<std::int64_t> relocate_workspace_entry_app_records(base::Connection& app, std::int64_t workspace_id,
                                                                const WorkspaceEntryRelocation& relocation) {
  std::int64_t changed = 0;
  if (relocation.old_relative_path == relocation.new_relative_path) return changed;
  auto has_reviews = base::table_exists(app, "ai_correction_reviews");
  if (!has_reviews) return std::unexpected(has_reviews.error());
  if (*has_reviews) {
    struct Review {
      std::string task_id;
      std::optional<std::string> path;
      std::optional<std::string> media_member;
      std::optional<std::string> relative_member;
    };
    auto select = app.prepare(kSelectReviewsSql);
    if (!select) return std::unexpected(select.error());
    std::vector<Review> reviews;
    auto read = select->bind_all(workspace_id).for_each([&](const base::Row& row) -> base::Result<void> {
      auto task_id = row.get<std::string>(0);
      auto path = row.get<std::string>(1);
      if (!task_id) return std::unexpected(task_id.error());
      if (!path) return std::unexpected(path.error());
      // A payload member that is not text names no path.
      auto media_member = row.get<std::optional<std::string>>(2);
      auto relative_member = row.get<std::optional<std::string>>(3);
      Review review{std::move(*task_id), relocated_entry_path(*path, relocation), std::nullopt, std::nullopt};
      if (media_member && *media_member) review.media_member = relocated_entry_path(**media_member, relocation);
      if (relative_member && *relative_member) review.relative_member = relocated_entry_path(**relative_member, relocation);
      if (review.path || review.media_member || review.relative_member) reviews.push_back(std::move(review));
      return {};
    });
    if (!read) return std::unexpected(read.error());
    for (const Review& review : reviews) {
      if (review.path) {
        if (auto ok = app.execute(kUpdateReviewPathSql, *review.path, review.task_id); !ok) return std::unexpected(ok.error());
      }
      if (review.media_member) {
        if (auto ok = app.execute(kUpdateReviewMediaMemberSql, *review.media_member, review.task_id); !ok) {
          return std::unexpected(ok.error());
        }
      }
      if (review.relative_member) {
        if (auto ok = app.execute(kUpdateReviewRelativeMemberSql, *review.relative_member, review.task_id); !ok) {
          return std::unexpected(ok.error());
        }
      }
      ++changed;
    }
  }
  auto has_confirmations = base::table_exists(app, "correction_confirmations");
  if (!has_confirmations) return std::unexpected(has_confirmations.error());
  if (*has_confirmations) {
    auto select = app.prepare(kSelectConfirmationsSql);
    if (!select) return std::unexpected(select.error());
    std::vector<std::pair<std::string, std::string>> confirmations;
    auto read = select->bind_all(workspace_id).for_each([&](const base::Row& row) -> base::Result<void> {
      auto columns = row.columns<std::string, std::string>();
      if (!columns) return std::unexpected(columns.error());
      auto& [task_id, path] = *columns;
      if (auto moved = relocated_entry_path(path, relocation)) confirmations.emplace_back(std::move(task_id), std::move(*moved));
      return {};
    });
    if (!read) return std::unexpected(read.error());
    for (const auto& [task_id, path] : confirmations) {
      if (auto ok = app.execute(kUpdateConfirmationSql, path, task_id); !ok) return std::unexpected(ok.error());
      ++changed;
    }
  }
  return changed;
}

}  // namespace veltra::models
