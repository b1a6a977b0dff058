// Start-up maintenance of the workspaces' video cache lists: rows of `video_cache` whose video file
// is no longer in the workspace are removed. Only rows are removed; no file is ever deleted.
//
// Workspaces are handled one after the other, one statement at a time; a workspace whose folder or
// database is missing is skipped silently (no database is created for it), and a database error
// ends the work on that workspace only. A row whose relative path is unsafe (absolute, or climbing
// out with "..") is never removed here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// Prunes one workspace. Returns the number of rows removed (0 for a skipped workspace). Error: the
// localised `space.io` text after the database error was logged.
base::Result<std::uint64_t> prune_workspace_video_cache(const std::filesystem::path& root);

// Prunes every workspace root in order, logging a line per workspace that lost rows and a warning
// per workspace that failed. Never fails.
void prune_video_cache_at_startup(const std::vector<std::filesystem::path>& roots);

}  // namespace veltra::core
