// The task execution store against a real application database prepared with the main schema: the
// token columns and their backfill (malformed and odd results among good ones), reading rows one by
// one and all at once, the status-guarded updates with an injected clock, token counts, and the
// redaction of secrets from listed parameters.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/time/clock.hpp"
#include "veltra/models/tasks/task_execution_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::open_or_die;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

// 2024-01-01 00:00:00.250 UTC.
constexpr std::int64_t kNowMs = 1'704'067'200'250;

base::TestClock test_clock() {
  return base::TestClock(std::chrono::system_clock::time_point(std::chrono::milliseconds(kNowMs)));
}

class TaskExecutionStore : public base::testing::DatabaseTest {
 protected:
  void SetUp() override {
    DatabaseTest::SetUp();
    auto columns = ensure_task_token_columns(db());
    ASSERT_TRUE(columns) << columns.error().message;
  }

  // Inserts a row with the given id, status and JSON texts (NULL when empty) and times.
  void insert(std::int64_t id, std::string_view status, std::string_view parameters = {},
              std::string_view result = {}, std::int64_t updated_at = 1000) {
    auto ran = db().execute(
        "INSERT INTO task_executions (id, task_type, status, parameters_json, result_json, progress, created_at, "
        "updated_at) VALUES (?, 'video_summary', ?, ?, ?, 0.5, 500, ?)",
        id, status, parameters.empty() ? std::nullopt : std::optional<std::string_view>(parameters),
        result.empty() ? std::nullopt : std::optional<std::string_view>(result), updated_at);
    ASSERT_TRUE(ran) << ran.error().message;
  }

  TaskExecution row(std::int64_t id) {
    auto loaded = get_task_execution(db(), id);
    EXPECT_TRUE(loaded) << loaded.error().message;
    EXPECT_TRUE(loaded && *loaded) << "no row " << id;
    return loaded && *loaded ? **loaded : TaskExecution{};
  }
};

TEST_F(TaskExecutionStore, TokenColumnsAreAddedOnceWithTheirChecks) {
  // SetUp added both to the main schema's table; a second pass adds nothing.
  auto again = ensure_task_token_columns(db());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_TRUE(again->added_columns.empty());
  EXPECT_EQ(query_strings(db(), "SELECT name FROM pragma_table_info('task_executions') WHERE name LIKE '%tokens'"),
            (std::vector<std::string>{"input_tokens", "output_tokens"}));
  auto negative = db().execute("INSERT INTO task_executions (task_type, output_tokens) VALUES ('x', -1)");
  ASSERT_FALSE(negative);
  EXPECT_NE(negative.error().message.find("CHECK constraint failed"), std::string::npos) << negative.error().message;

  // The store's own CREATE statement over the existing table changes nothing.
  const auto before = database_snapshot(db());
  ASSERT_TRUE(ensure_task_executions_table(db()));
  EXPECT_EQ(database_snapshot(db()), before);
}

TEST_F(TaskExecutionStore, TableMissingOnlyOutputTokensGetsJustThatColumn) {
  base::TempDirectory dir;
  base::Connection old = open_or_die(dir / "db.sqlite");
  run_script(old,
             "CREATE TABLE task_executions (id INTEGER PRIMARY KEY AUTOINCREMENT, task_type TEXT NOT NULL, "
             "status TEXT NOT NULL DEFAULT 'pending', result_json TEXT, input_tokens INTEGER CHECK (input_tokens >= 0));"
             "INSERT INTO task_executions (task_type, result_json) VALUES ('a', '{\"inputTokens\":4,\"outputTokens\":6}');");
  auto report = ensure_task_token_columns(old);
  ASSERT_TRUE(report) << report.error().message;
  EXPECT_EQ(report->added_columns, std::vector<std::string>{"output_tokens"});
  EXPECT_EQ(report->backfilled_rows, 1);
  EXPECT_EQ(query_strings(old, "SELECT sql FROM sqlite_master WHERE name = 'task_executions'")[0].ends_with(
                "output_tokens INTEGER CHECK (output_tokens >= 0))"),
            true);
  auto second = ensure_task_token_columns(old);
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_TRUE(second->added_columns.empty());
  EXPECT_EQ(second->backfilled_rows, 0);
}

