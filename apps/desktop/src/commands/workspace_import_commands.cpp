// `import_workspace_files`: one registry lookup, a lexical check of each path, then the import.
#include "commands/workspace_import_commands.hpp"

#include <filesystem>

#include "commands/file_system_scope.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/core/workspace_import/workspace_import.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::desktop::commands {

namespace fs = std::filesystem;

base::Result<std::vector<core::ImportedFile>> import_workspace_files(const bindings::AppContext& context,
                                                                     std::int32_t workspace_id,
                                                                     const std::vector<std::string>& paths) {
  auto workspace = models::get_workspace_by_id(base::app_database_path(), workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  const fs::path folder(workspace->local_path);

  // Paths inside the workspace need no pick; any other must have been picked by the user. The import
  // itself refuses what resolves outside once links are followed.
  const auto scope = context.states->get<FileSystemScope>();
  std::vector<fs::path> picked;
  picked.reserve(paths.size());
  for (const std::string& path : paths) {
    if (!lies_within_lexically(folder, path) && (!scope || !scope->is_allowed(path))) {
      return base::fail("Import path " + path + " was not selected by the user");
    }
    picked.emplace_back(path);
  }
  return core::import_workspace_files(folder, picked);
}

}  // namespace veltra::desktop::commands
