// Measuring managed space, space protection with eviction, the media error mapping and the staging
// folder guard.
#include "veltra/core/project_space/space_protection.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <limits>
#include <mutex>
#include <system_error>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/core/project_space/space_limit.hpp"
#include "veltra/models/video_cache/video_cache_entries.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProjectSpaceTarget = "veltra::core::project_space";

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

std::unexpected<base::Error> insufficient() { return base::fail(base::translate("space.insufficient")); }

// Deletes a cached video's file when it is a regular file reached without a link. Returns whether the
// check may go on to measure again; a failed delete is logged and the row passed by.
base::Result<bool> evict_cached_file(const fs::path& path) {
  std::error_code ec;
  const fs::file_status own = fs::symlink_status(path, ec);
  if (own.type() == fs::file_type::not_found) return true;
  if (ec) return base::fail(ec.message());
  if (!fs::is_regular_file(own)) return true;  // a folder, a link or a device: measured, never deleted
  if (!fs::remove(path, ec) && ec) {
    VELTRA_LOG_WARN(kProjectSpaceTarget, "Cache eviction failed: " + path.string() + ": " + ec.message());
    return false;
  }
  return true;
}

}  // namespace

base::Result<std::uint64_t> measure_path_size(const fs::path& path, std::set<fs::path>& seen) {
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::uint64_t{0};
    return base::fail(base::errno_text(errno));
  }
  if (S_ISLNK(status.st_mode)) return std::uint64_t{0};
  std::error_code ec;
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return base::fail(ec.message());
  if (!seen.insert(std::move(canonical)).second) return std::uint64_t{0};
  if (!S_ISDIR(status.st_mode)) return static_cast<std::uint64_t>(status.st_size);

  std::uint64_t total = 0;
  fs::directory_iterator it(path, ec);
  if (ec) return base::fail(ec.message());
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return base::fail(ec.message());
    auto size = measure_path_size(it->path(), seen);
    if (!size) return size;
    total = saturating_add(total, *size);
  }
  if (ec) return base::fail(ec.message());
  return total;
}

base::Result<std::uint64_t> measure_managed_space(const fs::path& root, base::Connection& database,
                                                  const std::vector<fs::path>& extra_paths) {
  auto hidden = base::workspace_hidden_dir(root);
  if (!hidden) return std::unexpected(hidden.error());
  std::vector<fs::path> paths = {*hidden};
  paths.insert(paths.end(), extra_paths.begin(), extra_paths.end());
  auto rows = models::list_video_cache_entries(database);
  if (!rows) return std::unexpected(rows.error());
  for (const models::VideoCacheEntry& row : *rows) {
    auto resolved = models::resolve_workspace_relative_path(root, row.relative_path);
    if (!resolved) return std::unexpected(resolved.error());
    paths.push_back(std::move(*resolved));
  }
  std::set<fs::path> seen;
  std::uint64_t total = 0;
  for (const fs::path& path : paths) {
    auto size = measure_path_size(path, seen);
    if (!size) return size;
    total = saturating_add(total, *size);
  }
  return total;
}

base::Result<std::uint64_t> check_space_protection(const SpaceProtectionRequest& request) {
  if (request.needed > request.limit) return base::fail(base::translate("space.video_too_large"));
  std::lock_guard media(request.runtime.media_lock());

  auto used = measure_managed_space(request.root, request.database, request.extra_paths);
  if (!used) return used;
  if (saturating_add(*used, request.needed) <= request.limit) return saturating_add(*used, request.needed);

  // One eviction per workspace on the machine; a "*" lease anywhere keeps every video.
  auto all_path = lease_file_path(request.root, kAllVideosLeaseKey);
  if (!all_path) return std::unexpected(all_path.error());
  auto all_lock = base::LockFile::try_acquire(*all_path, base::LockMode::exclusive);
  if (!all_lock) return std::unexpected(all_lock.error());
  if (!all_lock->has_value()) return insufficient();

  auto rows = models::list_video_cache_entries(request.database);
  if (!rows) return std::unexpected(rows.error());
  for (const models::VideoCacheEntry& row : *rows) {
    auto row_path = lease_file_path(request.root, row.relative_path);
    if (!row_path) return std::unexpected(row_path.error());
    // Held until the end of this row: no lease can start on the video while it is deleted.
    auto row_lock = base::LockFile::try_acquire(*row_path, base::LockMode::exclusive);
    if (!row_lock) return std::unexpected(row_lock.error());
    if (!row_lock->has_value()) continue;
    if (request.own_key && *request.own_key == row.relative_path) continue;
    if (request.runtime.has_lease_covering(row.relative_path)) continue;
    if (!request.is_supported_video_link || !request.is_supported_video_link(row.source_url)) continue;
    auto file = models::resolve_workspace_relative_path(request.root, row.relative_path);
    if (!file) return std::unexpected(file.error());
    auto evicted = evict_cached_file(*file);
    if (!evicted) return std::unexpected(evicted.error());
    if (!*evicted) continue;
    used = measure_managed_space(request.root, request.database, request.extra_paths);
    if (!used) return used;
    if (saturating_add(*used, request.needed) <= request.limit) return saturating_add(*used, request.needed);
  }
  return insufficient();
}

base::Result<std::uint64_t> reserve_download_space(const DownloadReservation& download, SpaceProtectionRequest request) {
  auto limit = read_project_space_limit();
  if (!limit) return limit;
  std::uint64_t present = 0;
  if (download.expected_size) {
    std::set<fs::path> seen;
    auto measured = measure_path_size(download.target, seen);
    if (!measured) return measured;
    present = *measured;
  }
  request.limit = *limit;
  request.needed = download_space_needed(*limit, download.expected_size, present);
  return check_space_protection(request);
}

std::string project_media_error_message(std::string_view error) {
  constexpr std::array<std::string_view, 3> kCodes = {"XIAOYUZHOU_LOGIN_REQUIRED", "__task_execution_paused__",
                                                      "__task_execution_aborted__"};
  constexpr std::array<std::string_view, 14> kMessages = {
      "space.invalid_limit",     "space.invalid_path",     "space.video_too_large",     "space.insufficient",
      "space.restore_conflict",  "space.no_source",        "space.restore_failed",      "space.io",
      "rust.workspace.entryBusy", "rust.workspace.entryBusyMove", "rust.web_login.storage",
      "rust.xiaoyuzhou.storage", "rust.xiaoyuzhou.network", "rust.video_download.full_video_unavailable"};
  if (error.starts_with("VIDEO_DOWNLOAD_")) return std::string(error);
  for (std::string_view code : kCodes) {
    if (error == code) return std::string(error);
  }
  for (std::string_view key : kMessages) {
    if (error == base::translate(key)) return std::string(error);
  }
  VELTRA_LOG_ERROR(kProjectSpaceTarget, "Project media operation failed: " + std::string(error));
  return base::translate("space.io");
}

DownloadStagingGuard::~DownloadStagingGuard() {
  std::error_code ec;
  fs::remove_all(folder_, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) {
    VELTRA_LOG_WARN(kProjectSpaceTarget, "Download staging cleanup failed: " + ec.message());
  }
}

}  // namespace veltra::core
