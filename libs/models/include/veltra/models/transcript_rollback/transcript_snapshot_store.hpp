// Rollback snapshots of a media file's transcript (`transcript_task_snapshots` in the workspace
// database). Before a transcription task runs, the task executor captures everything the task may
// overwrite: the transcript row, its lines, what hangs on the lines (translations, deleted and
// highlighted ranges, AI sentence highlights, deleted gaps, timeline region times, the segment
// references of note evidence and terms), and in the vector database the transcript's search
// documents with their full-text rows and the lines' subtitle vectors. When the task does not succeed
// the snapshot is written back and deleted.
//
// Invariants:
//   - One snapshot per task id; a new capture of the same task replaces the old one.
//   - Column values are kept by storage class (integers as integers, reals exactly, text as text);
//     vectors are kept as the raw bytes of the stored blob (hex in the document), so a restore gives
//     back identical rows and vectors. A BLOB in a captured row is refused rather than dropped.
//   - A restore reads the snapshot, decides whether it is stale and writes the workspace part in one
//     immediate transaction, so an edit committed by another connection is either seen by the check
//     or made after the restore; the vector part follows in another transaction. The snapshot row is
//     deleted only after both committed, so a failed restore can be run again.
//     The workspace commit also notes in the snapshot which lines it removed, so that a second run
//     still removes their vectors when the first one's vector part failed.
//   - A document that cannot be applied as a whole (a list missing, a vector without its row id, a
//     row that is not an object) is refused before any table changes.
//   - Transcripts of the same media file that appeared after the capture (ids above the highest id
//     of `transcripts` at capture) are removed by a restore, with everything that cascades from them.
//   - Newer work is never overwritten: when the caller knows when the task ended and the captured
//     transcript was changed after that, the snapshot is stale; it is dropped without touching either
//     database and the restore reports `superseded`. The same holds when the captured transcript's
//     media file was deleted since the capture.
//   - Saved rows that hang on note content (AI sentence highlights on a chapter, evidence on a
//     point, terms on a note) are not written back when that content is gone, nor a term whose place
//     in its note another term now holds; note content changed after the capture never makes a
//     restore fail.
//   - Databases are opened by file path and never created; neither schema script is run here.
//   - Every error is the localised `rust.cli.rollback` text with the cause as `{{detail}}`; nothing
//     is logged.
//
// Workload: once before and at most once after each transcription task; a transcript has up to a few
// thousand lines with 256-float vectors. Capture and restore each run one transaction per database
// file on a connection of their own, with the connection's cached statements.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/tasks/task_execution_row.hpp"

