// The workspace tree commands of the explorer (list, search, create a folder, move, rename, delete):
// each looks the workspace up in the application database and runs the core tree command. Listing
// starts the workspace's directory watcher, which then reports changes to every window as
// `workspace-tree-changed`; a change made while no watcher runs is reported by the command itself
// ("upsert" with the entry's node, or "remove").
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "bindings/app_context.hpp"
#include "veltra/base/errors/result.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"

namespace veltra::desktop::commands {

// The workspace's tree, with its directory watcher started (a watcher that cannot start is logged and
// the listing goes on). Errors: the lookup's text, or the mapped listing failure.
base::Result<core::WorkspaceTreeSnapshot> list_workspace_tree(bindings::AppContext& context, std::int32_t workspace_id);

// The tree filtered by `query`.
base::Result<core::WorkspaceTreeSearchResult> search_workspace_tree(bindings::AppContext& context,
                                                                    std::int32_t workspace_id, const std::string& query);

// The tree after creating the folder `name` in `parent_relative_path` (empty: the root).
base::Result<core::WorkspaceTreeSnapshot> create_workspace_directory(bindings::AppContext& context,
                                                                     std::int32_t workspace_id,
                                                                     const std::string& parent_relative_path,
                                                                     const std::string& name);

// The tree after renaming the entry `relative_path` to `next_name`.
base::Result<core::WorkspaceTreeSnapshot> rename_workspace_tree_entry(bindings::AppContext& context,
                                                                      std::int32_t workspace_id,
                                                                      const std::string& relative_path,
                                                                      const std::string& next_name);

// The tree after moving the entry into `target_directory_relative_path`, optionally renamed.
base::Result<core::WorkspaceTreeSnapshot> move_workspace_tree_entry(
    bindings::AppContext& context, std::int32_t workspace_id, const std::string& source_relative_path,
    const std::string& target_directory_relative_path, const std::optional<std::string>& target_name);

// The tree after deleting the entry `relative_path` with its records.
base::Result<core::WorkspaceTreeSnapshot> delete_workspace_tree_entry(bindings::AppContext& context,
                                                                      std::int32_t workspace_id,
                                                                      const std::string& relative_path);

}  // namespace veltra::desktop::commands
