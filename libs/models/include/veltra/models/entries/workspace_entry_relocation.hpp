// Moving the records of a workspace tree entry (a file or a folder) with the entry when it is moved
// or renamed on disk, so that no record keeps naming a path that no longer exists.
//
// Records name an entry's files in several places and forms (see workspace_entry_matching.hpp for
// the matching rule): `media_files.file_path` (relative or absolute), the `relative_path` metadata of
// media files, the `$.relativePath` of `source_videos` metadata and `video_cache.relative_path`. Every
// stored path at or below the old path is rewritten to the same place below the new path, keeping its
// form: a relative path stays relative, an absolute one stays absolute under the same root text.
// `media_files.file_name` follows the entry's new name for the entry itself.
//
// Invariants:
//   - All or nothing: every row changes in one transaction on the workspace database; a failure
//     (a unique path already taken by a stale row, a busy database) leaves every row as it was.
//   - Rewritten paths use "/" separators; paths outside the entry are not touched, nor is a path
//     that merely shares the entry's name as a text prefix ("clips" never takes "clips2/a.mp4").
//   - A table that does not exist in the file (`video_cache` before the cache was opened) is skipped.
//   - Every value is a bound parameter; the SQL text is fixed.
//
// Workload: one call per move or rename from the file tree, under the caller's workspace lock. The
// path-holding tables are read whole and matched in memory; each changed row is one keyed UPDATE.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// What moved: workspace-relative paths ("/" separators) before and after, and the root texts under
// which absolute stored paths are recognised (the stored workspace folder and its canonical form).
struct WorkspaceEntryRelocation {
  std::vector<std::string> workspace_roots;
  std::string old_relative_path;
  std::string new_relative_path;
};

// How many rows of each kind changed.
struct RelocatedRecordCounts {
  std::int64_t media_files = 0;
  std::int64_t media_metadata = 0;
  std::int64_t source_videos = 0;
  std::int64_t video_cache = 0;
  bool operator==(const RelocatedRecordCounts&) const = default;
};

// The stored path rewritten for the relocation, or none when it does not name the entry or below.
std::optional<std::string> relocated_entry_path(std::string_view stored_path, const WorkspaceEntryRelocation& relocation);

// Rewrites the records of the entry on `connection` (the workspace database, no transaction open).
// Errors: SQLite's text of the first failing statement; nothing is changed then.
base::Result<RelocatedRecordCounts> relocate_workspace_entry_records(base::Connection& connection,
                                                                     const WorkspaceEntryRelocation& relocation);

// True when a task of workspace `workspace_id` on `app` (the application database) in a live status
// (`is_live_task_status`) refers to the entry `relative_path` or something below it: by the id of a
// media row of `workspace` at or below it, or by the path its parameters or result name. Such a task
// would go on with, or write results for, a path that no longer exists. Errors: SQLite's text.
base::Result<bool> workspace_entry_has_live_task(base::Connection& workspace, base::Connection& app,
                                                 std::int64_t workspace_id, std::string_view relative_path,
                                                 std::string_view workspace_root);

// Rewrites the correction reviews and accepted corrections of workspace `workspace_id` on `app` (the
// application database), inside the caller's transaction, and returns how many rows changed.
// Errors: SQLite's text of the first failing statement.
base::Result<std::int64_t> relocate_workspace_entry_app_records(base::Connection& app, std::int64_t workspace_id,
                                                                const WorkspaceEntryRelocation& relocation);

}  // namespace veltra::models
