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

// The platform look-ups of the publication and description commands; `cookie_arguments` are those of
// the selected cookie setting, placed before "--" and the link.
struct VideoMetadataFetcher {
  // The metadata snapshot of a link: an object with the publication members ("id", "title",
  // "description", "uploader", "upload_date", "uploader_url", "channel_url", "thumbnail", "channel",
  // "duration", "timestamp"; null where the platform gives none).
  std::function<base::Result<nlohmann::json>(std::string_view link, const std::vector<std::string>& cookie_arguments)>
      fetch_metadata_snapshot;
  // The description text of a link, trimmed (a video without one gives the empty text). Error:
  // "VIDEO_DOWNLOAD_FAILED".
  std::function<base::Result<std::string>(std::string_view link, const std::vector<std::string>& cookie_arguments)>
      fetch_description;
};

// The cookies chosen for one fetch: yt-dlp's cookie arguments, and the temporary cookie file they
// may name, which is removed when the selection is dropped (success or failure alike).
class CookieSelection {
 public:
  CookieSelection() = default;
  CookieSelection(std::vector<std::string> arguments, std::optional<std::filesystem::path> temporary_file);
  CookieSelection(CookieSelection&& other) noexcept;
  CookieSelection& operator=(CookieSelection&& other) noexcept;
  CookieSelection(const CookieSelection&) = delete;
  CookieSelection& operator=(const CookieSelection&) = delete;
  ~CookieSelection();

  const std::vector<std::string>& arguments() const { return arguments_; }

 private:
  void remove_temporary_file() noexcept;

  std::vector<std::string> arguments_;
  std::optional<std::filesystem::path> temporary_file_;
};

// Chooses the cookies for fetching `link` of the workspace whose hidden directory is `hidden_dir`.
using CookieSelector =
    std::function<base::Result<CookieSelection>(std::string_view link, const std::filesystem::path& hidden_dir)>;

// The cookie selection of the application: a cookie file exported from the user's platform login into
// the hidden directory (removed afterwards) when there is one; else none for a Xiaoyuzhou link; else
// the setting "settings.video_download_cookies" of the configuration store: `kind` "none" (or no
// value), "file" with an existing `filePath`, or "browser" with a supported `browser`. Errors: the
// store's and the exporter's texts, "VIDEO_DOWNLOAD_COOKIE_CONFIG_INVALID".
base::Result<CookieSelection> select_download_cookies(std::string_view link, const std::filesystem::path& hidden_dir);

// Where yt-dlp is and how it is started.
struct YtDlpOptions {
  // Null: the system process runner.
  base::ProcessRunner* runner = nullptr;
  // The program: a path, or a name looked up on PATH.
  std::string program = "yt-dlp";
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
                                                                            const VideoMetadataFetcher& fetcher,
                                                                            const CookieSelector& select_cookies);

// The stored description, else fetched and stored. Error: the localised
// `rust.video_description.error.load_failed` text (cause logged).
base::Result<std::optional<std::string>> get_workspace_video_description(const std::filesystem::path& app_database,
                                                                         std::int64_t workspace_id,
                                                                         std::string_view relative_path,
                                                                         const VideoMetadataFetcher& fetcher,
                                                                         const CookieSelector& select_cookies);

}  // namespace veltra::core
