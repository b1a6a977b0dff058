// Opening the task store once per process: the executor lock file beside the application database,
// the database file with `task_executions` and its token columns, and the two start-up switches of the
// executor read from the environment. The executor's own state (lanes, permits, its loop) is built on
// top of the `TaskStore` this gives; nothing here takes the executor lock or starts a task.
//
// Invariants:
//   - The lock file is the database path with its extension replaced by `executor.lock`
//     (`db.sqlite` -> `db.executor.lock`). It is opened for reading and writing, created when
//     missing, never truncated and never locked here: whoever takes the exclusive flock on it later
//     is the executor. Another process holding that lock does not make the opening fail.
//   - A failed opening leaves no descriptor and no connection open; a partly migrated table stays
//     on disk and the next opening continues from it (every step is safe to repeat).
//   - Failures are values, never a crash of the caller: start-up keeps the error and the task
//     commands answer with `task_queue_unavailable` of it.
//
// Workload: one opening per process (the desktop application; the command-line program and its
// background worker), one short-lived connection, the token backfill once.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// Environment variables read by `read_task_store_startup_switches`.
inline constexpr std::string_view kStartupLatestVariable = "VELTRA_EXECUTOR_STARTUP_LATEST";
inline constexpr std::string_view kStartupResumeVariable = "VELTRA_EXECUTOR_STARTUP_RESUME";

// The raw texts of the two start-up switches; none when the variable is absent.
struct TaskStoreStartupSwitches {
  std::optional<std::string> startup_latest;
  std::optional<std::string> startup_resume;
};

// The switches as the process environment holds them now.
TaskStoreStartupSwitches read_task_store_startup_switches();

// A task id written as an optional single leading "+" or "-" and one or more ASCII decimal digits,
// nothing else, within the signed 64-bit range; none for anything else (absent, empty, a lone sign,
// spaces, other characters, overflow).
std::optional<std::int64_t> parse_startup_task_id(std::optional<std::string_view> text);

// `VELTRA_EXECUTOR_STARTUP_LATEST` of the process environment, parsed as above.
std::optional<std::int64_t> startup_latest_task_id();

// The executor lock file of the database at `database_path`: its extension replaced by
// `executor.lock`.
std::filesystem::path executor_lock_file_path(const std::filesystem::path& database_path);

// The open executor lock file: an owned descriptor, closed exactly once with the object. Not locked.
class ExecutorLockFile {
 public:
  ExecutorLockFile(ExecutorLockFile&& other) noexcept;
  ExecutorLockFile& operator=(ExecutorLockFile&& other) noexcept;
  ExecutorLockFile(const ExecutorLockFile&) = delete;
  ExecutorLockFile& operator=(const ExecutorLockFile&) = delete;
  ~ExecutorLockFile();

  // Opens (creating, never truncating) the file at `path`, read and write, close-on-exec. Error:
  // "<path>: " and the operating system's reason.
  static base::Result<ExecutorLockFile> open(const std::filesystem::path& path);

  // The descriptor, owned by this object (-1 once moved from).
  int descriptor() const { return fd_; }
  const std::filesystem::path& path() const { return path_; }

 private:
  ExecutorLockFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}
  std::filesystem::path path_;
  int fd_ = -1;
};

// What the executor is built on: where the rows are, the open lock file and the start-up bounds.
struct TaskStore {
  std::filesystem::path database_path;
  ExecutorLockFile lock_file;
  // Rows with an id up to this one existed before this executor started: the switch, or the largest
  // id in the table at opening when the switch is absent or does not parse (0 for an empty table).
  std::int64_t startup_latest_id = 0;
  // The one task exempt from the start-up pause, when the switch names one.
  std::optional<std::int64_t> startup_resume_id;
};

// Opens the store on the application database at `database_path` (the caller takes it from
// `base::app_database_path()`), in this order: the lock file's directory and the lock file; the
// database's directory; a connection (creating a missing file); the table; the token columns; the
// start-up ids. The first failure ends the opening with its text:
//   - the lock file's directory or the file: "<path>: " and the operating system's reason;
//   - the database's directory: the texts of `base::ensure_sqlite_parent_dir`;
//   - the connection: "Failed to open task queue database sqlite:<path>: " and SQLite's message;
//   - the table: "Failed to ensure task_executions table: " and SQLite's message;
//   - the token columns and the largest id: SQLite's message alone.
base::Result<TaskStore> open_task_store(const std::filesystem::path& database_path,
                                        const TaskStoreStartupSwitches& switches = read_task_store_startup_switches());

// A connection on the store's database for one operation, creating a missing file. Error: "Failed to
// open task queue database sqlite:<path>: " and SQLite's message.
base::Result<base::Connection> connect_task_store(const std::filesystem::path& database_path);

// The answer of a task command while the store could not be opened: the localised
// `rust.task_queue.unavailable` with the opening's error text as `{{error}}`.
base::Error task_queue_unavailable(const base::Error& opening_error);

}  // namespace veltra::models
