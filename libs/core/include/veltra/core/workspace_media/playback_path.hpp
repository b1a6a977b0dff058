// The file the front end's player loads for a workspace video: the video itself, its proxy (a lighter
// H.264 copy for videos too heavy to play directly) or a browser-compatible preview, creating or
// refreshing the copy a video needs and recording the proxy on its `media_files` row.
//
// Invariants:
//   - The relative path goes through the workspace path checks before anything is read or created;
//     every returned path starts with the canonical workspace root.
//   - A current proxy (not older than the video) is returned before any rule is applied, also for a
//     video that is not indexed or no longer needs one; without an indexed asset nothing is created.
//   - The proxy step reports "started" 0, "progress" 0, rising encoder values up to 99, "progress" 100
//     and "completed" 100; a failure after "started" ends without "completed". Nothing is undone.
//   - Requests are not coordinated per file: each encode writes its own temporary file and renames it
//     over the copy, so the last rename wins and a reader never sees half a file.
//
// Workload: one request per opened video; a current copy costs a few metadata reads, an encode runs
// ffmpeg for as long as the video takes, on the caller's (blocking) thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/workspace_media/workspace_media_paths.hpp"

namespace veltra::core {

// Sends one `workspace-proxy-video-progress` event (percentage, phase "started", "progress" or
// "completed"); an error text when the send failed.
using ProxyProgressSink = std::function<base::Result<void>(std::uint8_t percent, std::string_view phase)>;

// Encodes the proxy of `source` at `proxy`, reporting rising percentages (at most 99) through
// `report`, and returns the name of the encoder that made it.
using ProxyVideoEncoder = std::function<base::Result<std::string>(
    const std::filesystem::path& source, const std::filesystem::path& proxy, std::optional<std::int64_t> duration_ms,
    const std::function<void(std::uint8_t percent)>& report)>;

// The proxy encoder that runs ffmpeg (libx264, at most 1920 pixels wide, AAC audio) into a temporary
// file beside the proxy and renames it over the proxy. Errors: ffmpeg's locator text, "Proxy video
// path has no parent directory: <path>", "Failed to create proxy video directory <dir>: <reason>",
// "Failed to start ffmpeg for proxy video <source>: <reason>", "Failed to create proxy video for
// <source>: <ffmpeg's standard error>", "Failed to finalize proxy video <proxy>: <reason>".
ProxyVideoEncoder ffmpeg_proxy_video_encoder(const MediaTools& tools = {});

// What `get_workspace_video_playback_path` needs besides its arguments.
struct PlaybackServices {
  ProxyProgressSink send_progress;
  ProxyVideoEncoder encode_proxy;
  MediaTools tools;
  // Unix seconds for `media_files.updated_at`; empty: the process clock.
  std::function<std::int64_t()> now_seconds;
};

// The playback path of `relative_path` in workspace `workspace_id` of `app_database`. Errors: the
// texts of the workspace lookup, the root and relative-path checks, the indexed-asset loader, the
// staleness test and the preview encode, and of the proxy step: "Failed to emit proxy video start
// event: <e>", "Proxy video path must use an .mp4 extension: <path>", preparation's text, "Failed to
// open proxy video database: <e>", "Failed to load media file record <id>: <e>", "Media file <id> was
// not found", "Media file <id> is not a video and cannot generate a proxy", "Failed to inspect source
// media file <path>: <e>", "Source media file does not exist or is not a file: <path>", the encoder's
// text, "Failed to update proxy video path for media file <id>: <e>", "Failed to emit proxy video
// completion event: <e>".
base::Result<std::string> get_workspace_video_playback_path(const std::filesystem::path& app_database,
                                                            std::int64_t workspace_id, std::string_view relative_path,
                                                            const PlaybackServices& services);

}  // namespace veltra::core
