// Bringing files and folders that the user picked into a workspace. Files that already lie inside the
// workspace are taken where they are; everything else is copied (never moved) into the workspace's
// import folder "导入", keeping the structure of picked folders.
//
// Invariants:
//   - The whole import is planned first; any planning error or conflict (a target that exists, or two
//     sources that map to one target) refuses the import before a byte is copied.
//   - Every target is created exclusively: a file that someone else creates between the plan and the
//     copy fails the import instead of being overwritten. Existing files are never changed.
//   - A failed import removes the copies it made in that call (and the folders it created for them
//     when they are left empty), so that retrying the same import does not meet its own leftovers.
//   - Sources are canonicalised before the scope checks: a picked path that names a place inside the
//     workspace but resolves outside it (a symbolic link), a source inside the workspace's hidden
//     directory, and any link inside a picked folder are refused as outside the allowed scope.
//   - Errors are the localised `rust.cli.<code>` messages with a `detail`: `failed` (the system's
//     text), `workspace`, `outside`, `arguments`, `conflict`.
//
// Workload: a handful of picked paths, up to thousands of files, files of many gigabytes. Runs on the
// caller's thread and blocks on file I/O (callers run it on the blocking pool); takes no lock, opens
// no database and sends no event.
#pragma once

#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"

namespace veltra::core {

// The import folder at the workspace root ("import" in Chinese).
inline constexpr std::string_view kImportFolderName = "导入";

// Imports `picked` (files and folders, inside or outside the workspace) into the workspace at
// `workspace_root`. Returns one record per file in plan order (picked order, folders in listing
// order). Creates the import folder when missing, also when the import then fails or imports nothing.
base::Result<std::vector<ImportedFile>> import_workspace_files(const std::filesystem::path& workspace_root,
                                                               std::span<const std::filesystem::path> picked);

// Copies the bytes of the regular file `source` into `target`, which must not exist yet, and flushes
// them to the disk. On failure the partial target is removed. Fails with the system's text.
base::Result<void> copy_into_new_file(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace veltra::core
