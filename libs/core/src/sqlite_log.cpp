// Log shim of the database foundation: until it is wired to the process logger, warnings and
// errors go to standard error and lower levels are dropped.
#include "sqlite_log.hpp"

#include <cstdio>

#include <fmt/core.h>

namespace veltra::core {

void log_sql(SqlLogLevel level, std::string_view target, std::string_view message) {
  std::string_view name;
  switch (level) {
    case SqlLogLevel::debug:
    case SqlLogLevel::info:
      return;
    case SqlLogLevel::warn:
      name = "WARN";
      break;
    case SqlLogLevel::error:
      name = "ERROR";
      break;
  }
  fmt::print(stderr, "{} {}: {}\n", name, target, message);
}

}  // namespace veltra::core
