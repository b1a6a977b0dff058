// Removal of stale video cache rows at start-up.
#include "veltra/core/video_cache/video_cache_prune.hpp"
#include "veltra/core/video_cache/video_cache_store.hpp"

#include <fmt/format.h>

#include <string>
#include <system_error>

#include "config/store_files.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kStartupTarget = "veltra::core::startup";
constexpr std::string_view kVideoCacheTarget = "veltra::core::models::video_cache";

// The file a cached row names inside `root`, or nothing when the relative path is unsafe or malformed.
std::optional<fs::path> resolve_cached_path(const fs::path& root, const std::string& relative) {
  if (relative.empty() || relative.find('\0') != std::string::npos) return std::nullopt;
  fs::path rel(relative);
  if (rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return std::nullopt;
  for (const fs::path& part : rel) {
    if (part == "..") return std::nullopt;
  }
  return root / rel;
}

bool is_existing_regular_file(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

base::Error video_cache_db_error(const base::Error& error) {
  VELTRA_LOG_ERROR(kVideoCacheTarget, "Video cache database operation failed: " + error.message);
  return base::Error{base::translate("space.io")};
}

// The database part of one workspace's prune; SQLite's error on the first failure.
base::Result<std::uint64_t> prune_rows(const fs::path& root, const fs::path& db_path, std::uint64_t& removed) {
  auto prepared = base::prepare_database(db_path, base::MAIN_SCHEMA_SQL);
  if (!prepared) return std::unexpected(prepared.error());
  auto connection = base::Connection::open(db_path);
  if (!connection) return std::unexpected(connection.error());
  if (auto created = create_video_cache_tables(*connection); !created) return std::unexpected(created.error());
  auto statement = connection->prepare(
      "SELECT relative_path, source_url, opened_at, downloaded_at FROM video_cache "
      "ORDER BY COALESCE(opened_at, downloaded_at), relative_path");
  if (!statement) return std::unexpected(statement.error());
  auto rows = statement->fetch_all([](const base::Row& row) { return row.get<std::string>(0); });
  if (!rows) return std::unexpected(rows.error());
  for (const std::string& relative : *rows) {
    auto file = resolve_cached_path(root, relative);
    if (!file || is_existing_regular_file(*file)) continue;
    if (auto deleted = connection->execute("DELETE FROM video_cache WHERE relative_path = ?", relative); !deleted) {
      return std::unexpected(deleted.error());
    }
    ++removed;
  }
  return removed;
}

}  // namespace

base::Result<std::uint64_t> prune_workspace_video_cache(const fs::path& root) {
  std::error_code ec;
  if (!fs::is_directory(root, ec)) return std::uint64_t{0};
  auto db_path = base::workspace_file_db_path(root);
  if (!db_path || !detail::metadata_readable(*db_path)) return std::uint64_t{0};
  std::uint64_t removed = 0;
  auto pruned = prune_rows(root, *db_path, removed);
  if (!pruned) return std::unexpected(video_cache_db_error(pruned.error()));
  return removed;
}

void prune_video_cache_at_startup(const std::vector<fs::path>& roots) {
  for (const fs::path& root : roots) {
    auto removed = prune_workspace_video_cache(root);
    if (!removed) {
      VELTRA_LOG_WARN(kStartupTarget,
                      fmt::format("Startup video cache prune failed for {}: {}", root.string(), removed.error().message));
    } else if (*removed > 0) {
      VELTRA_LOG_INFO(kStartupTarget,
                      fmt::format("Startup video cache prune removed {} stale entries for {}", *removed, root.string()));
    }
  }
}

}  // namespace veltra::core