TEST_F(TaskExecutionStore, BackfillCopiesOnlyNonNegativeIntegerCountsAndSkipsMalformedResults) {
  struct Case {
    std::string_view result;
    std::optional<std::int64_t> stored_input;  // what the column holds before the backfill
    std::optional<std::int64_t> input;
    std::optional<std::int64_t> output;
  };
  const std::vector<Case> cases = {
      {R"({"inputTokens":120,"outputTokens":30})", std::nullopt, 120, 30},
      {R"({"inputTokens":120,"outputTokens":30})", 5, 5, 30},  // a stored count is never overwritten
      {R"({"inputTokens":-1,"outputTokens":30})", std::nullopt, std::nullopt, std::nullopt},
      {R"({"outputTokens":9})", std::nullopt, std::nullopt, 9},
      {"not json {", std::nullopt, std::nullopt, std::nullopt},
      {R"({"inputTokens":120,)", std::nullopt, std::nullopt, std::nullopt},  // truncated
      {"[1,2]", std::nullopt, std::nullopt, std::nullopt},
      {"", std::nullopt, std::nullopt, std::nullopt},  // NULL result
      // Only integers reach the columns: a text, a fraction or an integer beyond 64 bits next to an
      // integer count leaves its own column NULL instead of storing a value the column cannot hold.
      {R"({"inputTokens":"abc","outputTokens":5})", std::nullopt, std::nullopt, 5},
      {R"({"inputTokens":2.5,"outputTokens":3})", std::nullopt, std::nullopt, 3},
      {R"({"inputTokens":123456789012345678901234,"outputTokens":7})", std::nullopt, std::nullopt, 7},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto id = static_cast<std::int64_t>(i + 1);
    insert(id, "completed", R"({"workspaceId":1})", cases[i].result);
    ASSERT_TRUE(db().execute("UPDATE task_executions SET input_tokens = ? WHERE id = ?", cases[i].stored_input, id));
  }
  auto report = ensure_task_token_columns(db());
  ASSERT_TRUE(report) << report.error().message;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(fmt::format("result {}", cases[i].result));
    auto counts = load_task_token_counts(db(), static_cast<std::int64_t>(i + 1));
    ASSERT_TRUE(counts) << counts.error().message;
    EXPECT_EQ(*counts, (TaskTokenCounts{cases[i].input, cases[i].output}));
  }
  // Nothing left to copy the second time, and every row still reads.
  auto again = ensure_task_token_columns(db());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(again->backfilled_rows, 0);
  auto all = load_task_executions(db());
  ASSERT_TRUE(all) << all.error().message;
  EXPECT_EQ(all->size(), cases.size());

  auto gone = load_task_token_counts(db(), 999);
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message, "no rows returned by a query that expected to return at least one row");
}

TEST_F(TaskExecutionStore, ReadsOneRowByIdAndAllRowsNewestChangeFirst) {
  EXPECT_EQ(*latest_task_execution_id(db()), 0);
  auto empty = load_task_executions(db());
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->empty());

  // Malformed parameters among good ones change nothing for the reads.
  insert(1, "completed", R"({"workspaceId":1})", R"({"relativePath":"a.mp4"})", 3000);
  insert(2, "pending", "{not json", {}, 5000);
  insert(3, "failed", R"({"workspaceId":1})", {}, 3000);  // ties with 1: the larger id first
  insert(4, "running", "\xff\xfe", "[[[", 1000);
  auto all = load_task_executions(db());
  ASSERT_TRUE(all) << all.error().message;
  std::vector<std::int64_t> ids;
  for (const TaskExecution& t : *all) ids.push_back(t.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 3, 1, 4}));
  EXPECT_EQ((*all)[0].parameters_json, "{not json");

  struct LimitCase {
    std::optional<std::uint64_t> limit;
    std::size_t rows;
  };
  for (const LimitCase& c : {LimitCase{0, 0}, LimitCase{2, 2}, LimitCase{10, 4}, LimitCase{std::nullopt, 4},
                           LimitCase{std::numeric_limits<std::uint64_t>::max(), 4}}) {
    auto limited = load_task_executions(db(), c.limit);
    ASSERT_TRUE(limited) << limited.error().message;
    EXPECT_EQ(limited->size(), c.rows);
  }

  EXPECT_EQ(row(1), (TaskExecution{1, std::nullopt, std::nullopt, "video_summary", "completed", std::nullopt,
                                   R"({"workspaceId":1})", R"({"relativePath":"a.mp4"})", std::nullopt, 0.5,
                                   std::nullopt, std::nullopt, std::nullopt, 500, 3000}));
  EXPECT_EQ(*latest_task_execution_id(db()), 4);
  run_script(db(), "DELETE FROM task_executions WHERE id = 3");
  auto deleted = get_task_execution(db(), 3);
  ASSERT_TRUE(deleted) << deleted.error().message;
  EXPECT_FALSE(*deleted);
  EXPECT_EQ(*latest_task_execution_id(db()), 4);
}