namespace veltra::models {

// Workspace-database tables of a snapshot, in the order a restore writes them back; each is selected
// by the one condition of its entry, bound to the transcript id.
struct SnapshotContentTable {
  std::string_view table;
  std::string_view condition;
  bool deleted_before_restore = false;
};
inline constexpr SnapshotContentTable kSnapshotContentTables[] = {
    {"transcripts", "id=?", false},
    {"transcript_segments", "transcript_id=?", true},
    {"subtitle_translations", "source_transcript_id=?", true},
    {"transcript_deleted_text_ranges", "transcript_id=?", true},
    {"transcript_deleted_gaps", "transcript_id=?", true},
    {"transcript_highlighted_text_ranges", "transcript_id=?", true},
    {"transcript_timeline_region_times", "transcript_id=?", true},
    {"ai_sentence_highlights", "transcript_id=?", true},
    {"video_note_evidence", "transcript_segment_id IN (SELECT id FROM transcript_segments WHERE transcript_id=?)",
     false},
    {"video_note_terms", "transcript_segment_id IN (SELECT id FROM transcript_segments WHERE transcript_id=?)",
     false},
};

// What a snapshot operation needs to know about a task.
struct TranscriptRollbackContext {
  std::filesystem::path workspace_db_path;
  std::filesystem::path vector_db_path;
  std::int64_t task_id = 0;
  std::string media_file_path;  // used by the capture only
};

// The workspace and media file a transcription task works on.
struct TaskMediaFile {
  std::int32_t workspace_id = 0;
  std::optional<std::string> media_file_path;
  bool operator==(const TaskMediaFile&) const = default;
};

struct TranscriptRestoreOptions {
  // When the task's run ended (Unix seconds), if known. A captured transcript whose `updated_at` is
  // later than this was changed by newer work, and the snapshot is dropped unapplied. Without it every
  // change since the capture counts as the task's own and is undone.
  std::optional<std::int64_t> task_ended_at;
};

enum class TranscriptRestoreOutcome {
  nothing,     // no workspace database or no snapshot of the task
  restored,    // written back into both databases and deleted
  superseded,  // newer work changed the transcript after the task ended, or its media file is gone:
               // deleted, nothing written
};

// The localised `rust.cli.rollback` text with `detail` as `{{detail}}`. Never fails.
std::string rollback_error_message(std::string_view detail);

// For a `local_transcription` or `remote_transcription` row whose `project_space_id` fits a signed
// 32-bit integer: the workspace id and the string member `mediaFilePath` of `parameters_json` (NULL
// reads as "{}"), if any. Any other row gives none. Errors: the rollback message with the JSON
// reader's text when the parameters are not JSON.
base::Result<std::optional<TaskMediaFile>> task_media_file_path(const TaskExecution& task);

// The task's rollback context, or none when the task has no media file path. The workspace is looked
// up in `app_database`; that lookup's error text is returned unchanged.
base::Result<std::optional<TranscriptRollbackContext>> rollback_context_for_task(
    const TaskExecution& task, const std::filesystem::path& app_database);

// One connection on an existing database file (never created), foreign keys enforced. Errors: the
// rollback message with SQLite's text.
base::Result<base::Connection> open_transcript_rollback_database(const std::filesystem::path& database);

// Creates `transcript_task_snapshots` when missing. Errors: the rollback message.
base::Result<void> ensure_transcript_snapshot_table(base::Connection& connection);

// The rows of `table` matching `condition` (one `?`, bound to `id`), each an object of column name to
// value by storage class; a missing table gives no rows. Errors: the rollback message with SQLite's
// text, or naming a column that holds a BLOB.
base::Result<std::vector<base::JsonValue>> load_snapshot_row_ids(base::Connection& connection,
                                                                  std::string_view table,
                                                                  std::string_view condition, std::int64_t id);

// Writes one row object into `table` by `id` (insert, or update every other member of the existing
// row). Errors: the rollback message with "snapshot" (not an object), "snapshot value" (an array or
// object member) or SQLite's text.
base::Result<void> upsert_snapshot_row(base::Connection& connection, std::string_view table,
                                       const base::JsonValue& row);

// Captures the newest `transcription` transcript of the media file at `media_file_path` as the
// snapshot of `task_id`, reading the vector database too when its file exists. Returns true when a
// snapshot was written, false when the file has no such transcript. Errors: the rollback message
// (the vector extension's own text when it cannot be registered).
base::Result<bool> capture_transcript_snapshot(const std::filesystem::path& workspace_db,
                                               const std::filesystem::path& vector_db, std::int64_t task_id,
                                               std::string_view media_file_path);

// Writes the snapshot of `task_id` back and deletes it (see the header for the rules). A missing
// workspace database or snapshot is `nothing`; a stale snapshot (newer work, or its media file
// deleted) is deleted unapplied and gives `superseded`. Errors: the rollback message (the vector extension's
// own text when it cannot be registered); the snapshot then stays.
base::Result<TranscriptRestoreOutcome> restore_transcript_snapshot(const std::filesystem::path& workspace_db,
                                                                   const std::filesystem::path& vector_db,
                                                                   std::int64_t task_id,
                                                                   const TranscriptRestoreOptions& options = {});

// `restore_transcript_snapshot` on a context.
base::Result<TranscriptRestoreOutcome> apply_transcript_snapshot(const TranscriptRollbackContext& context,
                                                                 const TranscriptRestoreOptions& options = {});

// The restore for a task row: resolves its context in `app_database` (no context: `nothing`). A row
// whose run has ended (`failed`, `aborted` or `paused`) bounds the task's own changes by its
// `updated_at`, so newer work is kept.
base::Result<TranscriptRestoreOutcome> restore_transcript_snapshot(const TaskExecution& task,
                                                                   const std::filesystem::path& app_database);

// The same on the application database of this process (`app_database_path`).
base::Result<TranscriptRestoreOutcome> restore_transcript_snapshot(const TaskExecution& task);

// Deletes the snapshot of `task_id` on its own connection to `workspace_db`, or on the caller's
// connection; a missing row is success. Errors: the rollback message.
base::Result<void> delete_transcript_snapshot(const std::filesystem::path& workspace_db, std::int64_t task_id);
base::Result<void> delete_transcript_snapshot(base::Connection& connection, std::int64_t task_id);

}  // namespace veltra::models
