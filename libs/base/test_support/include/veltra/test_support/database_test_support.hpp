// Helpers for tests on real SQLite files (made in a TempDirectory, temp_directory.hpp): opening and
// running scripts that fail the test on error, and a snapshot of a whole database (schema and every
// row) to show that an operation changed nothing.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/sqlite/sqlite.hpp"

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

}  // namespace veltra::base::testing
