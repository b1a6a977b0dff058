// Opening the workspace video cache (see the header).
#include "veltra/core/video_cache/video_cache_store.hpp"

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::core {
namespace {

// The video cache tables and the back-fill from platform source videos with a recorded relative path.
constexpr std::string_view kOpenVideoCacheSql[] = {
    "CREATE TABLE IF NOT EXISTS video_cache (relative_path TEXT PRIMARY KEY, source_url TEXT NOT NULL, "
    "downloaded_at INTEGER NOT NULL DEFAULT (unixepoch() * 1000), opened_at INTEGER)",
    "CREATE TABLE IF NOT EXISTS video_download_staging (path TEXT PRIMARY KEY)",
    "INSERT OR IGNORE INTO video_cache (relative_path, source_url, downloaded_at) "
    "SELECT json_extract(metadata_json, '$.relativePath'), canonical_url, created_at * 1000 FROM source_videos "
    "WHERE platform IN ('bilibili', 'youtube', 'xiaohongshu', 'douyin', 'kuaishou', 'xiaoyuzhou') "
    "AND metadata_json IS NOT NULL AND json_valid(metadata_json) "
    "AND json_type(metadata_json, '$.relativePath') = 'text'",
};

constexpr std::string_view kVideoCacheTarget = "veltra::core::models::video_cache";

base::Error video_cache_db_error(const base::Error& error) {
  VELTRA_LOG_ERROR(kVideoCacheTarget, "Video cache database operation failed: " + error.message);
  return base::Error{base::translate("space.io")};
}

}  // namespace

base::Result<void> create_video_cache_tables(base::Connection& connection) {
  for (std::string_view sql : kOpenVideoCacheSql) {
    if (auto done = connection.execute(sql); !done) return done;
  }
  return {};
}

base::Result<base::Connection> open_video_cache(const std::filesystem::path& root) {
  auto db_path = base::workspace_file_db_path(root);
  if (!db_path) return std::unexpected(video_cache_db_error(db_path.error()));
  if (auto prepared = base::prepare_database(*db_path, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(video_cache_db_error(prepared.error()));
  }
  auto connection = base::Connection::open(*db_path);
  if (!connection) return std::unexpected(video_cache_db_error(connection.error()));
  if (auto ready = create_video_cache_tables(*connection); !ready) {
    return std::unexpected(video_cache_db_error(ready.error()));
  }
  return std::move(*connection);
}

}  // namespace veltra::core
