// The workspace tree commands (see the header for the invariants).
#include "veltra/core/workspace_tree/tree_commands.hpp"

#include <mutex>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/text/uuid.hpp"
#include "veltra/core/project_space/space_protection.hpp"
#include "veltra/core/project_space/space_runtime.hpp"
#include "veltra/core/video_cache/video_cache_store.hpp"
#include "veltra/core/workspace_tree/file_tree.hpp"
#include "veltra/models/entries/workspace_entry_matching.hpp"
#include "veltra/models/entries/workspace_entry_relocation.hpp"
#include "veltra/models/entries/workspace_entry_removal.hpp"
#include "veltra/models/video_cache/video_cache_entries.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDeletedFolderName = "deleted";
constexpr std::string_view kVideoCacheTarget = "veltra::core::models::video_cache";

std::string lossy(const fs::path& path) { return base::to_valid_utf8(path.native()); }

// A failed read of the video cache: logged with the database's text, answered with `space.io`.
std::unexpected<base::Error> cache_read_failed(const base::Error& error) {
  VELTRA_LOG_ERROR(kVideoCacheTarget, "Video cache database operation failed: " + error.message);
  return base::fail(base::translate("space.io"));
}

std::unexpected<base::Error> mapped(const base::Error& error) {
  return base::fail(project_media_error_message(error.message));
}

