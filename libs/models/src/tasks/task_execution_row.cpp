// The positional row mapping of task executions.
#include "veltra/models/tasks/task_execution_row.hpp"

#include <utility>

namespace veltra::models {

namespace {

// Reads column `index` into `field`; false (with `error` set) on the first failure.
template <class T>
bool read_column(const base::Row& row, int index, T& field, base::Error& error) {
  auto value = row.get<T>(index);
  if (!value) {
    error = std::move(value.error());
    return false;
  }
  field = std::move(*value);
  return true;
}

}  // namespace

base::Result<TaskExecution> read_task_execution_row(const base::Row& row) {
  TaskExecution t;
  base::Error error;
  const bool ok = read_column(row, 0, t.id, error) && read_column(row, 1, t.project_space_id, error) &&
                  read_column(row, 2, t.media_file_id, error) && read_column(row, 3, t.task_type, error) &&
                  read_column(row, 4, t.status, error) && read_column(row, 5, t.engine_name, error) &&
                  read_column(row, 6, t.parameters_json, error) && read_column(row, 7, t.result_json, error) &&
                  read_column(row, 8, t.error_message, error) && read_column(row, 9, t.progress, error) &&
                  read_column(row, 10, t.queued_at, error) && read_column(row, 11, t.started_at, error) &&
                  read_column(row, 12, t.completed_at, error) && read_column(row, 13, t.created_at, error) &&
                  read_column(row, 14, t.updated_at, error);
  if (!ok) return std::unexpected(std::move(error));
  return t;
}

}  // namespace veltra::models
