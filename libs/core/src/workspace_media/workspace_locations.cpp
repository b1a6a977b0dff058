// Canonical workspace roots and the workspace database paths derived from them.
#include "veltra/core/workspace_media/workspace_locations.hpp"

#include <system_error>

#include <fmt/format.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

base::Result<fs::path> canonical_workspace_root(std::string_view folder) {
  std::error_code ec;
  fs::path root = fs::canonical(fs::path(folder), ec);
  if (ec) return base::fail(fmt::format("Failed to resolve workspace directory {}: {}", folder, ec.message()));
  const fs::file_status status = fs::status(root, ec);
  if (ec) return base::fail(fmt::format("Failed to inspect workspace directory {}: {}", root.string(), ec.message()));
  if (!fs::is_directory(status)) {
    return base::fail(fmt::format("Workspace path must point to a directory: {}", root.string()));
  }
  return root;
}

base::Result<fs::path> resolve_workspace_db_path(std::string_view folder) {
  auto root = canonical_workspace_root(folder);
  if (!root) return std::unexpected(root.error());
  return base::workspace_file_db_path(*root);
}

base::Result<fs::path> resolve_workspace_vector_db_path(std::string_view folder) {
  auto root = canonical_workspace_root(folder);
  if (!root) return std::unexpected(root.error());
  return base::workspace_vector_db_path(*root);
}

base::Result<WorkspaceDatabase> load_workspace_database(const fs::path& app_database, std::int32_t workspace_id) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  auto database = resolve_workspace_db_path(workspace->local_path);
  if (!database) return std::unexpected(database.error());
  return WorkspaceDatabase{std::move(*workspace), std::move(*database)};
}

}  // namespace veltra::core
