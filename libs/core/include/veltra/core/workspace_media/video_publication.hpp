// Where a downloaded workspace video came from: its cached source link, its publication record
// (author, channel, dates, cover and the other platform fields) and its platform description, each
// for one file named by its path relative to the workspace root.
//
// Invariants:
//   - The stored publication (`$.publication`) and description (`$.description`) of the file's
//     `source_videos` row are caches: a complete publication and any stored description (the empty
//     text included) are answered without asking the platform. A fetch stores what it got back into
//     that one member of `metadata_json`, so two concurrent fetches of the same file end with the
//     later store.
//   - A fresh publication never replaces a usable stored value by an empty or missing one.
//   - Every failure of a command is logged at warning level with its own text and answered with one
//     localised message per command; a missing row is no failure (null).
//
// Workload: one workspace-database connection per call; a fetch runs yt-dlp once (the description run
// is bounded to 30 s), so the fetching commands belong on the blocking pool.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/process/process_runner.hpp"

namespace veltra::core {

// The platform look-ups of the publication and description commands.
struct VideoMetadataFetcher {
  // The metadata snapshot of a link: an object with the publication members ("id", "title",
  // "description", "uploader", "upload_date", "uploader_url", "channel_url", "thumbnail", "channel",
  // "duration", "timestamp"; null where the platform gives none).
  std::function<base::Result<nlohmann::json>(std::string_view link)> fetch_metadata_snapshot;
  // The description text of a link, trimmed (a video without one gives the empty text). Error:
  // "VIDEO_DOWNLOAD_FAILED".
  std::function<base::Result<std::string>(std::string_view link)> fetch_description;
};

// Where yt-dlp is and how it is started.
struct YtDlpOptions {
  // Null: the system process runner.
  base::ProcessRunner* runner = nullptr;
  // The program: a path, or a name looked up on PATH.
  std::string program = "yt-dlp";
  // The cookie arguments of the selected cookie setting ("--cookies-from-browser" and a browser, or
  // "--cookies" and a file), placed before "--" and the link.
  std::vector<std::string> cookie_arguments;
  // Bound of the description run.
  std::chrono::milliseconds description_timeout{30'000};
  // Bound of the metadata snapshot run.
  std::chrono::milliseconds snapshot_timeout{120'000};
};

// The fetcher that runs yt-dlp.
VideoMetadataFetcher yt_dlp_metadata_fetcher(YtDlpOptions options = {});

// True when the link's host is (a subdomain of) a Douyin, Kuaishou or Xiaoyuzhou domain, whose share
// pages carry the description in their metadata snapshot.
bool is_share_page_url(std::string_view link);

// The host of Xiaohongshu short links, sent through the metadata snapshot like share pages.
inline constexpr std::string_view xiaohongshu_short_link_host = "xhslink.com";

// The cached link of a downloaded video when it is a plain http(s) link; null otherwise. Error: the
// localised `rust.video_source.load_failed` text (cause logged).
base::Result<std::optional<std::string>> get_workspace_video_source_url(const std::filesystem::path& app_database,
                                                                        std::int64_t workspace_id,
                                                                        std::string_view relative_path);

// The stored publication, with a cover taken from the platform favourites (and stored) when it has
// none; never asks the platform. Error: the localised `rust.video_publication.error.load_failed` text
// (cause logged).
base::Result<std::optional<nlohmann::json>> get_workspace_cached_video_publication(
    const std::filesystem::path& app_database, std::int64_t workspace_id, std::string_view relative_path);

// The stored publication when complete, else fetched, merged over the stored one and stored; a failed
// fetch falls back to a stored publication. Error: the localised
// `rust.video_publication.error.load_failed` text (cause logged).
base::Result<std::optional<nlohmann::json>> get_workspace_video_publication(const std::filesystem::path& app_database,
                                                                            std::int64_t workspace_id,
                                                                            std::string_view relative_path,
                                                                            const VideoMetadataFetcher& fetcher);

// The stored description, else fetched and stored. Error: the localised
// `rust.video_description.error.load_failed` text (cause logged).
base::Result<std::optional<std::string>> get_workspace_video_description(const std::filesystem::path& app_database,
                                                                         std::int64_t workspace_id,
                                                                         std::string_view relative_path,
                                                                         const VideoMetadataFetcher& fetcher);

}  // namespace veltra::core
