// Database preparation, once per process for each file and script.
#include "veltra/base/database/database_preparation.hpp"

#include <sys/stat.h>

#include <functional>
#include <mutex>
#include <unordered_set>

#include <fmt/core.h>

#include "veltra/base/logging/log.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/schema_migrations.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::base {

namespace {

struct DbPoolKeyHash {
  std::size_t operator()(const DbPoolKey& key) const {
    return std::filesystem::hash_value(key.path) ^ (key.script_hash * 0x9e3779b97f4a7c15ULL);
  }
};

// The files prepared in this process. The mutex is held for a whole preparation, so preparations
// run one at a time, whichever files they concern.
struct PreparedDatabases {
  std::mutex mutex;
  std::unordered_set<DbPoolKey, DbPoolKeyHash> keys;
};

PreparedDatabases& prepared_databases() {
  static PreparedDatabases prepared;
  return prepared;
}

}  // namespace

Result<std::string> prepare_database(const std::filesystem::path& path, std::string_view script) {
  if (auto parent = ensure_sqlite_parent_dir(path); !parent) return std::unexpected(parent.error());
  std::string url = sqlite_url_for_path(path);
  DbPoolKey key = db_pool_key(path, script);

  PreparedDatabases& prepared = prepared_databases();
  std::lock_guard lock(prepared.mutex);
  struct stat info{};
  bool readable = ::stat(path.c_str(), &info) == 0;
  if (readable && S_ISREG(info.st_mode) && prepared.keys.contains(key)) return url;
  if (!readable) prepared.keys.erase(key);  // the file was deleted since it was prepared

  auto connection = Connection::open(path, OpenOptions{.create_if_missing = true});
  if (!connection) return fail(fmt::format("Failed to open SQLite database {}: {}", url, connection.error().message));
  if (auto ran = connection->execute_script(script); !ran) {
    return fail(fmt::format("Failed to initialize SQLite database from SQL script: {}", ran.error().message));
  }
  if (auto migrated = migrate_schema(*connection); !migrated) return std::unexpected(migrated.error());
  if (auto closed = connection->close(); !closed) {
    return fail(fmt::format("Failed to close SQLite database {}: {}", url, closed.error().message));
  }
  prepared.keys.insert(std::move(key));
  log::write(log::Level::info, log::kSqlTarget, fmt::format("Prepared SQLite database {}", path.string()));
  return url;
}

}  // namespace veltra::base
