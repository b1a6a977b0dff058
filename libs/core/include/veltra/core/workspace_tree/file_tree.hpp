// The workspace folder as the explorer shows it: a tree of folders and media files, its search, and
// the file-system side of the entry operations (move, rename, create folder).
//
// Invariants:
//   - Every operation starts from the canonical workspace root (`resolve_tree_root`), and every path
//     it touches is checked to lie inside that root, component by component (never as text).
//   - A tree holds only folders and files with a supported media extension. Entries named ".git",
//     ".DS_Store", ".veltra" or ".miravo" never appear. A symbolic link is never a folder and is never
//     descended into.
//   - Sibling lists are in tree order: folders first by name, then files newest first by creation
//     time, then by name (see `tree_node_less`).
//   - Nothing here opens a database, takes a lock or sends an event: the tree commands add those.
//     A failure anywhere returns one English error text and nothing partial.
//
// Workload: a listing walks the whole workspace recursively (tens of thousands of files), one
// `statx` per entry relative to its open directory; no cache.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"

namespace veltra::core {

// The log target of the file tree.
inline constexpr std::string_view file_tree_log_target = "veltra::core::file_tree";

// True for the names the tree never lists: ".git", ".veltra", ".miravo" and ".DS_Store" (byte for byte).
bool is_hidden_tree_entry_name(std::string_view name);

// True when the lower-cased extension of `path` is a supported video or audio extension.
bool is_supported_media_path(const std::filesystem::path& path);

// The trimmed name. Fails with "Workspace entry name cannot be empty", "Workspace entry name is
// invalid" ("." or "..") or "Workspace entry name cannot contain path separators".
base::Result<std::string> validate_entry_name(std::string_view name);

// The relative path trimmed of white space, then of leading and trailing "/". Fails with "Workspace
// relative path cannot be empty" or "Workspace relative path contains invalid segments".
base::Result<std::string> validate_workspace_relative_path(std::string_view relative_path);

// The canonical form of the workspace folder. Fails with "Failed to resolve workspace directory
// <path>: <reason>", "Failed to stat workspace directory <root>: <reason>" or "Workspace path must
// point to a directory: <root>".
base::Result<std::filesystem::path> resolve_tree_root(const std::filesystem::path& workspace);

// Succeeds when `path` equals `root` or lies under it; else "Workspace path escapes the workspace
// root: <path>".
base::Result<void> ensure_inside_workspace(const std::filesystem::path& root, const std::filesystem::path& path);

// The path of the existing entry `relative_path` below the canonical `root`: its folder canonical and
// inside the root, its own name as given, so a symbolic link names the link, not its target; never
// the root. Fails with "Failed to resolve workspace entry <path>: <reason>" when the folder cannot be
// resolved or nothing is there, or "Workspace path escapes the workspace root: <folder>".
base::Result<std::filesystem::path> resolve_existing_entry(const std::filesystem::path& root,
                                                           std::string_view relative_path);

// The canonical path of an existing folder below `root`, or `root` itself for an empty (after
// trimming) relative path.
base::Result<std::filesystem::path> resolve_target_directory(const std::filesystem::path& root,
                                                             std::string_view relative_path);

// Succeeds when `destination` (inside `root`, not the root) is free or names `source` itself.
// `relative_path` is the moved entry's path as passed in, for the error text.
base::Result<void> check_move_target(const std::filesystem::path& root, std::string_view relative_path,
                                     const std::filesystem::path& source, const std::filesystem::path& destination);

// True when `a` comes before `b` in tree order.
bool tree_node_less(const WorkspaceTreeNode& a, const WorkspaceTreeNode& b);

// The tree of the workspace folder on disk.
base::Result<WorkspaceTreeSnapshot> workspace_tree_snapshot(const std::filesystem::path& workspace);

// The node of one changed path (with its visible subtree), or none when the path's last component is
// a hidden name or the node is not visible. For the directory watcher.
base::Result<std::optional<WorkspaceTreeNode>> tree_node_for_path(const std::filesystem::path& workspace,
                                                                  const std::filesystem::path& changed);

// The snapshot reduced to the nodes that match the trimmed, lower-cased query (by name or relative
// path) and their ancestors. Fails with "out of range integral type conversion attempted" for more
// than 2147483647 matches.
base::Result<WorkspaceTreeSearchResult> search_tree_snapshot(WorkspaceTreeSnapshot snapshot, std::string_view query);

// Where an entry went: canonical paths on disk and the matching workspace-relative paths ("/"
// separators), both taken from the paths the rename used.
struct TreeEntryMove {
  std::filesystem::path source;
  std::filesystem::path destination;
  std::string old_relative_path;
  std::string new_relative_path;
  bool is_rename = false;
};

// The checked move of the entry `relative_path` into the folder `target_directory` (empty: the root),
// under `target_name` when given (validated), else under its own name; the disk is not touched.
// Refuses a source, target or destination in the workspace's hidden data folders.
base::Result<TreeEntryMove> plan_tree_entry_move(const std::filesystem::path& workspace,
                                                 std::string_view relative_path, std::string_view target_directory,
                                                 std::optional<std::string_view> target_name);

// The checked rename of the entry `relative_path` to `next_name` (validated) in its folder; the disk
// is not touched.
base::Result<TreeEntryMove> plan_tree_entry_rename(const std::filesystem::path& workspace,
                                                   std::string_view relative_path, std::string_view next_name);

// Renames the planned source onto its destination (same volume, contents not copied). Fails with
// "Failed to move workspace entry <source> to <destination>: <reason>" ("rename" for a rename).
base::Result<void> carry_out_tree_entry_move(const TreeEntryMove& move);

// `plan_tree_entry_move`, then `carry_out_tree_entry_move`. Nothing moves on failure.
base::Result<TreeEntryMove> move_tree_entry_on_disk(const std::filesystem::path& workspace,
                                                    std::string_view relative_path,
                                                    std::string_view target_directory,
                                                    std::optional<std::string_view> target_name);

// `plan_tree_entry_rename`, then `carry_out_tree_entry_move`. Nothing moves on failure.
base::Result<TreeEntryMove> rename_tree_entry_on_disk(const std::filesystem::path& workspace,
                                                      std::string_view relative_path, std::string_view next_name);

// `move_tree_entry_on_disk`, then the new tree.
base::Result<WorkspaceTreeSnapshot> move_tree_entry(const std::filesystem::path& workspace,
                                                    std::string_view relative_path,
                                                    std::string_view target_directory,
                                                    std::optional<std::string_view> target_name);

// `rename_tree_entry_on_disk`, then the new tree.
base::Result<WorkspaceTreeSnapshot> rename_tree_entry(const std::filesystem::path& workspace,
                                                      std::string_view relative_path, std::string_view next_name);

// Creates the one folder `name` in the existing folder `parent_relative_path` (empty: the root).
// Fails with the path texts above, the localised `rust.workspace.invalidFolderName` text for a name
// that starts with "." or ends with ".", or holds ":", a control character or one of `<>"|?*`, and
// the localised `rust.workspace.createFolderFailed` text when the folder cannot be made (it exists).
base::Result<void> create_tree_directory(const std::filesystem::path& workspace,
                                         std::string_view parent_relative_path, std::string_view name);

// The times of a video-cache row, in milliseconds since the Unix epoch.
struct CachedEntryTimes {
  std::int64_t downloaded_at = 0;
  std::optional<std::int64_t> opened_at;
};

// Adds the nodes of one cached path (its components in order) below the parent `parent_relative_path`
// of `nodes`: existing nodes are found by relative path, missing ones made (folders for all but the
// last component), and each visited list re-sorted in tree order. A file met on the way ends it.
void insert_cached_entry_path(std::vector<WorkspaceTreeNode>& nodes, std::span<const std::string> components,
                              std::string_view parent_relative_path, const std::filesystem::path& root,
                              const CachedEntryTimes& times);

}  // namespace veltra::core