TEST_F(TaskExecutionStore, ReadErrorsNameTheOperation) {
  insert(1, "completed");
  run_script(db(), "UPDATE task_executions SET progress = 'half' WHERE id = 1");
  auto one = get_task_execution(db(), 1);
  ASSERT_FALSE(one);
  EXPECT_TRUE(one.error().message.starts_with("Failed to load task execution 1: ")) << one.error().message;
  auto all = load_task_executions(db());
  ASSERT_FALSE(all);
  EXPECT_TRUE(all.error().message.starts_with("Failed to load task executions: ")) << all.error().message;

  run_script(db(), "DROP TABLE task_executions");
  auto missing = load_task_executions(db());
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Failed to load task executions: no such table: task_executions");
  auto progress = update_task_progress(db(), 7, 0.5);
  ASSERT_FALSE(progress);
  EXPECT_EQ(progress.error().message, "Failed to update task 7 progress: no such table: task_executions");
  auto failed = fail_task_execution(db(), 7, "boom");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to mark task 7 as failed: no such table: task_executions");
  auto aborted = abort_pending_task_execution(db(), 7);
  ASSERT_FALSE(aborted);
  EXPECT_EQ(aborted.error().message, "Failed to mark task 7 as aborted: no such table: task_executions");
}

TEST_F(TaskExecutionStore, ProgressIsClampedAndStoredOnlyWhileRunning) {
  const base::TestClock clock = test_clock();
  insert(1, "running");
  struct Case {
    double given;
    double stored;
  };
  for (const Case& c : {Case{1.7, 1.0}, Case{-0.2, 0.0}, Case{0.25, 0.25},
                        Case{std::numeric_limits<double>::quiet_NaN(), 0.0},
                        Case{std::numeric_limits<double>::infinity(), 1.0}}) {
    SCOPED_TRACE(c.given);
    auto changed = update_task_progress(db(), 1, c.given, clock);
    ASSERT_TRUE(changed) << changed.error().message;
    EXPECT_TRUE(*changed);
    EXPECT_EQ(row(1).progress, c.stored);
    EXPECT_EQ(row(1).updated_at, kNowMs);
  }

  for (std::string_view status : {"completed", "pending", "paused", "failed", "aborted"}) {
    SCOPED_TRACE(status);
    insert(2, status);
    const TaskExecution before = row(2);
    auto changed = update_task_progress(db(), 2, 0.9, clock);
    ASSERT_TRUE(changed) << changed.error().message;
    EXPECT_FALSE(*changed);
    EXPECT_EQ(row(2), before);
    run_script(db(), "DELETE FROM task_executions WHERE id = 2");
  }
  auto nobody = update_task_progress(db(), 42, 0.5, clock);
  ASSERT_TRUE(nobody) << nobody.error().message;
  EXPECT_FALSE(*nobody);
}

