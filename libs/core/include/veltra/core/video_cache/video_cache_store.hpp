// The video cache list of a workspace database (`video_cache`: one row per downloaded video with the
// link it came from, `video_download_staging`: downloads in progress): opening the workspace database
// with those tables in place, and reading the link of one cached video.
//
// Invariants: opening prepares the database with the main schema, creates the two tables when they
// are missing and back-fills `video_cache` from the platform rows of `source_videos` that have a
// `$.relativePath` (INSERT OR IGNORE: existing rows win). A failure is logged at error level and
// answered with the localised `space.io` text, the same for every cause.
//
// Workload: one open per command; the back-fill is one statement over the workspace's source rows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::core {

// Creates the video cache tables on `connection` when missing and back-fills `video_cache`.
// Errors: SQLite's text.
base::Result<void> create_video_cache_tables(base::Connection& connection);

// A connection on the workspace database of the canonical workspace `root`, prepared, with the video
// cache tables in place. Error: the localised `space.io` text (the cause is logged).
base::Result<base::Connection> open_video_cache(const std::filesystem::path& root);

// `source_url` of the cached video at `relative_path` (exact text); none when it is not cached.
// Errors: SQLite's text.
base::Result<std::optional<std::string>> video_cache_source_url(base::Connection& connection,
                                                                std::string_view relative_path);

}  // namespace veltra::core
