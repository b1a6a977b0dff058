// The library commands about one workspace's videos: the poster cards, the category list, the source
// link, publication and description of a downloaded video, a media file's duration and the file the
// player loads. Each parses nothing beyond its arguments, calls the workspace media functions of the
// core library with the application database and answers their result or error text.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bindings/app_context.hpp"
#include "commands/command_records.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::desktop::commands {

base::Result<std::vector<WorkspaceVideoCard>> list_workspace_video_cards(std::int32_t workspace_id,
                                                                        const std::vector<std::string>& relative_paths);

base::Result<std::vector<WorkspaceCategoryVideo>> list_workspace_category_videos(std::int32_t workspace_id);

base::Result<std::optional<std::string>> get_workspace_video_source_url(std::int32_t workspace_id,
                                                                        const std::string& relative_path);

base::Result<std::optional<nlohmann::json>> get_workspace_cached_video_publication(std::int32_t workspace_id,
                                                                                   const std::string& relative_path);

base::Result<std::optional<nlohmann::json>> get_workspace_video_publication(std::int32_t workspace_id,
                                                                            const std::string& relative_path);

base::Result<std::optional<std::string>> get_workspace_video_description(std::int32_t workspace_id,
                                                                         const std::string& relative_path);

base::Result<double> get_workspace_media_duration_seconds(std::int32_t workspace_id,
                                                          const std::string& media_file_path);

// Sends `workspace-proxy-video-progress` through the context's emitter while a proxy is made.
base::Result<std::string> get_workspace_video_playback_path(const bindings::AppContext& context,
                                                            std::int32_t workspace_id,
                                                            const std::string& relative_path);

}  // namespace veltra::desktop::commands