std::vector<std::string> split_components(std::string_view relative_path) {
  std::vector<std::string> components;
  std::size_t start = 0;
  for (;;) {
    const std::size_t slash = relative_path.find('/', start);
    components.emplace_back(relative_path.substr(start, slash - start));
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return components;
}

// The change that reports `relative_path` as present now, with its node when it is visible.
TreeChange upsert_change(const fs::path& root, std::string_view relative_path) {
  auto node = tree_node_for_path(root, root / fs::path(relative_path));
  if (!node || !*node) return TreeChange{"remove", std::string(relative_path), std::nullopt};
  return TreeChange{"upsert", (*node)->relative_path, std::move(**node)};
}

TreeChange remove_change(std::string_view relative_path) {
  return TreeChange{"remove", std::string(relative_path), std::nullopt};
}

// Moves the entry back after its records could not follow it; a failure of that is only logged.
void undo_disk_move(const TreeEntryMove& move) {
  std::error_code ec;
  fs::rename(move.destination, move.source, ec);
  if (ec) {
    VELTRA_LOG_ERROR(file_tree_log_target, fmt::format("Failed to move workspace entry {} back to {}: {}",
                                                       lossy(move.destination), lossy(move.source), ec.message()));
  }
}

// Plans a disk move, refuses it while a live task refers to the entry, carries it out, then moves the
// records with it: the workspace database's in one transaction, the application database's
// (correction reviews) in another that commits right after it. When the records cannot follow, the
// disk move and any committed record change are undone. Errors are the raw texts; the caller maps
// them.
template <class PlanMove>
base::Result<TreeOperationResult> move_entry_with_records(const TreeCommandContext& context, std::int32_t workspace_id,
                                                          const std::string& root, PlanMove&& plan) {
  auto connection = open_video_cache(fs::path(root));
  if (!connection) return std::unexpected(connection.error());
  auto moved = plan();
  if (!moved) return std::unexpected(moved.error());
  auto app = base::Connection::open(context.app_database);
  if (!app) return std::unexpected(app.error());
  // Taken before the task check, so no task can start on the entry until the records have moved.
  auto app_transaction = app->begin(base::TransactionKind::immediate);
  if (!app_transaction) return std::unexpected(app_transaction.error());
  auto live = models::workspace_entry_has_live_task(*connection, *app, workspace_id, moved->old_relative_path, root);
  if (!live) return std::unexpected(live.error());
  if (*live) return base::fail(base::translate("rust.workspace.entryBusyMove"));
  if (auto done = carry_out_tree_entry_move(*moved); !done) return std::unexpected(done.error());
  std::vector<std::string> roots{root};
  if (auto canonical = resolve_tree_root(fs::path(root)); canonical && lossy(*canonical) != root) {
    roots.push_back(lossy(*canonical));
  }
  const models::WorkspaceEntryRelocation relocation{roots, moved->old_relative_path, moved->new_relative_path};
  if (auto relocated = models::relocate_workspace_entry_app_records(*app, workspace_id, relocation); !relocated) {
    undo_disk_move(*moved);
    return std::unexpected(relocated.error());
  }
  if (auto relocated = models::relocate_workspace_entry_records(*connection, relocation); !relocated) {
    undo_disk_move(*moved);
    return std::unexpected(relocated.error());
  }
  if (auto committed = app_transaction->commit(); !committed) {
    const models::WorkspaceEntryRelocation back{roots, moved->new_relative_path, moved->old_relative_path};
    if (auto restored = models::relocate_workspace_entry_records(*connection, back); !restored) {
      VELTRA_LOG_ERROR(file_tree_log_target, "Failed to move workspace records back: " + restored.error().message);
    }
    undo_disk_move(*moved);
    return std::unexpected(committed.error());
  }
  auto tree = load_workspace_tree(fs::path(root), context.is_video_link);
  if (!tree) return std::unexpected(tree.error());
  TreeOperationResult result{std::move(*tree), {}};
  result.changes.push_back(remove_change(moved->old_relative_path));
  result.changes.push_back(upsert_change(fs::path(root), moved->new_relative_path));
  return result;
}

// Removes the derived files that lie inside the workspace's hidden directory; others stay.
void remove_derived_files(const fs::path& root, const std::vector<std::string>& files) {
  auto hidden = base::workspace_hidden_dir(root);
  if (!hidden) return;
  std::error_code ec;
  const fs::path hidden_canonical = fs::canonical(*hidden, ec);
  if (ec) return;
  for (const std::string& file : files) {
    fs::path path(file);
    if (path.is_relative()) path = root / path;
    const fs::path canonical = fs::canonical(path, ec);
    if (ec) continue;
    auto relative = canonical.lexically_relative(hidden_canonical);
    if (relative.empty() || *relative.begin() == "..") continue;
    if (!fs::is_regular_file(canonical, ec)) continue;
    fs::remove(canonical, ec);
  }
}

// True when something (a link included) is at `path`.
bool path_present(const fs::path& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

// The delete, under the workspace's lock: raw texts, mapped by the caller.
base::Result<TreeOperationResult> delete_entry_locked(const TreeCommandContext& context, std::int32_t workspace_id,
                                                      const std::string& root, std::string_view relative_path) {
  auto canonical_relative = models::canonical_workspace_entry_path(fs::path(root), relative_path);
  if (!canonical_relative) return std::unexpected(canonical_relative.error());
  auto entry = models::resolve_workspace_relative_path(fs::path(root), *canonical_relative);
  if (!entry) return std::unexpected(entry.error());
  if (auto vec = base::ensure_sqlite_vec_extension(); !vec) return std::unexpected(vec.error());
  auto connection = open_video_cache(fs::path(root));
  if (!connection) return std::unexpected(connection.error());
  auto hidden = base::workspace_hidden_dir(fs::path(root));
  if (!hidden) return std::unexpected(hidden.error());
  const fs::path staging = *hidden / kDeletedFolderName / base::uuid_v4();
  std::error_code ec;
  const bool entry_exists = path_present(*entry);

  bool attached = false;
  auto vectors = base::workspace_vector_db_path(fs::path(root));
  if (vectors && fs::exists(*vectors, ec)) {
    if (auto vec = base::ensure_sqlite_vec_extension(); !vec) return std::unexpected(vec.error());
    if (auto attach = connection->execute("ATTACH DATABASE ? AS entry_vectors", lossy(*vectors)); !attach) {
      return base::fail(models::log_workspace_entry_cleanup_failure(attach.error()));
    }
    attached = true;
  }
  models::WorkspaceEntryRemoval removal;
  removal.workspace_id = workspace_id;
  removal.workspace_root = root;
  removal.relative_path = *canonical_relative;
  removal.vectors_attached = attached;
  removal.entry_exists = entry_exists;
  removal.staging_path = staging;
  removal.app_database = context.app_database;
  auto derived = models::delete_workspace_entry_records(*connection, removal);
  if (attached) (void)connection->execute("DETACH DATABASE entry_vectors");

  if (!derived) {
    if (!path_present(staging)) return std::unexpected(derived.error());
    if (path_present(*entry)) {
      VELTRA_LOG_ERROR(file_tree_log_target,
                       fmt::format("Original path was recreated; deleted entry retained at {}", lossy(staging)));
      return base::fail(base::translate("space.restore_conflict"));
    }
    fs::rename(staging, *entry, ec);
    if (ec) return base::fail(ec.message());
    return std::unexpected(derived.error());
  }
  if (entry_exists) {
    fs::remove_all(staging, ec);
    if (ec) VELTRA_LOG_WARN(file_tree_log_target, "Deleted entry remains in private staging: " + ec.message());
  }
  remove_derived_files(fs::path(root), *derived);
  (void)connection->close();

  auto tree = load_workspace_tree(fs::path(root), context.is_video_link);
  if (!tree) return std::unexpected(tree.error());
  TreeOperationResult result{std::move(*tree), {}};
  result.changes.push_back(remove_change(*canonical_relative));
  return result;
}

}  // namespace

base::Result<std::string> resolve_workspace_root(const fs::path& app_database, std::int32_t workspace_id) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  return workspace->local_path;
}

