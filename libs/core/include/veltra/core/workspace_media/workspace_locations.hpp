// Where a registered workspace's files are: its canonical root and the two databases in its hidden
// directory, derived from the folder recorded in the application database.
//
// Invariants: every path handed out starts from the canonical root (absolute, links resolved), so a
// workspace folder reached through a symbolic link and the link's target name the same databases. Only
// the file system is read; nothing is created.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::core {

// The canonical form of the workspace folder `folder`. Errors: "Failed to resolve workspace directory
// <folder>: <reason>", "Failed to inspect workspace directory <canonical>: <reason>", "Workspace path
// must point to a directory: <canonical>".
base::Result<std::filesystem::path> canonical_workspace_root(std::string_view folder);

// `db.sqlite` in the hidden directory of the canonical root. Errors: those of
// `canonical_workspace_root` and of the hidden-directory checks (a symbolic link there is refused).
base::Result<std::filesystem::path> resolve_workspace_db_path(std::string_view folder);

// `vec.sqlite` beside the workspace database; errors as `resolve_workspace_db_path`.
base::Result<std::filesystem::path> resolve_workspace_vector_db_path(std::string_view folder);

// The registered workspace `workspace_id` of the application database `app_database` with the path of
// its workspace database. Errors: `models::get_workspace_by_id`'s text, then `resolve_workspace_db_path`'s.
struct WorkspaceDatabase {
  models::WorkspaceRecord workspace;
  std::filesystem::path database;
};
base::Result<WorkspaceDatabase> load_workspace_database(const std::filesystem::path& app_database,
                                                        std::int32_t workspace_id);

}  // namespace veltra::core
