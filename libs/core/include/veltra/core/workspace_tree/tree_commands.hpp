// The workspace tree commands of the explorer: list, search, create a folder, and move, rename or
// delete an entry. Each answers with the workspace's whole tree afterwards (the folder on disk plus
// placeholders for cached platform videos whose file is gone but can be downloaded again).
//
// Invariants:
//   - The workspace is looked up by id in the application database (archived ones are not found);
//     every outside path then goes through the file tree's path rules and the workspace path checks.
//   - Create, move, rename and delete of one workspace run one at a time under the workspace's media
//     lock (`space_runtime`), held from after the lookup until the new tree is built; listing and
//     searching take no lock.
//   - Move and rename keep disk and database in agreement: the entry moves on disk first, then every
//     record at or below its old path follows it in one transaction; when that fails the disk move is
//     undone. The database paths come from the canonical paths the disk move used. The workspace's
//     correction reviews in the application database follow in a second transaction, committed
//     right after the first (a failure there moves the workspace records and the entry back).
//   - Delete parks the entry in the hidden "deleted" folder while the records are removed in one
//     transaction, then destroys it; on failure the entry is put back (unless something new took its
//     place, then it stays parked and the user is told).
//   - Failures after the lock pass through `project_media_error_message`: texts meant for the user
//     pass, detailed ones are logged and replaced by the `space.io` message.
//
// Workload: one call per user action; each opens the workspace database once and walks the folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/project_space/space_protection.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"

namespace veltra::core {

// The log target of the workspace commands.
inline constexpr std::string_view workspace_commands_log_target = "veltra::core::commands::workspace";

// What the tree commands need from the application.
struct TreeCommandContext {
  // The application database holding `project_spaces` and the task queue.
  std::filesystem::path app_database;
  // Cached videos whose file is gone get a placeholder when their link passes; empty: none does.
  VideoLinkCheck is_video_link;
  // Called by the listing after the workspace lookup, with its id and folder (starts its directory
  // watcher); empty: nothing is called.
  std::function<void(std::int32_t workspace_id, const std::string& root)> start_watcher;
};

// One change of the tree, as the `workspace-tree-changed` event reports it.
struct TreeChange {
  std::string change_type;  // "upsert" or "remove"
  std::string relative_path;
  std::optional<WorkspaceTreeNode> node;
};

// A changed tree and what changed.
struct TreeOperationResult {
  WorkspaceTreeSnapshot snapshot;
  std::vector<TreeChange> changes;
};

// The folder of workspace `workspace_id` as stored. Errors: the workspace lookup's text.
base::Result<std::string> resolve_workspace_root(const std::filesystem::path& app_database, std::int32_t workspace_id);

// The tree of `root` on disk with placeholders for cached videos that are not on disk. Errors: the
// video cache's `space.io` text, or the file tree's text.
base::Result<WorkspaceTreeSnapshot> load_workspace_tree(const std::filesystem::path& root,
                                                        const VideoLinkCheck& is_video_link);

// The tree of the workspace. Errors: the lookup's text unchanged, others mapped.
base::Result<WorkspaceTreeSnapshot> list_workspace_tree(const TreeCommandContext& context, std::int32_t workspace_id);

// The tree filtered by `query`. Errors: the lookup's and the listing's texts unchanged.
base::Result<WorkspaceTreeSearchResult> search_workspace_tree(const TreeCommandContext& context,
                                                              std::int32_t workspace_id, std::string_view query);

// Creates the folder `name` in `parent_relative_path` (empty: the root). Any failure to create is
// logged and answered with the localised `rust.workspace.createFolderFailed` text.
base::Result<TreeOperationResult> create_workspace_directory(const TreeCommandContext& context,
                                                             std::int32_t workspace_id,
                                                             std::string_view parent_relative_path,
                                                             std::string_view name);

// Renames the entry `relative_path` to `next_name` in its folder, with its records. Errors:
// `rust.workspace.entryBusyMove` while a live task refers to the entry or below, others mapped.
base::Result<TreeOperationResult> rename_workspace_tree_entry(const TreeCommandContext& context,
                                                              std::int32_t workspace_id, std::string_view relative_path,
                                                              std::string_view next_name);

// Moves the entry into `target_directory` (empty: the root), optionally under `target_name`, with
// its records. Errors as for the rename.
base::Result<TreeOperationResult> move_workspace_tree_entry(const TreeCommandContext& context,
                                                            std::int32_t workspace_id,
                                                            std::string_view source_relative_path,
                                                            std::string_view target_directory,
                                                            std::optional<std::string_view> target_name);

// Deletes the entry for good with every record and derived file of the media at or below it.
// Errors: `rust.workspace.entryBusy` while a live task refers to it, `space.restore_conflict` when a
// failed delete cannot put the entry back, others mapped.
base::Result<TreeOperationResult> delete_workspace_tree_entry(const TreeCommandContext& context,
                                                              std::int32_t workspace_id,
                                                              std::string_view relative_path);

}  // namespace veltra::core
