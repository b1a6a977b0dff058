// The `media_files` reads and writes of the workspace video player and category view: the row a
// proxy video is made from, recording a made proxy, and the indexed videos of a workspace.
//
// Invariants: every value from outside is bound; times are whole Unix seconds like every other writer
// of `media_files`; errors are SQLite's text (callers add their step).
//
// Workload: one indexed read and one update per proxy request; one pass over a workspace's media rows
// per category listing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// The columns of a `media_files` row that the proxy step reads.
struct MediaProxySourceRow {
  std::int64_t id = 0;
  std::string file_path;
  std::string media_type;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string> proxy_video_path;
  bool operator==(const MediaProxySourceRow&) const = default;
};

// Row `media_file_id`, or none.
base::Result<std::optional<MediaProxySourceRow>> find_media_proxy_source(base::Connection& connection,
                                                                         std::int64_t media_file_id);

// Sets `proxy_video_path` and `updated_at` (Unix seconds) of row `media_file_id`; no row is no error.
base::Result<void> set_media_file_proxy_video_path(base::Connection& connection, std::int64_t media_file_id,
                                                   std::string_view proxy_path, std::int64_t timestamp);

// One indexed video of the category view.
struct CategoryVideoRow {
  std::int64_t id = 0;
  // The `relative_path` metadata value, else the file name.
  std::string relative_path;
  std::string file_name;
  std::optional<std::int64_t> file_size_bytes;
  std::optional<std::int64_t> duration_ms;
  bool operator==(const CategoryVideoRow&) const = default;
};

// The videos of `workspace_id` whose `index_status` metadata is "completed" or absent, newest update
// first (then highest id).
base::Result<std::vector<CategoryVideoRow>> list_category_video_rows(base::Connection& connection,
                                                                     std::int64_t workspace_id);

}  // namespace veltra::models
