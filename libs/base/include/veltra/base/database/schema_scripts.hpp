// The schema scripts that database preparation runs, compiled in from libs/base/src/database/sql/.
//
// `MAIN_SCHEMA_SQL` (application and workspace databases) and `VECTOR_SCHEMA_SQL` (workspace vector
// databases) consist of statements that can run any number of times on the same file: tables and
// indexes IF NOT EXISTS, retired tables DROP … IF EXISTS, seed rows INSERT OR IGNORE. Neither changes
// an existing table; the migration pass does that. Both begin with "PRAGMA foreign_keys = ON;".
// The vector script needs the sqlite-vec extension registered first (`ensure_sqlite_vec_extension`).
#pragma once

#include <string_view>

#include "veltra/embedded/veltra_base.hpp"

namespace veltra::base {

// Bound by reference so that both are usable during static initialisation.
inline const std::string_view& MAIN_SCHEMA_SQL = embedded::libs_base_src_database_sql_main_schema_sql;
inline const std::string_view& VECTOR_SCHEMA_SQL = embedded::libs_base_src_database_sql_vector_schema_sql;

}  // namespace veltra::base
