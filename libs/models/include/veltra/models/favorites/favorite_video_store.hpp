// The Bilibili and YouTube favourites tables of the application database (`favorite_videos`,
// `favorite_folders`) as the workspace video views read them: creating the tables, the owners that
// name a card's creator, and the newest cover of a favourited video.
//
// Invariants: tables are created with IF NOT EXISTS and never altered here; every value from outside
// is bound, never spliced into SQL; readers take rows as the database returns them unless an order is
// named. Errors are SQLite's text; callers decide what the user sees.
//
// Workload: one connection per command; each query reads the whole favourites table of one platform
// once (thousands of rows at most).
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// Opens the application database `app_database` (creating the file when missing) and creates
// `favorite_videos` and `favorite_folders` when they are missing. Errors: SQLite's text.
base::Result<base::Connection> ensure_favorite_tables(const std::filesystem::path& app_database);

// One Bilibili favourite as the card listing reads it; a missing JSON member reads as empty text.
struct BilibiliFavoriteOwner {
  std::string video_id;
  std::string title;
  std::string owner;
  bool operator==(const BilibiliFavoriteOwner&) const = default;
};

// Every Bilibili favourite row (video id, `$.title`, `$.owner`), unordered.
base::Result<std::vector<BilibiliFavoriteOwner>> list_bilibili_favorite_owners(base::Connection& connection);

// YouTube video id to its trimmed owner, for the videos whose favourite rows with a non-blank owner
// all agree on it.
base::Result<std::vector<std::pair<std::string, std::string>>> list_youtube_favorite_owners(
    base::Connection& connection);

// `$.cover` of the newest (highest id) favourite of `website` and `video_id` whose cover is not blank
// after SQL TRIM; none when there is no such row.
base::Result<std::optional<std::string>> find_favorite_cover(base::Connection& connection, std::string_view website,
                                                             std::string_view video_id);

}  // namespace veltra::models