TEST_F(TaskExecutionStore, FailAndAbortChangeOnlyTheStatusesTheyMayLeave) {
  const base::TestClock clock = test_clock();
  struct Case {
    std::string_view from;
    bool fails;   // fail_task_execution moves it to failed
    bool aborts;  // abort_pending_task_execution moves it to aborted
  };
  const std::vector<Case> cases = {
      {"pending", false, true}, {"running", true, false},    {"paused", false, true},
      {"completed", false, false}, {"failed", false, false}, {"aborted", true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    insert(1, c.from);
    run_script(db(), "UPDATE task_executions SET error_message = 'earlier' WHERE id = 1");
    const TaskExecution before = row(1);
    auto failed = fail_task_execution(db(), 1, "network down", clock);
    ASSERT_TRUE(failed) << failed.error().message;
    EXPECT_EQ(*failed, c.fails);
    if (c.fails) {
      TaskExecution expected = before;
      expected.status = "failed";
      expected.error_message = "network down";
      expected.completed_at = kNowMs;
      expected.updated_at = kNowMs;
      EXPECT_EQ(row(1), expected);
    } else {
      EXPECT_EQ(row(1), before);
    }
    run_script(db(), "DELETE FROM task_executions WHERE id = 1");

    insert(1, c.from);
    run_script(db(), "UPDATE task_executions SET error_message = 'earlier' WHERE id = 1");
    const TaskExecution waiting = row(1);
    auto aborted = abort_pending_task_execution(db(), 1, clock);
    ASSERT_TRUE(aborted) << aborted.error().message;
    EXPECT_EQ(*aborted, c.aborts);
    if (c.aborts) {
      TaskExecution expected = waiting;
      expected.status = "aborted";
      expected.error_message = std::nullopt;
      expected.completed_at = kNowMs;
      expected.updated_at = kNowMs;
      EXPECT_EQ(row(1), expected);
    } else {
      EXPECT_EQ(row(1), waiting);
    }
    run_script(db(), "DELETE FROM task_executions WHERE id = 1");
  }
}

TEST_F(TaskExecutionStore, TimesComeFromTheClockInMilliseconds) {
  base::TestClock clock(std::chrono::system_clock::time_point(std::chrono::microseconds(1'999'600)));
  EXPECT_EQ(now_unix_ms(clock), 1999);
  const base::TestClock late = test_clock();
  EXPECT_EQ(now_unix_ms(late), kNowMs);

  // Before 1970 every update stops before touching the row.
  insert(1, "running");
  const auto before = database_snapshot(db());
  base::TestClock early(std::chrono::system_clock::time_point(std::chrono::seconds(-5)));
  const std::string expected = "System clock is before Unix epoch: second time provided was later than self";
  auto now = now_unix_ms(early);
  ASSERT_FALSE(now);
  EXPECT_EQ(now.error().message, expected);
  auto progress = update_task_progress(db(), 1, 0.5, early);
  ASSERT_FALSE(progress);
  EXPECT_EQ(progress.error().message, expected);
  auto failed = fail_task_execution(db(), 1, "x", early);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, expected);
  auto aborted = abort_pending_task_execution(db(), 1, early);
  ASSERT_FALSE(aborted);
  EXPECT_EQ(aborted.error().message, expected);
  EXPECT_EQ(database_snapshot(db()), before);
}

TEST(TaskParameterRedaction, BlanksSecretsAtAnyDepthAndKeepsEverythingElse) {
  struct Case {
    std::string_view stored;
    std::string_view listed;
  };
  const std::vector<Case> cases = {
      // No secret: byte for byte, spacing and key order included.
      {R"({ "workspaceId": 1,  "url": "https://x" })", R"({ "workspaceId": 1,  "url": "https://x" })"},
      {R"({"workspaceId":1,"mediaFilePath":"a.mp4","authToken":"tok-123"})",
       R"({"workspaceId":1,"mediaFilePath":"a.mp4","authToken":""})"},
      {R"({"z":1,"authToken":"t","a":2})", R"({"z":1,"authToken":"","a":2})"},  // member order kept
      {R"({"_cliConfig":{"apiKey":"sk-1","_parentTaskId":4},"list":[{"api_key":"k"}]})",
       R"({"_cliConfig":{"apiKey":"","_parentTaskId":4},"list":[{"api_key":""}]})"},
      {R"({"authToken":42})", R"({"authToken":""})"},
      {R"({"auth\u0054oken":"escaped"})", R"({"authToken":""})"},
      // Not JSON (or not an object) stays as stored: nothing to parse, nothing to break.
      {R"({"authToken":"tok)", R"({"authToken":"tok)"},
      {"authToken", "authToken"},
      {R"(["authToken"])", R"(["authToken"])"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(redact_task_parameters_json(c.stored), c.listed) << c.stored;
  }
}

TEST_F(TaskExecutionStore, ListedRowsCarryNoSecretsEvenWhenStoredBeforeRedaction) {
  insert(1, "completed", R"({"workspaceId":1,"mediaFilePath":"a.mp4","authToken":"secret-token"})");
  insert(2, "failed", "{broken authToken");
  insert(3, "pending");
  insert(4, "pending", R"({"workspaceId":2,"videoType":"interview","authToken":"other","customHighlightRules":""})");
  auto all = load_task_executions(db());
  ASSERT_TRUE(all) << all.error().message;
  std::vector<std::optional<std::string>> listed;
  for (TaskExecution& t : *all) {
    TaskExecution redacted = redact_task_execution_secrets(t);
    EXPECT_EQ(redacted.status, t.status);
    listed.push_back(redacted.parameters_json);
  }
  EXPECT_EQ(listed, (std::vector<std::optional<std::string>>{
                        R"({"workspaceId":2,"videoType":"interview","authToken":"","customHighlightRules":""})",
                        std::nullopt, "{broken authToken",
                        R"({"workspaceId":1,"mediaFilePath":"a.mp4","authToken":""})"}));
  // The stored rows keep their parameters: the handler of a waiting task still needs its token.
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM task_executions WHERE parameters_json LIKE '%secret-token%'"), 1);
}

}  // namespace
}  // namespace veltra::models
