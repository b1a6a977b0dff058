// Reading `video_cache`: one statement, all rows.
#include "veltra/models/video_cache/video_cache_entries.hpp"

namespace veltra::models {

base::Result<std::vector<VideoCacheEntry>> list_video_cache_entries(base::Connection& connection) {
  auto statement = connection.prepare(
      "SELECT relative_path, source_url, opened_at, downloaded_at FROM video_cache "
      "ORDER BY COALESCE(opened_at, downloaded_at), relative_path");
  if (!statement) return std::unexpected(statement.error());
  return statement->fetch_all([](const base::Row& row) -> base::Result<VideoCacheEntry> {
    auto columns = row.columns<std::string, std::string, std::optional<std::int64_t>, std::int64_t>();
    if (!columns) return std::unexpected(columns.error());
    auto& [relative_path, source_url, opened_at, downloaded_at] = *columns;
    return VideoCacheEntry{std::move(relative_path), std::move(source_url), opened_at, downloaded_at};
  });
}

}  // namespace veltra::models
