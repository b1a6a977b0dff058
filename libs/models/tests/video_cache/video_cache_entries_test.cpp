// Listing the video cache on a real SQLite file: least recently used first, a never-opened video by
// its download time, ties by path.
#include "veltra/models/video_cache/video_cache_entries.hpp"

#include <gtest/gtest.h>

#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

TEST(VideoCacheEntries, ListsLeastRecentlyUsedFirst) {
  base::TempDirectory dir;
  auto connection = base::testing::open_or_die(dir / "db.sqlite");
  // The table as the workspace database's video cache opener creates it.
  base::testing::run_script(connection,
                            "CREATE TABLE video_cache (relative_path TEXT PRIMARY KEY, source_url TEXT NOT NULL, "
                            "downloaded_at INTEGER NOT NULL DEFAULT (unixepoch() * 1000), opened_at INTEGER);"
                            "INSERT INTO video_cache VALUES ('b.mp4', 'u2', 100, 500);"
                            "INSERT INTO video_cache VALUES ('a.mp4', 'u1', 100, 500);"
                            "INSERT INTO video_cache VALUES ('never-opened.mp4', 'u3', 300, NULL);"
                            "INSERT INTO video_cache VALUES ('recent.mp4', 'u4', 50, 900);");
  auto entries = list_video_cache_entries(connection);
  ASSERT_TRUE(entries) << entries.error().message;
  const std::vector<VideoCacheEntry> expected = {
      {"never-opened.mp4", "u3", std::nullopt, 300},
      {"a.mp4", "u1", 500, 100},
      {"b.mp4", "u2", 500, 100},
      {"recent.mp4", "u4", 900, 50},
  };
  EXPECT_EQ(*entries, expected);

  base::testing::run_script(connection, "DROP TABLE video_cache");
  auto missing = list_video_cache_entries(connection);
  ASSERT_FALSE(missing);
  EXPECT_NE(missing.error().message.find("no such table: video_cache"), std::string::npos) << missing.error().message;
}

}  // namespace
}  // namespace veltra::models
