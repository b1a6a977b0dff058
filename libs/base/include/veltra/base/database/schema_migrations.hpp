// The migration pass: brings database files written by older versions up to the current layout.
//
// Files carry no schema version. Each of the pass's fifteen steps inspects the catalogue
// (`sqlite_master`, `pragma_table_info`) and acts only on an old layout, so one pass serves the
// application, workspace and vector databases alike and a second pass changes nothing (apart from
// paragraphs for chapters added since). Small changes (one column, one index) commit on their own;
// moves of data run in one transaction each, holding the write lock from their inspection on.
//
// Another process may migrate the same file at the same moment (the desktop application and the
// command-line program share files): a column it added or dropped first counts as done here, and the
// data moves re-inspect under the write lock, so neither process fails.
#pragma once

#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::base {

// Runs the fifteen steps in order on `connection`, stopping at the first failure and returning its
// text (a fixed beginning naming the step's action, then SQLite's message). Steps before a failure
// stay applied; a data move that fails is rolled back.
Result<void> migrate_schema(Connection& connection);

// Whether the file has a table called `table`. Errors: SQLite's message.
Result<bool> table_exists(Connection& connection, std::string_view table);

// Whether `table` has a column called `column` (exact text). Errors: SQLite's message.
Result<bool> column_exists(Connection& connection, std::string_view table, std::string_view column);

// Adds `column` to `table` with the SQL `definition` ("TEXT NOT NULL DEFAULT ''"). A column that
// another connection added first ("duplicate column name") counts as success. Errors: SQLite's message.
Result<void> add_column(Connection& connection, std::string_view table, std::string_view column,
                        std::string_view definition);

// Drops `column` from `table`. A column that another connection dropped first counts as success.
// Errors: SQLite's message (for example when an index uses the column).
Result<void> drop_column(Connection& connection, std::string_view table, std::string_view column);

}  // namespace veltra::base
