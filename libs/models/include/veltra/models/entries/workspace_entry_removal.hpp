// Removal of a workspace tree entry (a file or a folder) with every record derived from the media at
// or below it: media rows and what cascades from them, source videos and link-submission items,
// rollback snapshots, video-cache rows, and the rows of the attached vector database (keyframes,
// faces, shots, search documents and their vectors). Task rows that refer to the media are deleted
// from the task queue, or the removal is refused while one of them is still live.
//
// Invariants:
//   - All or nothing: the workspace records (workspace database and, when attached, the vector
//     database under the schema name `entry_vectors`) change in one transaction, and the task rows in
//     one transaction on the application database, which holds the task queue. Both are taken with
//     BEGIN IMMEDIATE before the task queue is read, so no task can start on the entry's media between
//     the check and the commit. The workspace transaction commits first: when it fails, the task rows
//     are rolled back with it and nothing is lost. When the task commit fails afterwards, the removal
//     stands and a warning is logged; the finished task rows that stay behind name media that is gone.
//   - The entry is named by one canonical relative text (`canonical_workspace_entry_path`): its folder
//     resolved, its own name as given. The move and every record match use that text, so "a//b",
//     "a/./b", "a/" or a path through a link inside the workspace match the same records as "a/b".
//   - A task in status "queued", "processing", "running" or "pending" that refers to the entry's media
//     refuses the removal with `rust.workspace.entryBusy`; then nothing changes and nothing moves.
//   - Tasks are read only from the entry's own workspace (`project_space_id`): media ids of different
//     workspaces overlap in the application database.
//   - The entry's relative path passes `resolve_workspace_relative_path` before anything is read, and
//     the entry that is moved is the one its canonical text names inside the workspace root.
//   - Derived files (proxy videos, derived audio, thumbnails) are only collected, never deleted here.
//   - SQL text is built only from the fixed table and column names of this module; every outside
//     value is a bound parameter.
//
// Workload: one call per deletion from the file tree, under the caller's workspace lock. The media,
// task and source-video tables are read whole and matched in memory (stored paths come in several
// forms); every other statement is keyed by a media id, a source-video id or the relative path.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// The schema name under which the caller attaches the workspace's vector database.
inline constexpr std::string_view entry_vectors_schema = "entry_vectors";

// What to remove and where.
struct WorkspaceEntryRemoval {
  // The workspace's id in the application database; selects its task rows.
  std::int64_t workspace_id = 0;
  // The workspace folder as stored in its workspace record.
  std::string workspace_root;
  // The entry below the root as the file tree gives it (components joined with "/").
  std::string relative_path;
  // True when the workspace's vec.sqlite is attached as `entry_vectors` on the connection.
  bool vectors_attached = false;
  // True when the entry is present on disk; only then is it moved.
  bool entry_exists = false;
  // Where the entry is moved: a path that does not exist yet (its parent may be missing).
  std::filesystem::path staging_path;
  // The application database holding `task_executions` (`base::app_database_path()` in the program).
  std::filesystem::path app_database;
};

// Removes the records of the entry and moves the entry to the staging path; `connection` is the
// workspace database with no transaction open. Returns the derived files to delete (absolute or
// relative to the root, as stored): proxy videos first, then per media its derived audio, keyframe
// thumbnails and face thumbnails; duplicates kept. Errors: the localised `space.invalid_path` text or
// the system's text for a relative path that fails the workspace check; `rust.workspace.entryBusy`;
// the system's text when the staging folder cannot be made or the rename fails; `space.io` for any
// database failure, after logging it with `log_workspace_entry_cleanup_failure`. After a failure that
// follows the move, the entry stays at the staging path: moving it back is the caller's.
base::Result<std::vector<std::string>> delete_workspace_entry_records(base::Connection& connection,
                                                                      const WorkspaceEntryRemoval& removal);

}  // namespace veltra::models
