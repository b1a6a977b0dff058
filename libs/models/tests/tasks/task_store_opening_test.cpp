// Opening the task store on real files in a temporary directory: a missing database and lock file, an
// older table with stored results, a lock file another holder has locked, the start-up switches, and
// openings that fail without crashing and without leaving descriptors behind.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/files/lock_file.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/tasks/task_execution_store.hpp"
#include "veltra/models/tasks/task_store_opening.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

using base::testing::open_or_die;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::size_t open_descriptor_count() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

class TaskStoreOpening : public ::testing::Test {
 protected:
  void SetUp() override { base::set_process_locale("en"); }
  base::TempDirectory dir;
};

TEST(StartupTaskId, AcceptsOnlyASignedDecimal64BitInteger) {
  struct Case {
    std::optional<std::string_view> text;
    std::optional<std::int64_t> id;
  };
  const std::vector<Case> cases = {
      {"42", 42},
      {"+42", 42},
      {"-3", -3},
      {"0007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"42 ", std::nullopt},
      {" 42", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {"1e3", std::nullopt},
      {"0x10", std::nullopt},
      {"４２", std::nullopt},  // full-width digits
      {std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse_startup_task_id(c.text), c.id) << (c.text ? *c.text : "(absent)");
  }
}

TEST(StartupTaskId, ReadsTheEnvironment) {
  ASSERT_EQ(::setenv("VELTRA_EXECUTOR_STARTUP_LATEST", "+12", 1), 0);
  ASSERT_EQ(::setenv("VELTRA_EXECUTOR_STARTUP_RESUME", "-3", 1), 0);
  EXPECT_EQ(startup_latest_task_id(), 12);
  const TaskStoreStartupSwitches switches = read_task_store_startup_switches();
  EXPECT_EQ(switches.startup_latest, "+12");
  EXPECT_EQ(switches.startup_resume, "-3");
  ASSERT_EQ(::unsetenv("VELTRA_EXECUTOR_STARTUP_LATEST"), 0);
  ASSERT_EQ(::unsetenv("VELTRA_EXECUTOR_STARTUP_RESUME"), 0);
  EXPECT_EQ(startup_latest_task_id(), std::nullopt);
  EXPECT_EQ(read_task_store_startup_switches().startup_resume, std::nullopt);
}

TEST(ExecutorLockFilePath, ReplacesTheDatabaseExtension) {
  EXPECT_EQ(executor_lock_file_path("/data/app/db.sqlite"), fs::path("/data/app/db.executor.lock"));
  EXPECT_EQ(executor_lock_file_path("/data/app/db"), fs::path("/data/app/db.executor.lock"));
  EXPECT_EQ(executor_lock_file_path("db.sqlite"), fs::path("db.executor.lock"));
}

TEST_F(TaskStoreOpening, MissingDatabaseAndLockFileAreCreated) {
  const fs::path database = dir / "nested" / "app" / "db.sqlite";
  auto store = open_task_store(database, {});
  ASSERT_TRUE(store) << store.error().message;
  EXPECT_EQ(store->database_path, database);
  EXPECT_EQ(store->startup_latest_id, 0);
  EXPECT_EQ(store->startup_resume_id, std::nullopt);
  EXPECT_EQ(store->lock_file.path(), dir / "nested" / "app" / "db.executor.lock");
  EXPECT_GE(store->lock_file.descriptor(), 0);
  EXPECT_TRUE(fs::is_regular_file(database));
  EXPECT_EQ(read_file(store->lock_file.path()), "");

  auto connection = connect_task_store(database);
  ASSERT_TRUE(connection) << connection.error().message;
  EXPECT_EQ(query_strings(*connection, "SELECT name FROM pragma_table_info('task_executions') ORDER BY cid"),
            (std::vector<std::string>{"id", "project_space_id", "media_file_id", "task_type", "status", "engine_name",
                                      "parameters_json", "result_json", "error_message", "progress", "queued_at",
                                      "started_at", "completed_at", "created_at", "updated_at", "input_tokens",
                                      "output_tokens"}));
  // The store's statement creates no index of its own.
  EXPECT_EQ(query_int(*connection, "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL"), 0);
}

TEST_F(TaskStoreOpening, OlderTableIsMigratedAndASecondOpeningKeepsEverything) {
  const fs::path database = dir / "db.sqlite";
  {
    // The application database as an older version left it: the main schema's table, no token columns.
    ASSERT_TRUE(base::prepare_database(database, base::MAIN_SCHEMA_SQL));
    base::Connection old = open_or_die(database);
    run_script(old, "INSERT INTO task_executions (id, task_type, status, result_json) VALUES "
                        "(1, 'video_summary', 'completed', '{\"inputTokens\":120,\"outputTokens\":30}'),"
                        "(2, 'video_summary', 'completed', '{\"inputTokens\":-1,\"outputTokens\":30}'),"
                        "(3, 'video_summary', 'failed', 'not json'),"
                        "(9, 'url_processing', 'pending', NULL);");
  }
  auto first = open_task_store(database, {});
  ASSERT_TRUE(first) << first.error().message;
  EXPECT_EQ(first->startup_latest_id, 9);
  base::Connection check = open_or_die(database);
  EXPECT_EQ(query_strings(check, "SELECT id || ':' || COALESCE(input_tokens, '-') || ':' || COALESCE(output_tokens, '-') "
                                 "FROM task_executions ORDER BY id"),
            (std::vector<std::string>{"1:120:30", "2:-:-", "3:-:-", "9:-:-"}));

  // A count set apart from the stored result survives the next opening.
  run_script(check, "UPDATE task_executions SET input_tokens = 5 WHERE id = 1");
  auto second = open_task_store(database, {.startup_latest = "+42", .startup_resume = "7"});
  ASSERT_TRUE(second) << second.error().message;
  EXPECT_EQ(second->startup_latest_id, 42);
  EXPECT_EQ(second->startup_resume_id, 7);
  EXPECT_EQ(query_int(check, "SELECT input_tokens FROM task_executions WHERE id = 1"), 5);
  EXPECT_EQ(query_int(check, "SELECT COUNT(*) FROM pragma_table_info('task_executions')"), 17);
}

TEST_F(TaskStoreOpening, SwitchesThatDoNotParseFallBackToTheLargestId) {
  const fs::path database = dir / "db.sqlite";
  {
    ASSERT_TRUE(base::prepare_database(database, base::MAIN_SCHEMA_SQL));
    base::Connection db = open_or_die(database);
    run_script(db, "INSERT INTO task_executions (id, task_type) VALUES (3, 'a'), (17, 'b');");
  }
  for (std::string_view text : {"12 ", "", "+", "9223372036854775808", "abc"}) {
    SCOPED_TRACE(text);
    auto store = open_task_store(database, {.startup_latest = std::string(text), .startup_resume = std::string(text)});
    ASSERT_TRUE(store) << store.error().message;
    EXPECT_EQ(store->startup_latest_id, 17);
    EXPECT_EQ(store->startup_resume_id, std::nullopt);
  }
  auto negative = open_task_store(database, {.startup_latest = "-3", .startup_resume = std::nullopt});
  ASSERT_TRUE(negative) << negative.error().message;
  EXPECT_EQ(negative->startup_latest_id, -3);
}

TEST_F(TaskStoreOpening, LockFileHeldByAnotherHolderKeepsItsContentAndDoesNotBlock) {
  const fs::path database = dir / "db.sqlite";
  const fs::path lock_path = dir / "db.executor.lock";
  { std::ofstream(lock_path) << "4242"; }
  auto held = base::LockFile::acquire(lock_path);
  ASSERT_TRUE(held) << held.error().message;
  auto store = open_task_store(database, {});
  ASSERT_TRUE(store) << store.error().message;
  EXPECT_EQ(read_file(lock_path), "4242");
  // Opened, not locked: the holder keeps the lock, and the store's descriptor is a separate open.
  auto contender = base::LockFile::try_acquire(lock_path);
  ASSERT_TRUE(contender) << contender.error().message;
  EXPECT_FALSE(*contender);
}

TEST_F(TaskStoreOpening, FailuresAreErrorsAndLeaveNothingOpen) {
  // The database path is a directory: the connection fails after the lock file was opened.
  const fs::path directory_database = dir / "db.sqlite";
  fs::create_directories(directory_database);
  const std::size_t descriptors = open_descriptor_count();
  auto not_a_file = open_task_store(directory_database, {});
  ASSERT_FALSE(not_a_file);
  EXPECT_TRUE(not_a_file.error().message.starts_with("Failed to open task queue database sqlite:" +
                                                      directory_database.string() + ": "))
      << not_a_file.error().message;
  EXPECT_EQ(open_descriptor_count(), descriptors);

  // The directory cannot be made: a plain file stands where it should be.
  const fs::path blocker = dir / "blocker";
  { std::ofstream(blocker) << "x"; }
  auto no_directory = open_task_store(blocker / "app" / "db.sqlite", {});
  ASSERT_FALSE(no_directory);
  EXPECT_TRUE(no_directory.error().message.starts_with((blocker / "app").string() + ": "))
      << no_directory.error().message;

  // The table's name taken by an index: the CREATE statement itself fails.
  const fs::path index_database = dir / "index.sqlite";
  {
    base::Connection db = open_or_die(index_database);
    run_script(db, "CREATE TABLE other (x INTEGER); CREATE INDEX task_executions ON other(x)");
  }
  auto taken = open_task_store(index_database, {});
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message,
            "Failed to ensure task_executions table: there is already an index named task_executions");

  // A table the store cannot complete (a view in its place) fails at the token columns, with SQLite's
  // message alone.
  const fs::path view_database = dir / "view.sqlite";
  {
    base::Connection db = open_or_die(view_database);
    run_script(db, "CREATE VIEW task_executions AS SELECT 1 AS id");
  }
  auto view = open_task_store(view_database, {});
  ASSERT_FALSE(view);
  EXPECT_EQ(view.error().message, "Cannot add a column to a view");

  // What the task commands answer meanwhile, in both languages.
  EXPECT_EQ(task_queue_unavailable(view.error()).message, "Task queue unavailable: " + view.error().message);
  base::set_process_locale("zh");
  EXPECT_EQ(task_queue_unavailable(base::Error{"disk full"}).message, "任务队列不可用：disk full");
  base::set_process_locale("en");
}

}  // namespace
}  // namespace veltra::models
