// The proxy row reads and writes and the category listing over `media_files`.
#include "veltra/models/media/media_playback_store.hpp"

namespace veltra::models {

base::Result<std::optional<MediaProxySourceRow>> find_media_proxy_source(base::Connection& connection,
                                                                         std::int64_t media_file_id) {
  auto statement = connection.prepare(
      "SELECT id, file_path, media_type, duration_ms, proxy_video_path FROM media_files WHERE id = ? LIMIT 1");
  if (!statement) return std::unexpected(statement.error());
  statement->bind_all(media_file_id);
  return statement->fetch_optional([](const base::Row& row) -> base::Result<MediaProxySourceRow> {
    auto columns = row.columns<std::int64_t, std::string, std::string, std::optional<std::int64_t>,
                               std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, file_path, media_type, duration, proxy] = *columns;
    return MediaProxySourceRow{id, std::move(file_path), std::move(media_type), duration, std::move(proxy)};
  });
}

base::Result<void> set_media_file_proxy_video_path(base::Connection& connection, std::int64_t media_file_id,
                                                   std::string_view proxy_path, std::int64_t timestamp) {
  return connection.execute("UPDATE media_files SET proxy_video_path = ?, updated_at = ? WHERE id = ?", proxy_path,
                            timestamp, media_file_id);
}

base::Result<std::vector<CategoryVideoRow>> list_category_video_rows(base::Connection& connection,
                                                                     std::int64_t workspace_id) {
  auto statement = connection.prepare(
      "SELECT f.id, COALESCE(rp.metadata_value, f.file_name), f.file_name, f.file_size_bytes, f.duration_ms "
      "FROM media_files f "
      "LEFT JOIN media_file_metadata rp ON rp.media_file_id = f.id AND rp.metadata_key = 'relative_path' "
      "LEFT JOIN media_file_metadata st ON st.media_file_id = f.id AND st.metadata_key = 'index_status' "
      "WHERE f.project_space_id = ? AND f.media_type = 'video' "
      "AND (st.metadata_value IS NULL OR st.metadata_value = 'completed') "
      "ORDER BY f.updated_at DESC, f.id DESC");
  if (!statement) return std::unexpected(statement.error());
  statement->bind_all(workspace_id);
  return statement->fetch_all([](const base::Row& row) -> base::Result<CategoryVideoRow> {
    auto columns = row.columns<std::int64_t, std::string, std::string, std::optional<std::int64_t>,
                               std::optional<std::int64_t>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, relative, name, size, duration] = *columns;
    return CategoryVideoRow{id, std::move(relative), std::move(name), size, duration};
  });
}

}  // namespace veltra::models
