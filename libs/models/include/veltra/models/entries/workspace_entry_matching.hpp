// Which stored records belong to an entry of a workspace's file tree (a file or a folder), and how a
// failing clean-up statement of an entry's removal is reported.
//
// Records name media files in two forms: relative to the workspace root, or absolute; and with either
// path separator. A stored path belongs to an entry when, with every "\" turned into "/", it equals
// the entry's relative path or the entry's absolute form (the workspace root joined with the relative
// path, "\" turned into "/"), or starts with one of them followed by "/". So a folder takes everything
// below it and nothing that merely shares its name as a prefix ("clips" never takes "clips2/a.mp4").
//
// Invariants:
//   - Comparisons are exact and case-sensitive on the text; the entry's relative path is used as given
//     (a relative path written with "\" only matches through the absolute form).
//   - The matching functions read nothing but their arguments and cannot fail.
//
// Workload: called by the removal of one entry over every media, task and source-video row of one
// workspace (thousands of rows), each a few string comparisons.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::models {

// The log target of workspace entry clean-up failures.
inline constexpr std::string_view workspace_entries_log_target = "veltra::models::workspace_entries";

// One `media_files` row as the removal reads it ("SELECT id, file_path, proxy_video_path FROM media_files").
struct MediaPathRow {
  std::int64_t id = 0;
  std::string file_path;
  std::optional<std::string> proxy_video_path;
  bool operator==(const MediaPathRow&) const = default;
};

// True when `stored_path` names the entry `relative_path` of the workspace at `workspace_root`, or
// something below it (see the header for the rule).
bool workspace_entry_path_matches(std::string_view stored_path, std::string_view relative_path,
                                  std::string_view workspace_root);

// The ids of the rows whose `file_path` belongs to the entry, in row order.
std::vector<std::int64_t> matching_media_ids(std::span<const MediaPathRow> rows, std::string_view relative_path,
                                             std::string_view workspace_root);

// In row order, the proxy video path of every row whose id is in `media_ids` and that has one.
std::vector<std::string> matching_media_proxy_paths(std::span<const MediaPathRow> rows,
                                                    std::span<const std::int64_t> media_ids);

// True for the task statuses that keep an entry from being removed, moved or renamed: "queued",
// "processing", "running" and "pending".
bool is_live_task_status(std::string_view status);

// The path a task's JSON column (parameters or result) names: the first of its members "relativePath",
// "filePath" and "mediaFilePath" when the text is a JSON object and that member is a string; none for
// NULL, invalid JSON, a non-object or a first member that is not a string.
std::optional<std::string> task_json_path(const std::optional<std::string>& text);

// Logs "Workspace entry cleanup failed: " with the error's text at error level under
// `workspace_entries_log_target`, and returns the localised `space.io` text for the user.
std::string log_workspace_entry_cleanup_failure(base::Error error);

}  // namespace veltra::models
