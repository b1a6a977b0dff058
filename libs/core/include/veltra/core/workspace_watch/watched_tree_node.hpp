// The tree node that a `workspace-tree-changed` upsert carries for one changed path: the entry as the
// file tree shows it (a folder with its visible subtree), or nothing when the path is hidden or not
// shown in the tree. The directory watcher takes its node builder as a parameter; this is the builder
// it uses unless the caller hands it the file tree's own.
//
// Invariants: reads the file system only; symbolic links are never folders and never descended into.
// Shown entries: files with a video or audio extension, folders holding a shown entry, and empty
// folders. Hidden names (".git", ".veltra", ".miravo", ".DS_Store") are tested on the last component.
#pragma once

#include <filesystem>
#include <optional>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"

namespace veltra::core {

// The node of `path` below the canonical `root`, or nothing (hidden, not shown). Errors: "Failed to
// resolve workspace entry <path>: <reason>" (missing), "Workspace path escapes the workspace root:
// <path>", "Failed to read metadata for workspace entry <path>: <reason>".
base::Result<std::optional<WorkspaceTreeNode>> watched_tree_node(const std::filesystem::path& root,
                                                                 const std::filesystem::path& path);

}  // namespace veltra::core
