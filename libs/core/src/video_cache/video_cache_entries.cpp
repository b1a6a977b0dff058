// Reading the workspace video cache list (see the header).
#include "veltra/core/video_cache/video_cache_entries.hpp"

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::core {
namespace {

constexpr std::string_view kListVideoCacheSql =
    "SELECT relative_path, source_url, opened_at, downloaded_at FROM video_cache "
    "ORDER BY COALESCE(opened_at, downloaded_at), relative_path";

}  // namespace

base::Error video_cache_db_error(const base::Error& error) {
  VELTRA_LOG_ERROR(video_cache_log_target, "Video cache database operation failed: " + error.message);
  return base::Error{base::translate("space.io")};
}

base::Result<std::vector<VideoCacheEntry>> list_video_cache_entries(base::Connection& connection) {
  auto statement = connection.prepare(kListVideoCacheSql);
  if (!statement) return std::unexpected(video_cache_db_error(statement.error()));
  auto rows = statement->fetch_all([](const base::Row& row) -> base::Result<VideoCacheEntry> {
    auto columns = row.columns<std::string, std::string, std::optional<std::int64_t>, std::int64_t>();
    if (!columns) return std::unexpected(columns.error());
    auto& [relative_path, source_url, opened_at, downloaded_at] = *columns;
    return VideoCacheEntry{std::move(relative_path), std::move(source_url), opened_at, downloaded_at};
  });
  if (!rows) return std::unexpected(video_cache_db_error(rows.error()));
  return std::move(*rows);
}

}  // namespace veltra::core
