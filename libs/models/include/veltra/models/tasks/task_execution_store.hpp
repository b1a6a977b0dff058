// The task execution store: the table `task_executions` of the application database, where every
// long piece of work is one row that survives restarts, and the statements that own it directly:
// the table itself and its token columns, the reads that yield `TaskExecution` records, the small
// status-guarded row updates the executor shares (progress, failure, abort of a waiting task), the
// token counts of a row, and the redaction of secrets from a row's parameters before it is listed.
//
// Invariants:
//   - Every status change is one UPDATE whose WHERE clause names the statuses it may leave; a row in
//     any other status is left alone. Such a non-match is not an error: the updates report whether
//     the row changed and leave the decision to the caller.
//   - Times are signed 64-bit milliseconds since the Unix epoch, taken from the injected clock.
//   - Malformed JSON in `parameters_json` or `result_json` never makes a statement over all rows
//     fail: every JSON function over stored text runs behind a `json_valid` guard, and the token
//     backfill copies only values that are 64-bit JSON integers.
//   - `authToken`, `apiKey` and `api_key` (the user's account token for the maker's service and a
//     chat supplier's key) never leave through a listing: `redact_task_parameters_json` blanks them
//     at any depth of the parameters, including rows stored before the redaction existed.
//   - Errors are plain texts that name the operation and the task id, followed by SQLite's message.
//
// Workload: the executor and the task commands call these once per operation on a connection they
// hold (statements come from the connection's cache); the listing reads every row of the table, a
// few thousand on a long-used installation, and the opening runs the backfill once per process.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/tasks/task_execution_row.hpp"

namespace veltra::models {

// The statuses a row can hold, as stored in `status`.
inline constexpr std::string_view kTaskStatusPending = "pending";
inline constexpr std::string_view kTaskStatusRunning = "running";
inline constexpr std::string_view kTaskStatusPaused = "paused";
inline constexpr std::string_view kTaskStatusCompleted = "completed";
inline constexpr std::string_view kTaskStatusFailed = "failed";
inline constexpr std::string_view kTaskStatusAborted = "aborted";

// The store's own definition of the table, identical to the one of the main schema script, which may
// have created it first (the statement then changes nothing). It creates no index.
inline constexpr std::string_view kCreateTaskExecutionsTableSql =
    "CREATE TABLE IF NOT EXISTS task_executions ("
    "id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "project_space_id INTEGER, "
    "media_file_id INTEGER, "
    "task_type TEXT NOT NULL, "
    "status TEXT NOT NULL DEFAULT 'pending', "
    "engine_name TEXT, "
    "parameters_json TEXT, "
    "result_json TEXT, "
    "error_message TEXT, "
    "progress REAL, "
    "queued_at INTEGER, "
    "started_at INTEGER, "
    "completed_at INTEGER, "
    "created_at INTEGER NOT NULL DEFAULT (unixepoch() * 1000), "
    "updated_at INTEGER NOT NULL DEFAULT (unixepoch() * 1000), "
    "FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE SET NULL, "
    "FOREIGN KEY (media_file_id) REFERENCES media_files(id) ON DELETE SET NULL)";

// The keys whose values `redact_task_parameters_json` blanks.
inline constexpr std::string_view kTaskParameterSecretKeys[] = {"authToken", "apiKey", "api_key"};

// Milliseconds since the Unix epoch by `clock`'s wall time (sub-millisecond parts truncated). Error:
// "System clock is before Unix epoch: second time provided was later than self" for a time before
// 1970-01-01.
base::Result<std::int64_t> now_unix_ms(const base::Clock& clock = base::process_clock());

// Runs the table's CREATE statement. Error: "Failed to ensure task_executions table: " and SQLite's
// message.
base::Result<void> ensure_task_executions_table(base::Connection& connection);

// What `ensure_task_token_columns` did.
struct TaskTokenColumnsReport {
  std::vector<std::string> added_columns;  // "input_tokens" and/or "output_tokens", in that order
  std::int64_t backfilled_rows = 0;        // rows whose token columns the backfill changed
};

// Adds `input_tokens` and then `output_tokens` ("INTEGER CHECK (<name> >= 0)") where the table lacks
// them, then copies token counts out of stored results into columns that are still NULL: from rows
// whose `result_json` is valid JSON with at least one of `inputTokens` and `outputTokens` a 64-bit JSON
// integer and neither negative; only integer values are copied. Safe to repeat. Errors: SQLite's
// message alone.
base::Result<TaskTokenColumnsReport> ensure_task_token_columns(base::Connection& connection);

// The largest task id in the table, 0 for an empty table. Error: SQLite's message alone.
base::Result<std::int64_t> latest_task_execution_id(base::Connection& connection);

// The row with id `id`, or none when there is no such row. Error: "Failed to load task execution
// <id>: " and the cause (SQLite's message, or a column that does not decode).
base::Result<std::optional<TaskExecution>> get_task_execution(base::Connection& connection, std::int64_t id);

// Every row, newest change first (`updated_at` descending, then `id` descending), at most `limit` rows
// when one is given (0 gives none). Error: "Failed to load task executions: " and the cause.
base::Result<std::vector<TaskExecution>> load_task_executions(base::Connection& connection,
                                                              std::optional<std::uint64_t> limit = std::nullopt);

// Sets `progress` (clamped to 0..1; NaN counts as 0) and `updated_at` of task `id` while it is
// `running`. Gives whether the row changed. Errors: the `now_unix_ms` error before any statement;
// "Failed to update task <id> progress: " and SQLite's message.
base::Result<bool> update_task_progress(base::Connection& connection, std::int64_t id, double progress,
                                        const base::Clock& clock = base::process_clock());

// Moves task `id` from `running` or `aborted` to `failed` with `message` as its error text and
// `completed_at` and `updated_at` now. Gives whether the row changed. Errors: the `now_unix_ms` error;
// "Failed to mark task <id> as failed: " and SQLite's message.
base::Result<bool> fail_task_execution(base::Connection& connection, std::int64_t id, std::string_view message,
                                       const base::Clock& clock = base::process_clock());

// Moves task `id` from `pending` or `paused` to `aborted`, clearing `error_message` and setting
// `completed_at` and `updated_at` now. Gives whether the row changed. Errors: the `now_unix_ms` error;
// "Failed to mark task <id> as aborted: " and SQLite's message.
base::Result<bool> abort_pending_task_execution(base::Connection& connection, std::int64_t id,
                                                const base::Clock& clock = base::process_clock());

// The language-model token counts of one row (NULL columns give none).
struct TaskTokenCounts {
  std::optional<std::int64_t> input_tokens;
  std::optional<std::int64_t> output_tokens;
  bool operator==(const TaskTokenCounts&) const = default;
};

// The token columns of task `id`. Errors: SQLite's message, including "no rows returned by a query
// that expected to return at least one row" when the row is gone.
base::Result<TaskTokenCounts> load_task_token_counts(base::Connection& connection, std::int64_t id);

// `parameters_json` as a listing may show it: when it is a JSON text holding any of
// kTaskParameterSecretKeys at any depth, the same JSON (member order kept) with each such value
// replaced by an empty text; otherwise the text unchanged, byte for byte (also when it is not JSON).
std::string redact_task_parameters_json(std::string_view parameters_json);

// `row` with its parameters redacted as above; the other fields unchanged.
TaskExecution redact_task_execution_secrets(TaskExecution row);

}  // namespace veltra::models
