// Start-up video cache pruning against real workspace databases and files.
#include "veltra/core/video_cache/video_cache_prune.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

class VideoCachePruneTest : public ::testing::Test {
 protected:
  fs::path make_workspace(const std::string& name) {
    fs::path root = dir.path() / name;
    fs::create_directories(root);
    auto db = base::workspace_file_db_path(root).value();
    EXPECT_TRUE(base::prepare_database(db, base::MAIN_SCHEMA_SQL).has_value());
    EXPECT_EQ(prune_workspace_video_cache(root).value(), 0u);  // creates the cache tables
    return root;
  }
  base::Connection open(const fs::path& root) { return base::Connection::open(base::workspace_file_db_path(root).value()).value(); }
  void add_row(const fs::path& root, const std::string& relative) {
    ASSERT_TRUE(open(root).execute("INSERT INTO video_cache (relative_path, source_url) VALUES (?, 'u')", relative));
  }
  std::vector<std::string> rows(const fs::path& root) {
    auto c = open(root);
    return c.prepare("SELECT relative_path FROM video_cache ORDER BY relative_path")
        .value()
        .fetch_all([](const base::Row& r) { return r.get<std::string>(0); })
        .value();
  }
  base::TempDirectory dir;
};

TEST_F(VideoCachePruneTest, RemovesRowsWhoseFileIsGoneAndKeepsUnsafeOnes) {
  fs::path root = make_workspace("ws");
  fs::create_directories(root / "videos" / "folder.mp4");
  std::ofstream(root / "videos" / "kept.mp4") << "v";
  for (const char* r : {"videos/kept.mp4", "videos/gone.mp4", "videos/folder.mp4", "../outside.mp4", "/abs.mp4"}) {
    add_row(root, r);
  }
  EXPECT_EQ(prune_workspace_video_cache(root).value(), 2u);
  EXPECT_EQ(rows(root), (std::vector<std::string>{"../outside.mp4", "/abs.mp4", "videos/kept.mp4"}));
  EXPECT_TRUE(fs::exists(root / "videos" / "folder.mp4"));  // no file is deleted
}

TEST_F(VideoCachePruneTest, BackFilledRowWithMissingFileIsRemovedInTheSamePass) {
  fs::path root = make_workspace("ws");
  auto c = open(root);
  ASSERT_TRUE(c.execute("INSERT INTO project_spaces (name, local_path) VALUES ('w', ?)", root.string()));
  ASSERT_TRUE(c.execute("INSERT INTO source_videos (project_space_id, platform, canonical_url, metadata_json) "
                        "VALUES (1, 'youtube', 'https://youtu.be/x', '{\"relativePath\":\"dl/x.mp4\"}')"));
  ASSERT_TRUE(c.execute("INSERT INTO source_videos (project_space_id, platform, canonical_url, metadata_json) "
                        "VALUES (1, 'local', 'file:///y', '{\"relativePath\":\"dl/y.mp4\"}')"));
  EXPECT_EQ(prune_workspace_video_cache(root).value(), 1u);
  EXPECT_TRUE(rows(root).empty());
}

TEST_F(VideoCachePruneTest, MissingFolderOrDatabaseIsSkippedWithoutCreatingOne) {
  EXPECT_EQ(prune_workspace_video_cache(dir.path() / "absent").value(), 0u);
  fs::create_directories(dir.path() / "fresh");
  EXPECT_EQ(prune_workspace_video_cache(dir.path() / "fresh").value(), 0u);
  EXPECT_FALSE(fs::exists(base::workspace_file_db_path(dir.path() / "fresh").value()));
}

TEST_F(VideoCachePruneTest, DatabaseErrorInOneWorkspaceDoesNotStopTheNext) {
  fs::path first = make_workspace("a");
  fs::path broken = make_workspace("b");
  fs::path third = make_workspace("c");
  add_row(first, "gone1.mp4");
  add_row(third, "gone3.mp4");
  {
    std::ofstream(base::workspace_file_db_path(broken).value(), std::ios::trunc) << "this is not a database file at all";
  }
  auto failed = prune_workspace_video_cache(broken);
  ASSERT_FALSE(failed.has_value());
  prune_video_cache_at_startup({first, broken, third});
  EXPECT_TRUE(rows(first).empty());
  EXPECT_TRUE(rows(third).empty());
}

}  // namespace
}  // namespace veltra::core
