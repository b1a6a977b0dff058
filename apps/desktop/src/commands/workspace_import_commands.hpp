// The command `import_workspace_files`: brings files and folders that the user picked into a
// workspace (core::import_workspace_files) after checking that every path outside the workspace was
// picked by the user. It emits no event: the directory watcher sees the new files like any other
// change, and their indexing starts from there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bindings/app_context.hpp"
#include "veltra/base/errors/result.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"

namespace veltra::desktop::commands {

// The imported files in the order the import reports them. Errors: the text of the workspace lookup;
// "Import path <path> was not selected by the user" for the first path outside the workspace that the
// file-system access scope does not allow (nothing is imported then); the import's own texts.
// Blocks on file I/O for as long as the copies take.
base::Result<std::vector<core::ImportedFile>> import_workspace_files(const bindings::AppContext& context,
                                                                     std::int32_t workspace_id,
                                                                     const std::vector<std::string>& paths);

}  // namespace veltra::desktop::commands
