#include <string>

#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/tasks/task_execution_row.hpp"

namespace veltra::models {
namespace {

using base::Connection;
using base::Result;
using base::TempDirectory;

class TaskExecutionRowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = Connection::open(dir / "db.sqlite", {.create_if_missing = true});
    ASSERT_TRUE(opened.has_value()) << opened.error().message;
    connection.emplace(std::move(*opened));
    ASSERT_TRUE(connection
                    ->execute_script(
                        "CREATE TABLE task_executions (id INTEGER PRIMARY KEY, project_space_id INTEGER, "
                        "media_file_id INTEGER, task_type TEXT NOT NULL, status TEXT NOT NULL, engine_name TEXT, "
                        "parameters_json TEXT, result_json TEXT, error_message TEXT, progress REAL, "
                        "queued_at INTEGER, started_at INTEGER, completed_at INTEGER, created_at INTEGER NOT NULL, "
                        "updated_at INTEGER NOT NULL);"
                        "INSERT INTO task_executions VALUES (1, 7, 9, 'transcription', 'completed', 'whisper', "
                        "'{\"workspaceId\":7}', '{}', NULL, 1.0, 100, 200, 300, 50, 300);"
                        "INSERT INTO task_executions VALUES (2, NULL, NULL, 'video_download', 'queued', NULL, NULL, "
                        "NULL, NULL, 0, 100, NULL, NULL, 60, 61);"
                        "INSERT INTO task_executions VALUES (3, 7, 9, 'summary', 'failed', NULL, NULL, NULL, 'x', "
                        "'half', NULL, NULL, NULL, 70, 71);")
                    .has_value());
  }

  Result<TaskExecution> read(const std::string& columns, int id) {
    auto statement = connection->prepare("SELECT " + columns + " FROM task_executions WHERE id = " +
                                         std::to_string(id) + " LIMIT 1");
    if (!statement) return std::unexpected(statement.error());
    auto more = statement->step();
    if (!more) return std::unexpected(more.error());
    EXPECT_TRUE(*more);
    return read_task_execution_row(statement->row());
  }

  TempDirectory dir;
  std::optional<Connection> connection;
};

TEST_F(TaskExecutionRowTest, MapsEveryColumnByPosition) {
  auto done = read(std::string(kTaskExecutionColumns), 1);
  ASSERT_TRUE(done.has_value()) << done.error().message;
  EXPECT_EQ(*done, (TaskExecution{1, 7, 9, "transcription", "completed", "whisper", "{\"workspaceId\":7}", "{}",
                                  std::nullopt, 1.0, 100, 200, 300, 50, 300}));

  // Never started, and its workspace and media file deleted: absent fields, no error.
  auto pending = read(std::string(kTaskExecutionColumns), 2);
  ASSERT_TRUE(pending.has_value()) << pending.error().message;
  EXPECT_FALSE(pending->project_space_id);
  EXPECT_FALSE(pending->media_file_id);
  EXPECT_FALSE(pending->started_at);
  EXPECT_FALSE(pending->completed_at);
  EXPECT_EQ(pending->progress, 0.0);  // an INTEGER stored in a REAL column reads as a float
  EXPECT_EQ(pending->queued_at, 100);
}

TEST_F(TaskExecutionRowTest, FailsAtTheFirstBadColumn) {
  // Text stored in `progress`.
  auto bad = read(std::string(kTaskExecutionColumns), 3);
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().message.find("progress"), std::string::npos) << bad.error().message;

  // Fewer columns than the mapping reads.
  auto short_row = read("id, project_space_id, media_file_id", 1);
  ASSERT_FALSE(short_row.has_value());

  // The same columns in another order do not map.
  auto reordered = read(
      "id, project_space_id, media_file_id, status, task_type, engine_name, parameters_json, result_json, "
      "error_message, progress, queued_at, started_at, completed_at, updated_at, created_at",
      1);
  ASSERT_TRUE(reordered.has_value());
  EXPECT_EQ(reordered->task_type, "completed");  // wrong values: the order is part of the contract
}

}  // namespace
}  // namespace veltra::models
