// Opening a workspace database with its video cache tables, and the cached link of one video.
#include "veltra/core/video_cache/video_cache_store.hpp"

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::core {
namespace {

constexpr std::string_view kVideoCacheTarget = "veltra::core::models::video_cache";

// The video cache tables and the back-fill from platform source videos with a recorded relative path.
constexpr std::string_view kVideoCacheTablesSql[] = {
    "CREATE TABLE IF NOT EXISTS video_cache (relative_path TEXT PRIMARY KEY, source_url TEXT NOT NULL, "
    "downloaded_at INTEGER NOT NULL DEFAULT (unixepoch() * 1000), opened_at INTEGER)",
    "CREATE TABLE IF NOT EXISTS video_download_staging (path TEXT PRIMARY KEY)",
    "INSERT OR IGNORE INTO video_cache (relative_path, source_url, downloaded_at) "
    "SELECT json_extract(metadata_json, '$.relativePath'), canonical_url, created_at * 1000 FROM source_videos "
    "WHERE platform IN ('bilibili', 'youtube', 'xiaohongshu', 'douyin', 'kuaishou', 'xiaoyuzhou') "
    "AND metadata_json IS NOT NULL AND json_valid(metadata_json) "
    "AND json_type(metadata_json, '$.relativePath') = 'text'",
};

base::Result<base::Connection> open_prepared(const std::filesystem::path& root) {
  auto db_path = base::workspace_file_db_path(root);
  if (!db_path) return std::unexpected(db_path.error());
  auto prepared = base::prepare_database(*db_path, base::MAIN_SCHEMA_SQL);
  if (!prepared) return std::unexpected(prepared.error());
  auto connection = base::Connection::open(*db_path);
  if (!connection) return std::unexpected(connection.error());
  if (auto created = create_video_cache_tables(*connection); !created) return std::unexpected(created.error());
  return std::move(*connection);
}

}  // namespace

base::Result<void> create_video_cache_tables(base::Connection& connection) {
  for (std::string_view sql : kVideoCacheTablesSql) {
    if (auto done = connection.execute(sql); !done) return std::unexpected(done.error());
  }
  return {};
}

base::Result<base::Connection> open_video_cache(const std::filesystem::path& root) {
  auto connection = open_prepared(root);
  if (!connection) {
    VELTRA_LOG_ERROR(kVideoCacheTarget, "Video cache database operation failed: " + connection.error().message);
    return base::fail(base::translate("space.io"));
  }
  return connection;
}

base::Result<std::optional<std::string>> video_cache_source_url(base::Connection& connection,
                                                                std::string_view relative_path) {
  return connection.query_optional_value<std::string>("SELECT source_url FROM video_cache WHERE relative_path = ?",
                                                      relative_path);
}

}  // namespace veltra::core
