// The category view of a workspace: its indexed videos, newest update first, each with the key-frame
// thumbnail of its first shot that has one.
//
// Invariants: reads only; a video whose indexing is running or failed is left out, one without index
// status is kept; categories, scenes and content type are not recorded yet, so the lists are empty
// and the content type null.
//
// Workload: one media query on the workspace database and one shot listing per video on the vector
// database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

struct CategoryVideoDetails {
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string file_name;
  std::optional<std::string> thumbnail_path;
  std::optional<double> file_size_bytes;
  std::optional<double> duration_ms;
  std::vector<std::string> categories;
  std::vector<std::string> scenes;
  bool operator==(const CategoryVideoDetails&) const = default;
};

// The indexed videos of workspace `workspace_id` of `app_database`. Errors: the workspace lookup's,
// the root checks' and the database opener's texts, "Failed to load workspace category videos: <e>",
// the shot listing's text, "Invalid category media file ID: <id>".
base::Result<std::vector<CategoryVideoDetails>> list_workspace_category_videos(
    const std::filesystem::path& app_database, std::int64_t workspace_id);

}  // namespace veltra::core
