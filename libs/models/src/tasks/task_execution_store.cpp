// Statements of the task execution store (see the header for the invariants).
#include "veltra/models/tasks/task_execution_store.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <fmt/core.h>
#include <nlohmann/json.hpp>

#include "veltra/base/database/schema_migrations.hpp"

namespace veltra::models {
namespace {

const std::string kSelectById =
    fmt::format("SELECT {} FROM task_executions WHERE id = ? LIMIT 1", kTaskExecutionColumns);

const std::string kSelectAll =
    fmt::format("SELECT {} FROM task_executions ORDER BY updated_at DESC, id DESC", kTaskExecutionColumns);

constexpr std::string_view kLatestIdSql = "SELECT COALESCE(MAX(id), 0) FROM task_executions";

// Copies counts into NULL token columns only, and touches only rows where one of them receives a
// value. The CASE keeps every JSON function away from text that is not valid JSON (SQLite raises
// "malformed JSON" there), and `typeof(...) = 'integer'` admits only values that fit a 64-bit integer:
// a text, a fraction or a JSON integer too large for 64 bits would otherwise land in the column as a
// value its readers refuse. A negative count on either side leaves the whole row alone.
constexpr std::string_view kBackfillTokensSql =
    "UPDATE task_executions SET "
    "input_tokens = COALESCE(input_tokens, CASE WHEN typeof(json_extract(result_json, '$.inputTokens')) = "
    "'integer' THEN json_extract(result_json, '$.inputTokens') END), "
    "output_tokens = COALESCE(output_tokens, CASE WHEN typeof(json_extract(result_json, '$.outputTokens')) = "
    "'integer' THEN json_extract(result_json, '$.outputTokens') END) "
    "WHERE (input_tokens IS NULL OR output_tokens IS NULL) AND CASE WHEN json_valid(result_json) THEN "
    "((input_tokens IS NULL AND typeof(json_extract(result_json, '$.inputTokens')) = 'integer') OR "
    "(output_tokens IS NULL AND typeof(json_extract(result_json, '$.outputTokens')) = 'integer')) "
    "AND COALESCE(json_extract(result_json, '$.inputTokens'), 0) >= 0 "
    "AND COALESCE(json_extract(result_json, '$.outputTokens'), 0) >= 0 ELSE 0 END";

constexpr std::string_view kUpdateProgressSql =
    "UPDATE task_executions SET progress = ?, updated_at = ? WHERE id = ? AND status = 'running'";

constexpr std::string_view kFailSql =
    "UPDATE task_executions SET status = 'failed', error_message = ?, completed_at = ?, updated_at = ? "
    "WHERE id = ? AND status IN ('running', 'aborted')";

constexpr std::string_view kAbortPendingSql =
    "UPDATE task_executions SET status = 'aborted', error_message = NULL, completed_at = ?, updated_at = ? "
    "WHERE id = ? AND status IN ('pending', 'paused')";

constexpr std::string_view kTokenCountsSql = "SELECT input_tokens, output_tokens FROM task_executions WHERE id = ?";

// Runs one guarded UPDATE; gives whether it changed a row. Errors: SQLite's message.
template <class... A>
base::Result<bool> run_update(base::Connection& connection, std::string_view sql, const A&... params) {
  auto ran = connection.execute(sql, params...);
  if (!ran) return std::unexpected(ran.error());
  return connection.changes() > 0;
}

bool is_secret_key(std::string_view key) {
  return std::find(std::begin(kTaskParameterSecretKeys), std::end(kTaskParameterSecretKeys), key) !=
         std::end(kTaskParameterSecretKeys);
}

// Blanks every secret member below `value`; true when one was found.
bool blank_secrets(nlohmann::ordered_json& value) {
  bool found = false;
  if (value.is_object()) {
    for (auto& [key, member] : value.items()) {
      if (is_secret_key(key)) {
        member = "";
        found = true;
      } else {
        found = blank_secrets(member) || found;
      }
    }
  } else if (value.is_array()) {
    for (auto& element : value) found = blank_secrets(element) || found;
  }
  return found;
}

}  // namespace

base::Result<std::int64_t> now_unix_ms(const base::Clock& clock) {
  const auto since_epoch = clock.wall_now().time_since_epoch();
  if (since_epoch < std::chrono::system_clock::duration::zero()) {
    return base::fail("System clock is before Unix epoch: second time provided was later than self");
  }
  return std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
}

base::Result<void> ensure_task_executions_table(base::Connection& connection) {
  auto created = connection.execute(kCreateTaskExecutionsTableSql);
  if (!created) return base::fail_with("Failed to ensure task_executions table: ", created.error());
  return {};
}

base::Result<TaskTokenColumnsReport> ensure_task_token_columns(base::Connection& connection) {
  TaskTokenColumnsReport report;
  for (std::string_view column : {std::string_view("input_tokens"), std::string_view("output_tokens")}) {
    auto present = base::column_exists(connection, "task_executions", column);
    if (!present) return std::unexpected(present.error());
    if (*present) continue;
    // The column name is one of the two constants above, never outside input.
    auto added = connection.execute(fmt::format("ALTER TABLE task_executions ADD COLUMN {0} INTEGER CHECK ({0} >= 0)", column));
    if (!added) return std::unexpected(added.error());
    report.added_columns.emplace_back(column);
  }
  auto backfilled = connection.execute(kBackfillTokensSql);
  if (!backfilled) return std::unexpected(backfilled.error());
  report.backfilled_rows = connection.changes();
  return report;
}

base::Result<std::int64_t> latest_task_execution_id(base::Connection& connection) {
  return connection.query_value<std::int64_t>(kLatestIdSql);
}

base::Result<std::optional<TaskExecution>> get_task_execution(base::Connection& connection, std::int64_t id) {
  auto statement = connection.prepare(kSelectById);
  if (!statement) return base::fail_with(fmt::format("Failed to load task execution {}: ", id), statement.error());
  statement->bind(1, id);
  auto row = statement->fetch_optional(read_task_execution_row);
  if (!row) return base::fail_with(fmt::format("Failed to load task execution {}: ", id), row.error());
  return std::move(*row);
}

base::Result<std::vector<TaskExecution>> load_task_executions(base::Connection& connection,
                                                              std::optional<std::uint64_t> limit) {
  // The limit is written into the text as decimal digits; it is an integer, never outside text. SQLite
  // reads a literal beyond the signed 64-bit range as a REAL and refuses it as a limit, so larger
  // limits, which cannot cut a table short anyway, count as the largest one.
  const auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  auto statement = limit ? connection.prepare(fmt::format("{} LIMIT {}", kSelectAll, std::min(*limit, largest)))
                         : connection.prepare(kSelectAll);
  if (!statement) return base::fail_with("Failed to load task executions: ", statement.error());
  auto rows = statement->fetch_all(read_task_execution_row);
  if (!rows) return base::fail_with("Failed to load task executions: ", rows.error());
  return std::move(*rows);
}

base::Result<bool> update_task_progress(base::Connection& connection, std::int64_t id, double progress,
                                        const base::Clock& clock) {
  auto now = now_unix_ms(clock);
  if (!now) return std::unexpected(now.error());
  const double clamped = std::isnan(progress) ? 0.0 : std::clamp(progress, 0.0, 1.0);
  auto changed = run_update(connection, kUpdateProgressSql, clamped, *now, id);
  if (!changed) return base::fail_with(fmt::format("Failed to update task {} progress: ", id), changed.error());
  return *changed;
}

base::Result<bool> fail_task_execution(base::Connection& connection, std::int64_t id, std::string_view message,
                                       const base::Clock& clock) {
  auto now = now_unix_ms(clock);
  if (!now) return std::unexpected(now.error());
  auto changed = run_update(connection, kFailSql, message, *now, *now, id);
  if (!changed) return base::fail_with(fmt::format("Failed to mark task {} as failed: ", id), changed.error());
  return *changed;
}

base::Result<bool> abort_pending_task_execution(base::Connection& connection, std::int64_t id,
                                                const base::Clock& clock) {
  auto now = now_unix_ms(clock);
  if (!now) return std::unexpected(now.error());
  auto changed = run_update(connection, kAbortPendingSql, *now, *now, id);
  if (!changed) return base::fail_with(fmt::format("Failed to mark task {} as aborted: ", id), changed.error());
  return *changed;
}

base::Result<TaskTokenCounts> load_task_token_counts(base::Connection& connection, std::int64_t id) {
  auto statement = connection.prepare(kTokenCountsSql);
  if (!statement) return std::unexpected(statement.error());
  statement->bind(1, id);
  return statement->fetch_one([](const base::Row& row) -> base::Result<TaskTokenCounts> {
    auto counts = row.columns<std::optional<std::int64_t>, std::optional<std::int64_t>>();
    if (!counts) return std::unexpected(counts.error());
    return TaskTokenCounts{std::get<0>(*counts), std::get<1>(*counts)};
  });
}

std::string redact_task_parameters_json(std::string_view parameters_json) {
  // A cheap test first: most parameters hold no secret key at all and are handed back untouched. A
  // backslash may spell a key with escape sequences, so such texts are parsed as well.
  const bool may_hold_secret =
      parameters_json.find('\\') != std::string_view::npos ||
      std::any_of(std::begin(kTaskParameterSecretKeys), std::end(kTaskParameterSecretKeys),
                  [&](std::string_view key) { return parameters_json.find(key) != std::string_view::npos; });
  if (!may_hold_secret) return std::string(parameters_json);
  auto parsed = nlohmann::ordered_json::parse(parameters_json, nullptr, /*allow_exceptions=*/false);
  if (parsed.is_discarded() || !blank_secrets(parsed)) return std::string(parameters_json);
  return parsed.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

TaskExecution redact_task_execution_secrets(TaskExecution row) {
  if (row.parameters_json) row.parameters_json = redact_task_parameters_json(*row.parameters_json);
  return row;
}

}  // namespace veltra::models
