// The one place through which the database foundation logs.
//
// Every log line of the SQLite layer, preparation and the migrations goes through `log_sql`, under
// the target `veltra::sql` (connections, preparation, migrations) or `veltra::sql::query` (single
// statements, such as slow ones). Wiring the foundation to the process logger means changing
// sqlite_log.cpp alone.
#pragma once

#include <string_view>

namespace veltra::core {

enum class SqlLogLevel { debug, info, warn, error };

inline constexpr std::string_view sql_log_target = "veltra::sql";
inline constexpr std::string_view sql_query_log_target = "veltra::sql::query";

// Writes one log line; never fails.
void log_sql(SqlLogLevel level, std::string_view target, std::string_view message);

}  // namespace veltra::core
