// Derived content state of a workspace: per media file and kind of derived content (transcription,
// correction, summary, translation into one language), the fingerprint of the transcript from which
// that content was last produced. The executor computes a task's record before its handler runs and
// writes it after a success; media processing reads it back by relative path and kind to tell
// whether derived content still matches the transcript.
//
// Invariants:
//   - Table `derived_content_state` of the workspace database, created on demand with
//     kDerivedContentStateTableSql; one row per (relative path, kind), a later write replaces only the
//     fingerprint.
//   - Relative paths are the media path with the workspace root removed from its front, "/" between
//     names; a media path outside the workspace root is refused, never written.
//   - The fingerprint is `transcript_fingerprint` of the media file's current transcript, so equal
//     transcripts give equal fingerprints for writer and reader.
//   - Writing the state is bookkeeping: after a task has finished its work, no failure here changes
//     the task's outcome. `record_derived_content_after_success` never fails; it logs a warning and
//     says that only the bookkeeping was lost.
//   - Outside values (paths, languages, fingerprints) reach SQL only as bound parameters.
// Workload: one record before and one after each task; each opens its own connection for the call.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/tasks/task_execution_row.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"

namespace veltra::core {

inline constexpr std::string_view kDerivedContentStateTableSql =
    "CREATE TABLE IF NOT EXISTS derived_content_state(relative_path TEXT NOT NULL,kind TEXT NOT NULL,fingerprint "
    "TEXT NOT NULL,PRIMARY KEY(relative_path,kind))";

// The log target of the bookkeeping warning.
inline constexpr std::string_view kTaskQueueLogTarget = "veltra::task_queue";

// What a successful task produced, and from which transcript.
struct DerivedContentRecord {
  std::int32_t project_space_id = 0;
  std::string relative_path;  // "/" between names
  std::string kind;           // "transcribe", "correct", "summarize" or "translate:<language>"
  std::string fingerprint;    // 64 lower-case hexadecimal digits
  bool operator==(const DerivedContentRecord&) const = default;
};

// The kind of derived content a task type produces, without the translation's language:
// "transcribe", "correct", "summarize", "translate"; none for every other type.
std::optional<std::string_view> derived_content_kind(std::string_view task_type);

// The SHA-256 (lower-case hexadecimal) of the compact JSON array [transcript_id, segments], the
// segments in their front-end form.
std::string transcript_fingerprint(std::int32_t transcript_id,
                                   std::span<const models::StoredTranscriptSegment> segments);

// The segments of transcript `transcript_id` in their front-end form, as the fingerprint covers them:
// by segment index then id, with speaker names, words (none when absent, unreadable or empty) and
// deleted and highlighted ranges. Errors: "Failed to query transcript segments: <reason>", "Failed to
// query speakers: <reason>", the marks loader's texts, the range error of an id beyond 32 bits.
base::Result<std::vector<models::StoredTranscriptSegment>> load_fingerprint_segments(base::Connection& connection,
                                                                                     std::int64_t transcript_id);

// The record of `row` as things are now: none for a task type without derived content, a row
// without a project-space id in the signed 32-bit range, parameters naming no media file
// (`mediaFilePath` as given, else `relativePath` below the workspace root), or a media file without
// a transcript. Errors: the workspace lookup's text; the localised `rust.cli.outside` with the path
// for a media path outside the workspace; "Failed to resolve media file path <path>: <reason>"; the
// workspace database opener's texts; "Failed to look up media file record: <reason>"; "Failed to
// query transcript row: <reason>" and the segment loader's texts. Writes nothing.
base::Result<std::optional<DerivedContentRecord>> derived_content_record(const std::filesystem::path& app_database,
                                                                         const models::TaskExecution& row);

// The record to write after `row`'s handler succeeded, given `before`, the record computed before
// it ran: recomputed for transcriptions and for a correction whose parameters carry
// `_cliDirectApply` JSON true; none for any other correction; `before` for every other task.
// Errors: those of `derived_content_record`.
base::Result<std::optional<DerivedContentRecord>> derived_content_record_after_success(
    const std::filesystem::path& app_database, const models::TaskExecution& row,
    const std::optional<DerivedContentRecord>& before);

// Creates the table when missing and inserts `record`, or replaces the fingerprint of its (relative
// path, kind). Errors: SQLite's message.
base::Result<void> upsert_derived_content_state(base::Connection& workspace, const DerivedContentRecord& record);

// Writes `record` into the database of its workspace (looked up in `app_database`). Errors: the
// workspace lookup's and path resolution's texts, the opener's, SQLite's.
base::Result<void> write_derived_content_state(const std::filesystem::path& app_database,
                                               const DerivedContentRecord& record);

// What became of a task's derived content state after its success.
struct DerivedContentBookkeeping {
  enum class Outcome { written, nothing_to_write, failed };
  Outcome outcome = Outcome::nothing_to_write;
  std::optional<DerivedContentRecord> record;  // what was (or should have been) written
  std::string error;                           // for `failed`: the text that was logged
};

// Chooses the record (`derived_content_record_after_success`) and writes it. Never fails: a failure
// of either step is logged at warning level under kTaskQueueLogTarget as "Derived content state
// update failed: <error>" and reported as `failed`, and the task completes as it would have.
DerivedContentBookkeeping record_derived_content_after_success(const std::filesystem::path& app_database,
                                                               const models::TaskExecution& row,
                                                               const std::optional<DerivedContentRecord>& before);

}  // namespace veltra::core
