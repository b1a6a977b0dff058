// Helpers for tests on real SQLite files (made in a TempDirectory, temp_directory.hpp): opening and
// running scripts that fail the test on error, a snapshot of a whole database (schema and every row)
// to show that an operation changed nothing, a second connection that holds the write lock, and a
// fixture with one prepared database per test.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::base::testing {

// Opens `path` or fails the test.
inline Connection open_or_die(const std::filesystem::path& path, OpenOptions options = {.create_if_missing = true}) {
  auto connection = Connection::open(path, options);
  if (!connection) {
    ADD_FAILURE() << "cannot open " << path << ": " << connection.error().message;
    std::abort();
  }
  return std::move(*connection);
}

// Runs a script or fails the test.
inline void run_script(Connection& connection, std::string_view script) {
  auto ran = connection.execute_script(script);
  ASSERT_TRUE(ran) << ran.error().message << "\nin: " << script;
}

inline std::vector<std::string> query_strings(Connection& connection, std::string_view sql) {
  auto statement = connection.prepare(sql);
  EXPECT_TRUE(statement) << statement.error().message;
  if (!statement) return {};
  auto rows = statement->fetch_all([](const Row& row) { return row.get<std::string>(0); });
  EXPECT_TRUE(rows) << rows.error().message;
  return rows ? *rows : std::vector<std::string>{};
}

inline std::int64_t query_int(Connection& connection, std::string_view sql) {
  auto value = connection.query_value<std::int64_t>(sql);
  EXPECT_TRUE(value) << value.error().message << "\nin: " << sql;
  return value ? *value : -1;
}

// Every catalogue entry and every row of every ordinary table, as sorted text lines.
inline std::vector<std::string> database_snapshot(Connection& connection) {
  std::vector<std::string> lines = query_strings(
      connection,
      "SELECT type || ' ' || name || ' ' || tbl_name || ' ' || COALESCE(sql, '') FROM sqlite_master ORDER BY name");
  for (const std::string& table : query_strings(connection,
                                                "SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                                "sql NOT LIKE 'CREATE VIRTUAL TABLE%' ORDER BY name")) {
    std::vector<std::string> columns;
    for (const std::string& column :
         query_strings(connection, fmt::format("SELECT name FROM pragma_table_info({})", "'" + table + "'"))) {
      columns.push_back(fmt::format("quote({})", quote_sql_identifier(column)));
    }
    std::string select = "''";
    if (!columns.empty()) {
      select.clear();
      for (std::size_t i = 0; i < columns.size(); ++i) select += (i ? " || '|' || " : "") + columns[i];
    }
    std::vector<std::string> rows =
        query_strings(connection, fmt::format("SELECT {} FROM {}", select, quote_sql_identifier(table)));
    std::sort(rows.begin(), rows.end());
    for (std::string& row : rows) lines.push_back(table + ": " + row);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

// Opens `path` without a busy timeout, so that a statement meeting another connection's lock fails at
// once instead of waiting, or fails the test.
inline Connection open_without_waiting_or_die(const std::filesystem::path& path) {
  return open_or_die(path, {.busy_timeout = std::chrono::milliseconds(0)});
}

// A second connection to the database at `path` that holds its write lock (an open immediate
// transaction) until `release` or the end of its scope. Fails the test when the lock cannot be taken.
class HeldWriteLock {
 public:
  explicit HeldWriteLock(const std::filesystem::path& path) : connection_(open_without_waiting_or_die(path)) {
    auto lock = connection_.begin(TransactionKind::immediate);
    if (!lock) {
      ADD_FAILURE() << "cannot take the write lock of " << path << ": " << lock.error().message;
      std::abort();
    }
    lock_.emplace(std::move(*lock));
  }

  // Rolls the holding transaction back, freeing the lock; errors: SQLite's message.
  Result<void> release() { return lock_->rollback(); }

 private:
  Connection connection_;
  std::optional<Transaction> lock_;
};

// What a DatabaseTest prepares: the schema script (schema_scripts.hpp), whether sqlite-vec is
// registered first (the vector schema needs it), whether the messages are switched to English, the
// file's name in the test's temporary directory, and rows to add once the database is open. The views
// are kept by the fixture: pass constants.
struct DatabaseTestOptions {
  std::string_view schema = MAIN_SCHEMA_SQL;
  bool sqlite_vec = false;
  bool english = true;
  std::string_view file_name = "db.sqlite";
  std::string_view fixture_sql = {};
};

// A fixture with one database per test: prepared with its schema in a fresh temporary directory,
// opened as `db()`, and filled with the fixture rows. Derived fixtures that override SetUp call this
// one first.
class DatabaseTest : public ::testing::Test {
 protected:
  explicit DatabaseTest(DatabaseTestOptions options = {}) : options_(options) {}

  void SetUp() override {
    if (options_.english) set_process_locale("en");
    if (options_.sqlite_vec) {
      auto registered = ensure_sqlite_vec_extension();
      ASSERT_TRUE(registered) << registered.error().message;
    }
    auto prepared = prepare_database(path_, options_.schema);
    ASSERT_TRUE(prepared) << prepared.error().message;
    connection_.emplace(open_or_die(path_));
    if (!options_.fixture_sql.empty()) run_script(db(), options_.fixture_sql);
  }

  Connection& db() { return *connection_; }

 private:
  DatabaseTestOptions options_;  // before path_, which is made from it

 protected:
  TempDirectory temp_;
  std::filesystem::path path_ = temp_ / options_.file_name;
  std::optional<Connection> connection_;
};

}  // namespace veltra::base::testing