base::Result<WorkspaceTreeSnapshot> load_workspace_tree(const fs::path& root, const VideoLinkCheck& is_video_link) {
  auto connection = open_video_cache(root);
  if (!connection) return std::unexpected(connection.error());
  auto snapshot = workspace_tree_snapshot(root);
  if (!snapshot) return std::unexpected(snapshot.error());
  auto entries = models::list_video_cache_entries(*connection);
  if (!entries) return cache_read_failed(entries.error());
  (void)connection->close();
  fs::path canonical_root;
  for (const models::VideoCacheEntry& entry : *entries) {
    auto resolved = models::resolve_workspace_relative_path(root, entry.relative_path);
    if (!resolved) continue;
    std::error_code ec;
    if (fs::exists(*resolved, ec) || ec) continue;
    if (!is_video_link || !is_video_link(entry.source_url)) continue;
    if (canonical_root.empty()) canonical_root = fs::path(snapshot->root_path);
    const std::vector<std::string> components = split_components(entry.relative_path);
    insert_cached_entry_path(snapshot->nodes, components, "", canonical_root,
                             CachedEntryTimes{entry.downloaded_at, entry.opened_at});
  }
  return snapshot;
}

base::Result<WorkspaceTreeSnapshot> list_workspace_tree(const TreeCommandContext& context, std::int32_t workspace_id) {
  auto root = resolve_workspace_root(context.app_database, workspace_id);
  if (!root) return std::unexpected(root.error());
  if (context.start_watcher) context.start_watcher(workspace_id, *root);
  auto tree = load_workspace_tree(fs::path(*root), context.is_video_link);
  if (!tree) return mapped(tree.error());
  return tree;
}

base::Result<WorkspaceTreeSearchResult> search_workspace_tree(const TreeCommandContext& context,
                                                              std::int32_t workspace_id, std::string_view query) {
  auto root = resolve_workspace_root(context.app_database, workspace_id);
  if (!root) return std::unexpected(root.error());
  auto tree = load_workspace_tree(fs::path(*root), context.is_video_link);
  if (!tree) return std::unexpected(tree.error());
  return search_tree_snapshot(std::move(*tree), query);
}

base::Result<TreeOperationResult> create_workspace_directory(const TreeCommandContext& context,
                                                             std::int32_t workspace_id,
                                                             std::string_view parent_relative_path,
                                                             std::string_view name) {
  auto root = resolve_workspace_root(context.app_database, workspace_id);
  if (!root) return std::unexpected(root.error());
  const std::shared_ptr<SpaceRuntime> runtime = space_runtime(workspace_id);
  std::lock_guard lock(runtime->media_lock());
  if (auto created = create_tree_directory(fs::path(*root), parent_relative_path, name); !created) {
    VELTRA_LOG_ERROR(workspace_commands_log_target, "Create workspace directory failed: " + created.error().message);
    return base::fail(base::translate("rust.workspace.createFolderFailed"));
  }
  auto tree = load_workspace_tree(fs::path(*root), context.is_video_link);
  if (!tree) return mapped(tree.error());
  TreeOperationResult result{std::move(*tree), {}};
  const std::string parent(base::trim_white_space(parent_relative_path));
  std::string relative = std::string(base::trim_white_space(name));
  if (auto normalized = validate_workspace_relative_path(parent); normalized) relative = *normalized + "/" + relative;
  result.changes.push_back(upsert_change(fs::path(*root), relative));
  return result;
}

base::Result<TreeOperationResult> rename_workspace_tree_entry(const TreeCommandContext& context,
                                                              std::int32_t workspace_id, std::string_view relative_path,
                                                              std::string_view next_name) {
  auto root = resolve_workspace_root(context.app_database, workspace_id);
  if (!root) return std::unexpected(root.error());
  const std::shared_ptr<SpaceRuntime> runtime = space_runtime(workspace_id);
  std::lock_guard lock(runtime->media_lock());
  auto result = move_entry_with_records(context, workspace_id, *root, [&] {
    return plan_tree_entry_rename(fs::path(*root), relative_path, next_name);
  });
  if (!result) return mapped(result.error());
  return result;
}

base::Result<TreeOperationResult> move_workspace_tree_entry(const TreeCommandContext& context,
                                                            std::int32_t workspace_id,
                                                            std::string_view source_relative_path,
                                                            std::string_view target_directory,
                                                            std::optional<std::string_view> target_name) {
  auto root = resolve_workspace_root(context.app_database, workspace_id);
  if (!root) return std::unexpected(root.error());
  const std::shared_ptr<SpaceRuntime> runtime = space_runtime(workspace_id);
  std::lock_guard lock(runtime->media_lock());
  auto result = move_entry_with_records(context, workspace_id, *root, [&] {
    return plan_tree_entry_move(fs::path(*root), source_relative_path, target_directory, target_name);
  });
  if (!result) return mapped(result.error());
  return result;
}

base::Result<TreeOperationResult> delete_workspace_tree_entry(const TreeCommandContext& context,
                                                              std::int32_t workspace_id,
                                                              std::string_view relative_path) {
  auto root = resolve_workspace_root(context.app_database, workspace_id);
  if (!root) return std::unexpected(root.error());
  const std::shared_ptr<SpaceRuntime> runtime = space_runtime(workspace_id);
  std::lock_guard lock(runtime->media_lock());
  auto result = delete_entry_locked(context, workspace_id, *root, relative_path);
  if (!result) return mapped(result.error());
  return result;
}

}  // namespace veltra::core
