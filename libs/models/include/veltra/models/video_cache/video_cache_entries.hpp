// The rows of a workspace's `video_cache` table: the videos the application downloaded into the
// workspace, with the link to download them again and when they were downloaded and last opened
// (milliseconds since the Unix epoch).
//
// Read by space protection (least recently used first) on every check; a few hundred rows at most.
// The table itself is created by the video cache opener of the workspace database.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

struct VideoCacheEntry {
  std::string relative_path;
  std::string source_url;
  std::optional<std::int64_t> opened_at;
  std::int64_t downloaded_at = 0;
  bool operator==(const VideoCacheEntry&) const = default;
};

// Every row, least recently used first: by COALESCE(opened_at, downloaded_at), then relative_path.
// Error: the database's text.
base::Result<std::vector<VideoCacheEntry>> list_video_cache_entries(base::Connection& connection);

}  // namespace veltra::models
