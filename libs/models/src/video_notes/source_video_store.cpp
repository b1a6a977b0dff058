// Reads and member-wise repairs of `source_videos` rows for the workspace video views.
#include "veltra/models/video_notes/source_video_store.hpp"

namespace veltra::models {

base::Result<std::optional<SourceVideoPublicationRow>> find_source_video_publication(base::Connection& connection,
                                                                                     std::int64_t workspace_id,
                                                                                     std::string_view relative_path) {
  // The member as json_extract gives it: objects and arrays as JSON text, scalars as their SQL value
  // (a JSON null reads as a missing publication, a stored string as its bare text).
  auto statement = connection.prepare(
      "SELECT id, COALESCE(json_extract(metadata_json, '$.sourceUrl'), canonical_url), "
      "CAST(json_extract(metadata_json, '$.publication') AS TEXT) "
      "FROM source_videos WHERE project_space_id = ? AND json_extract(metadata_json, '$.relativePath') = ? "
      "AND platform IN ('bilibili', 'youtube', 'xiaohongshu', 'douyin', 'kuaishou', 'xiaoyuzhou') "
      "ORDER BY id DESC LIMIT 1");
  if (!statement) return std::unexpected(statement.error());
  statement->bind_all(workspace_id, relative_path);
  return statement->fetch_optional([](const base::Row& row) -> base::Result<SourceVideoPublicationRow> {
    auto columns = row.columns<std::int64_t, std::string, std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, link, publication] = *columns;
    return SourceVideoPublicationRow{id, std::move(link), std::move(publication)};
  });
}

base::Result<void> set_source_video_publication(base::Connection& connection, std::string_view publication_json,
                                                std::int64_t id) {
  return connection.execute(
      "UPDATE source_videos SET metadata_json = json_set(COALESCE(metadata_json, '{}'), '$.publication', json(?)) "
      "WHERE id = ?",
      publication_json, id);
}

base::Result<std::optional<SourceVideoDescriptionRow>> find_source_video_by_relative_path(
    base::Connection& connection, std::int64_t workspace_id, std::string_view relative_path) {
  auto statement = connection.prepare(
      "SELECT id, COALESCE(json_extract(metadata_json, '$.sourceUrl'), canonical_url), "
      "CASE WHEN json_type(metadata_json, '$.description') = 'text' "
      "THEN json_extract(metadata_json, '$.description') END "
      "FROM source_videos WHERE project_space_id = ? AND json_extract(metadata_json, '$.relativePath') = ? "
      "AND platform IN ('bilibili', 'youtube', 'douyin', 'kuaishou', 'xiaoyuzhou') ORDER BY id DESC LIMIT 1");
  if (!statement) return std::unexpected(statement.error());
  statement->bind_all(workspace_id, relative_path);
  return statement->fetch_optional([](const base::Row& row) -> base::Result<SourceVideoDescriptionRow> {
    auto columns = row.columns<std::int64_t, std::string, std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, link, description] = *columns;
    return SourceVideoDescriptionRow{id, std::move(link), std::move(description)};
  });
}

base::Result<void> set_source_video_description(base::Connection& connection, std::string_view description,
                                                std::int64_t id) {
  return connection.execute(
      "UPDATE source_videos SET metadata_json = json_set(COALESCE(metadata_json, '{}'), '$.description', ?) "
      "WHERE id = ?",
      description, id);
}

base::Result<std::optional<SourceVideoIdentity>> find_source_video_identity(base::Connection& connection,
                                                                            std::int64_t workspace_id,
                                                                            std::string_view relative_path) {
  auto statement = connection.prepare(
      "SELECT id, platform, remote_video_id FROM source_videos WHERE project_space_id = ? "
      "AND json_extract(metadata_json, '$.relativePath') = ? ORDER BY id DESC LIMIT 1");
  if (!statement) return std::unexpected(statement.error());
  statement->bind_all(workspace_id, relative_path);
  return statement->fetch_optional([](const base::Row& row) -> base::Result<SourceVideoIdentity> {
    auto columns = row.columns<std::int64_t, std::string, std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [id, platform, remote] = *columns;
    return SourceVideoIdentity{id, std::move(platform), std::move(remote)};
  });
}

base::Result<std::vector<SourceVideoCreatorRow>> list_source_video_creators(base::Connection& connection,
                                                                            std::int64_t workspace_id) {
  auto statement = connection.prepare(
      "SELECT CAST(json_extract(metadata_json, '$.relativePath') AS TEXT), platform, remote_video_id, "
      "COALESCE(NULLIF(TRIM(json_extract(metadata_json, '$.creatorName')), ''), "
      "NULLIF(TRIM(json_extract(metadata_json, '$.publication.uploader')), ''), "
      "NULLIF(TRIM(json_extract(metadata_json, '$.publication.channel')), '')) "
      "FROM source_videos WHERE project_space_id = ? AND json_extract(metadata_json, '$.relativePath') IS NOT NULL "
      "ORDER BY id DESC");
  if (!statement) return std::unexpected(statement.error());
  statement->bind_all(workspace_id);
  return statement->fetch_all([](const base::Row& row) -> base::Result<SourceVideoCreatorRow> {
    auto columns =
        row.columns<std::string, std::string, std::optional<std::string>, std::optional<std::string>>();
    if (!columns) return std::unexpected(columns.error());
    auto& [path, platform, remote, creator] = *columns;
    return SourceVideoCreatorRow{std::move(path), std::move(platform), std::move(remote), std::move(creator)};
  });
}

}  // namespace veltra::models
