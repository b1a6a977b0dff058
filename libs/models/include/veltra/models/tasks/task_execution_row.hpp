// The task queue's in-memory record of one `task_executions` row, and the one mapping from a result
// row to it. The mapping reads by column position, so every read that yields a `TaskExecution`
// selects `kTaskExecutionColumns`, in that order; the list and the mapping live together here.
//
// Invariants: positions 0..14 are read in ascending order with their field types (INTEGER as 64-bit
// integers, TEXT as text, REAL as 64-bit floats; SQL NULL gives an absent optional field); the first
// failing column ends the mapping with its error and no partial record is returned.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// One task execution; times are milliseconds since the Unix epoch.
struct TaskExecution {
  std::int64_t id = 0;
  std::optional<std::int64_t> project_space_id;
  std::optional<std::int64_t> media_file_id;
  std::string task_type;
  std::string status;
  std::optional<std::string> engine_name;
  std::optional<std::string> parameters_json;
  std::optional<std::string> result_json;
  std::optional<std::string> error_message;
  std::optional<double> progress;
  std::optional<std::int64_t> queued_at;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> completed_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const TaskExecution&) const = default;
};

// The selected columns, in the positions `read_task_execution_row` reads them:
// "SELECT " + kTaskExecutionColumns + " FROM task_executions ...".
inline constexpr std::string_view kTaskExecutionColumns =
    "id, project_space_id, media_file_id, task_type, status, engine_name, parameters_json, result_json, "
    "error_message, progress, queued_at, started_at, completed_at, created_at, updated_at";

// The record of one result row selected with kTaskExecutionColumns. Errors: the SQLite layer's
// column-index error (a row with fewer columns) or column-decode error (a value of another storage
// class, or NULL in a required column), naming the position.
base::Result<TaskExecution> read_task_execution_row(const base::Row& row);

}  // namespace veltra::models
