// Keeping a workspace's managed space below its limit: measuring it, reserving bytes before a download
// and evicting cached videos, least recently used first, that nobody holds a lease on.
//
// Managed space: the workspace's hidden directory, the working paths a download names, and the cached
// videos listed in `video_cache`. A file or folder reached through several of these counts once;
// symbolic links count 0 and are never followed.
//
// Invariants of eviction:
//   - It runs under the workspace's media lock and an exclusive lock on the "*" lease file, so one
//     eviction runs per workspace on the machine, and a shared "*" lease anywhere stops it.
//   - A video is deleted only while this check holds its lease file's exclusive lock, so never while
//     any process holds a lease on it; never the caller's own video, never one this process holds a
//     lease on, never one whose link can no longer download it, never a symbolic link or a folder.
//   - Only the file is deleted; the `video_cache` row stays so that the video can be restored.
//
// Workload: a check measures the hidden directory and every cached video, and again after each
// eviction; it blocks the calling thread (callers run it off the UI and command workers).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/core/project_space/space_runtime.hpp"

namespace veltra::core {

// Whether a cached video's source link is a supported video link (one it can be downloaded again
// from). An empty check counts no link as supported, so nothing is evicted.
using VideoLinkCheck = std::function<bool(std::string_view link)>;

// The bytes under `path`: regular files by their length, folders by the sum of their entries. A
// missing path counts 0, a symbolic link counts 0 and is not followed, and a canonical path already in
// `seen` counts 0 (each counted path is added). Sums saturate at 2^64 - 1. Error: the system's text.
base::Result<std::uint64_t> measure_path_size(const std::filesystem::path& path, std::set<std::filesystem::path>& seen);

// The managed space of the workspace at `root` now in use: its hidden directory, `extra_paths` and the
// cached videos of `database`. Errors: the listing's error, a cached path's resolution error (the
// `space.invalid_path` message or the system's text), a measuring error.
base::Result<std::uint64_t> measure_managed_space(const std::filesystem::path& root, base::Connection& database,
                                                  const std::vector<std::filesystem::path>& extra_paths);

struct SpaceProtectionRequest {
  SpaceRuntime& runtime;
  std::filesystem::path root;
  base::Connection& database;  // the workspace database, with the video cache tables
  std::vector<std::filesystem::path> extra_paths;
  std::uint64_t limit = 0;
  std::uint64_t needed = 0;
  std::optional<std::string> own_key;  // the video the caller works on; never evicted
  VideoLinkCheck is_supported_video_link;
};

// Reserves `needed` bytes, evicting cached videos when they do not fit. Returns the bytes in use after
// the reservation (measured use plus needed). Errors: the `space.video_too_large` message (needed over
// the limit, before any lock), the `space.insufficient` message (another eviction runs, a "*" lease is
// held, or evicting every free video is not enough), the `space.invalid_path` message, or the texts of
// measuring, listing and opening lease files. Files deleted before a failure stay deleted.
base::Result<std::uint64_t> check_space_protection(const SpaceProtectionRequest& request);

struct DownloadReservation {
  std::optional<std::uint64_t> expected_size;
  std::filesystem::path target;  // what the download writes; it may already hold part of the file
};

// Reads the configured limit, works out the bytes the download still needs and runs
// `check_space_protection` with them (the request's limit and needed are replaced). Errors: the
// configuration store's read error, the `space.invalid_limit` message, a measuring error of the target,
// or those of `check_space_protection`.
base::Result<std::uint64_t> reserve_download_space(const DownloadReservation& download, SpaceProtectionRequest request);

// The text to show for a failed media operation: the failure itself when it is one of the product's
// own messages or codes (a "VIDEO_DOWNLOAD_" code, the sign-in and task control codes, the messages
// of space protection and media restore in the current language); any other text (paths, system and
// database errors) is logged and replaced by the `space.io` message.
std::string project_media_error_message(std::string_view error);

// Owns a download's staging folder and removes it with its contents when dropped. A folder already
// gone is fine; any other failure is logged as a warning.
class DownloadStagingGuard {
 public:
  explicit DownloadStagingGuard(std::filesystem::path folder) : folder_(std::move(folder)) {}
  DownloadStagingGuard(const DownloadStagingGuard&) = delete;
  DownloadStagingGuard& operator=(const DownloadStagingGuard&) = delete;
  ~DownloadStagingGuard();
  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

}  // namespace veltra::core
