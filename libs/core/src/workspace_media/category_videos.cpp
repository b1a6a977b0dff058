// The category listing of a workspace's indexed videos.
#include "veltra/core/workspace_media/category_videos.hpp"

#include <fmt/format.h>

#include <limits>

#include "veltra/core/workspace_media/workspace_media_paths.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/models/media/media_playback_store.hpp"
#include "veltra/models/shots/video_shot_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {

base::Result<std::vector<CategoryVideoDetails>> list_workspace_category_videos(
    const std::filesystem::path& app_database, std::int64_t workspace_id) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  auto db_path = resolve_workspace_db_path(workspace->local_path);
  if (!db_path) return std::unexpected(db_path.error());
  auto vector_db_path = resolve_workspace_vector_db_path(workspace->local_path);
  if (!vector_db_path) return std::unexpected(vector_db_path.error());
  std::vector<models::CategoryVideoRow> rows;
  {
    auto connection = models::open_media_files_database(*db_path);
    if (!connection) return std::unexpected(connection.error());
    auto listed = models::list_category_video_rows(*connection, workspace_id);
    if (!listed) return base::fail_with("Failed to load workspace category videos: ", listed.error());
    rows = std::move(*listed);
  }
  std::vector<CategoryVideoDetails> videos;
  videos.reserve(rows.size());
  for (models::CategoryVideoRow& row : rows) {
    auto shots = models::list_video_shots(*vector_db_path, row.id);
    if (!shots) return std::unexpected(shots.error());
    std::optional<std::string> thumbnail;
    for (const models::VideoShotRecord& shot : *shots) {
      if (shot.thumbnail_path) {
        thumbnail = shot.thumbnail_path;
        break;
      }
    }
    if (row.id < std::numeric_limits<std::int32_t>::min() || row.id > std::numeric_limits<std::int32_t>::max()) {
      return base::fail(fmt::format("Invalid category media file ID: {}", row.id));
    }
    CategoryVideoDetails video;
    video.media_file_id = static_cast<std::int32_t>(row.id);
    video.relative_path = std::move(row.relative_path);
    video.file_name = std::move(row.file_name);
    video.thumbnail_path = std::move(thumbnail);
    if (row.file_size_bytes) video.file_size_bytes = static_cast<double>(*row.file_size_bytes);
    if (row.duration_ms) video.duration_ms = static_cast<double>(*row.duration_ms);
    videos.push_back(std::move(video));
  }
  return videos;
}

}  // namespace veltra::core
