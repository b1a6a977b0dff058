// Creation of the favourites tables and the owner and cover lookups of the workspace video views.
#include "veltra/models/favorites/favorite_video_store.hpp"

namespace veltra::models {

base::Result<base::Connection> ensure_favorite_tables(const std::filesystem::path& app_database) {
  auto connection = base::Connection::open(app_database, {.create_if_missing = true});
  if (!connection) return std::unexpected(connection.error());
  auto created = connection->execute_script(
      "CREATE TABLE IF NOT EXISTS favorite_videos (\n"
      "        id INTEGER PRIMARY KEY AUTOINCREMENT,\n"
      "        website TEXT NOT NULL, account_id TEXT NOT NULL, folder_id TEXT NOT NULL, folder_name TEXT NOT NULL,\n"
      "        video_id TEXT NOT NULL, favorited_at REAL, data_json TEXT NOT NULL,\n"
      "        UNIQUE(website, account_id, folder_id, video_id)\n"
      "    );\n"
      "CREATE TABLE IF NOT EXISTS favorite_folders (website TEXT NOT NULL, account_id TEXT NOT NULL, "
      "folder_id TEXT NOT NULL, data_json TEXT NOT NULL, PRIMARY KEY(website, account_id, folder_id));");
  if (!created) return std::unexpected(created.error());
  return std::move(*connection);
}

base::Result<std::vector<BilibiliFavoriteOwner>> list_bilibili_favorite_owners(base::Connection& connection) {
  auto statement = connection.prepare(
      "SELECT video_id, COALESCE(CAST(json_extract(data_json, '$.title') AS TEXT), ''), "
      "COALESCE(CAST(json_extract(data_json, '$.owner') AS TEXT), '') FROM favorite_videos WHERE website = 'bilibili'");
  if (!statement) return std::unexpected(statement.error());
  return statement->fetch_all([](const base::Row& row) -> base::Result<BilibiliFavoriteOwner> {
    auto columns = row.columns<std::string, std::string, std::string>();
    if (!columns) return std::unexpected(columns.error());
    auto& [video_id, title, owner] = *columns;
    return BilibiliFavoriteOwner{std::move(video_id), std::move(title), std::move(owner)};
  });
}

base::Result<std::vector<std::pair<std::string, std::string>>> list_youtube_favorite_owners(
    base::Connection& connection) {
  auto statement = connection.prepare(
      "SELECT video_id, MIN(TRIM(json_extract(data_json, '$.owner'))) FROM favorite_videos WHERE website = 'youtube' "
      "AND TRIM(COALESCE(json_extract(data_json, '$.owner'), '')) != '' GROUP BY video_id "
      "HAVING COUNT(DISTINCT TRIM(json_extract(data_json, '$.owner'))) = 1");
  if (!statement) return std::unexpected(statement.error());
  return statement->fetch_all([](const base::Row& row) -> base::Result<std::pair<std::string, std::string>> {
    auto columns = row.columns<std::string, std::string>();
    if (!columns) return std::unexpected(columns.error());
    return std::pair{std::move(std::get<0>(*columns)), std::move(std::get<1>(*columns))};
  });
}

base::Result<std::optional<std::string>> find_favorite_cover(base::Connection& connection, std::string_view website,
                                                             std::string_view video_id) {
  return connection.query_optional_value<std::string>(
      "SELECT json_extract(data_json, '$.cover') FROM favorite_videos WHERE website = ? AND video_id = ? "
      "AND TRIM(COALESCE(json_extract(data_json, '$.cover'), '')) != '' ORDER BY id DESC LIMIT 1",
      website, video_id);
}

}  // namespace veltra::models
