// Reading the video cache list of a workspace (see video_cache_store.hpp for the table) and the one
// way its database failures reach the user.
//
// Workload: read whole once per tree listing; a few hundred rows per workspace.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::core {

inline constexpr std::string_view video_cache_log_target = "veltra::core::models::video_cache";

// One row of `video_cache`; times in milliseconds since the Unix epoch.
struct VideoCacheEntry {
  std::string relative_path;
  std::string source_url;
  std::optional<std::int64_t> opened_at;
  std::int64_t downloaded_at = 0;
  bool operator==(const VideoCacheEntry&) const = default;
};

// Logs "Video cache database operation failed: <error>" at error level and returns the localised
// `space.io` text.
base::Error video_cache_db_error(const base::Error& error);

// Every row, least recently used first (COALESCE(opened_at, downloaded_at), then relative path).
// Errors: `video_cache_db_error` of the failure.
base::Result<std::vector<VideoCacheEntry>> list_video_cache_entries(base::Connection& connection);

}  // namespace veltra::core
