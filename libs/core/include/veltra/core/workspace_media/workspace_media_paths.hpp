// The path and playback-copy rules that the workspace video commands share: a workspace folder's
// canonical root and database files, entries inside the root, whether a video needs a proxy or a
// browser-compatible preview, where those copies lie, whether a copy is out of date, the preview
// encode, and the duration of a media file that must lie inside a workspace.
//
// Invariants:
//   - Every path built here starts from the canonical root; a relative path from outside goes through
//     the workspace path checks (veltra/models/workspaces/workspace_paths.hpp) before the file system
//     sees it, and a path that resolves outside the root is refused.
//   - A copy (proxy or preview) is current while its modification time is not earlier than the
//     video's; equal times count as current.
//   - A preview is written to a temporary file beside it and renamed over it, so a reader never sees
//     half a preview and two concurrent encodes end with the last rename; a failed encode leaves an
//     older preview untouched and removes its temporary file.
//   - Nothing is cached: every call reads the file system afresh.
//
// Workload: called once or twice per command; the preview encode runs ffmpeg once and blocks its
// caller for the whole run, so callers keep it on the blocking pool.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/process/process_runner.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/media/media_file_store.hpp"

namespace veltra::core {

// What opening a workspace location in the file manager targets.
struct WorkspaceEntryTarget {
  enum class Kind { directory, file };
  Kind kind = Kind::directory;
  std::filesystem::path path;
  bool operator==(const WorkspaceEntryTarget&) const = default;
};

// The canonical root (no relative path) or the canonical entry the relative path names inside it.
// Errors: those of `canonical_workspace_root` and of the relative-path check, "Failed to resolve
// workspace entry <joined>: <reason>", "Workspace path escapes the workspace root: <canonical>",
// "Failed to inspect workspace entry <canonical>: <reason>".
base::Result<WorkspaceEntryTarget> resolve_workspace_entry(std::string_view folder,
                                                           std::optional<std::string_view> relative_path);

// True when an indexed video is too heavy to play directly: wider than 3839 pixels, above 50000
// kbit/s, or a 4:2:2, ProRes or 10-bit HEVC codec. No metadata (not indexed): false.
bool needs_proxy_video(const std::optional<models::MediaFileMetadata>& metadata);

// True when a browser engine cannot decode the video: a 4:2:2 or 4:4:4 codec, or H.264 in a
// QuickTime container (brand or ".mov" extension). No metadata: false.
bool needs_compatible_preview(const std::optional<models::MediaFileMetadata>& metadata);

// `proxy/v2/<relative path>` in the hidden directory with the extension replaced by "mp4". Errors:
// those of the relative-path check and of the hidden-directory checks.
base::Result<std::filesystem::path> workspace_proxy_video_path(const std::filesystem::path& root,
                                                               std::string_view relative_path);

// `previews/video-preview-<16 hex digits>.mp4` in the hidden directory; the digits are the SipHash-1-3
// (zero keys) of the relative path exactly as given followed by one 0xFF byte, so two spellings of one
// file name two previews. Errors: those of the hidden-directory checks.
base::Result<std::filesystem::path> compatible_preview_path(const std::filesystem::path& root,
                                                            std::string_view relative_path);

// True when `copy` is missing or unreadable, or older than `source`. Errors: "Failed to inspect
// source video modification time <source>: <reason>", "Failed to inspect preview video modification
// time <copy>: <reason>".
base::Result<bool> is_preview_stale(const std::filesystem::path& source, const std::filesystem::path& copy);

// `proxy` when it is an existing regular file that is not older than `media`; nothing otherwise.
// Errors: those of `is_preview_stale`.
base::Result<std::optional<std::filesystem::path>> find_current_proxy_video(const std::filesystem::path& media,
                                                                            const std::filesystem::path& proxy);

// The programs the media operations start; defaults are the real ffmpeg and process runner.
struct MediaTools {
  // Null: the system process runner.
  base::ProcessRunner* runner = nullptr;
  // Empty: `ffmpeg_path()` (resource_paths.hpp).
  std::function<base::Result<std::filesystem::path>()> locate_ffmpeg;

  base::ProcessRunner& process_runner() const;
  base::Result<std::filesystem::path> ffmpeg() const;
  // ffprobe beside the located ffmpeg, else `ffprobe` on PATH.
  base::Result<std::filesystem::path> ffprobe() const;
};

// Creates or refreshes the H.264 preview of `source` at `preview` unless it is current. Errors:
// those of `is_preview_stale`, "Preview file has no parent directory: <preview>", "Failed to create
// preview directory <parent>: <reason>", ffmpeg's locator text, "Failed to start ffmpeg for compatible
// preview <source>: <reason>", "Failed to create compatible video preview for <source>: <ffmpeg's
// standard error, or 'ffmpeg exited with a non-zero status'>", "Failed to finalize compatible preview
// <preview>: <reason>".
base::Result<void> ensure_compatible_preview(const std::filesystem::path& source, const std::filesystem::path& preview,
                                             const MediaTools& tools = {});

// The duration of a media file in whole milliseconds as ffprobe reports it, or nothing when the file
// has none. Errors: "Failed to probe media file <path>: <reason>".
using MediaDurationProbe =
    std::function<base::Result<std::optional<std::int64_t>>(const std::filesystem::path& media_path)>;

// The probe above through ffprobe.
MediaDurationProbe ffprobe_duration_probe(const MediaTools& tools = {});

// The duration in seconds of a media file that lies inside workspace `workspace_id` of the
// application database `app_database`. Errors: the workspace lookup's text, "Failed to resolve
// workspace path: <reason>", "Failed to resolve media file path: <reason>", "Media file must belong to
// the active workspace" (checked before any probe), the probe's text, "Media duration is unavailable".
base::Result<double> workspace_media_duration_seconds(const std::filesystem::path& app_database,
                                                      std::int64_t workspace_id, std::string_view media_file_path,
                                                      const MediaDurationProbe& probe);

}  // namespace veltra::core
