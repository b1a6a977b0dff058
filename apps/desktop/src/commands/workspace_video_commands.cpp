// The workspace video commands over the core library's workspace media functions.
#include "commands/workspace_video_commands.hpp"

#include <utility>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/core/workspace_media/category_videos.hpp"
#include "veltra/core/workspace_media/playback_path.hpp"
#include "veltra/core/workspace_media/video_cards.hpp"
#include "veltra/core/workspace_media/video_publication.hpp"
#include "veltra/core/workspace_media/workspace_media_paths.hpp"

namespace veltra::desktop::commands {

base::Result<std::vector<WorkspaceVideoCard>> list_workspace_video_cards(std::int32_t workspace_id,
                                                                        const std::vector<std::string>& relative_paths) {
  auto cards = core::list_workspace_video_cards(base::app_database_path(), workspace_id, relative_paths,
                                                core::ffprobe_duration_probe());
  if (!cards) return std::unexpected(cards.error());
  std::vector<WorkspaceVideoCard> out;
  out.reserve(cards->size());
  for (core::VideoCardDetails& card : *cards) {
    out.push_back({std::move(card.relative_path), card.duration_ms, std::move(card.thumbnail_path),
                   std::move(card.creator_name)});
  }
  return out;
}

base::Result<std::vector<WorkspaceCategoryVideo>> list_workspace_category_videos(std::int32_t workspace_id) {
  auto videos = core::list_workspace_category_videos(base::app_database_path(), workspace_id);
  if (!videos) return std::unexpected(videos.error());
  std::vector<WorkspaceCategoryVideo> out;
  out.reserve(videos->size());
  for (core::CategoryVideoDetails& video : *videos) {
    WorkspaceCategoryVideo record;
    record.media_file_id = video.media_file_id;
    record.relative_path = std::move(video.relative_path);
    record.file_name = std::move(video.file_name);
    record.thumbnail_path = std::move(video.thumbnail_path);
    record.file_size_bytes = video.file_size_bytes;
    record.duration_ms = video.duration_ms;
    record.categories = std::move(video.categories);
    record.scenes = std::move(video.scenes);
    out.push_back(std::move(record));
  }
  return out;
}

base::Result<std::optional<std::string>> get_workspace_video_source_url(std::int32_t workspace_id,
                                                                        const std::string& relative_path) {
  return core::get_workspace_video_source_url(base::app_database_path(), workspace_id, relative_path);
}

base::Result<std::optional<nlohmann::json>> get_workspace_cached_video_publication(std::int32_t workspace_id,
                                                                                   const std::string& relative_path) {
  return core::get_workspace_cached_video_publication(base::app_database_path(), workspace_id, relative_path);
}

base::Result<std::optional<nlohmann::json>> get_workspace_video_publication(std::int32_t workspace_id,
                                                                            const std::string& relative_path) {
  return core::get_workspace_video_publication(base::app_database_path(), workspace_id, relative_path,
                                               core::yt_dlp_metadata_fetcher(), core::select_download_cookies);
}

base::Result<std::optional<std::string>> get_workspace_video_description(std::int32_t workspace_id,
                                                                         const std::string& relative_path) {
  return core::get_workspace_video_description(base::app_database_path(), workspace_id, relative_path,
                                               core::yt_dlp_metadata_fetcher(), core::select_download_cookies);
}

base::Result<double> get_workspace_media_duration_seconds(std::int32_t workspace_id,
                                                          const std::string& media_file_path) {
  return core::workspace_media_duration_seconds(base::app_database_path(), workspace_id, media_file_path,
                                                core::ffprobe_duration_probe());
}

base::Result<std::string> get_workspace_video_playback_path(const bindings::AppContext& context,
                                                            std::int32_t workspace_id,
                                                            const std::string& relative_path) {
  core::PlaybackServices services;
  services.send_progress = [&](std::uint8_t percent, std::string_view phase) -> base::Result<void> {
    if (context.emit_event) {
      context.emit_event("workspace-proxy-video-progress", nlohmann::json{{"workspaceId", workspace_id},
                                                                          {"relativePath", relative_path},
                                                                          {"progressPercent", percent},
                                                                          {"phase", phase}});
    }
    return {};
  };
  services.encode_proxy = core::ffmpeg_proxy_video_encoder();
  return core::get_workspace_video_playback_path(base::app_database_path(), workspace_id, relative_path, services);
}

}  // namespace veltra::desktop::commands
