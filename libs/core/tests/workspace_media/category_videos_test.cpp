#include "veltra/core/workspace_media/category_videos.hpp"

#include <gtest/gtest.h>

#include "media_fixtures.hpp"

namespace veltra::core {
namespace {

TEST(ListWorkspaceCategoryVideos, ListsCompletedVideosNewestFirst) {
  testing::WorkspaceFixture workspace;
  const std::int64_t first = workspace.index_media("a/first.mp4", 1500, {{"index_status", "completed"}});
  const std::int64_t second = workspace.index_media("second.mp4", std::nullopt);
  workspace.index_media("running.mp4", 10, {{"index_status", "running"}});
  workspace.index_media("failed.mp4", 10, {{"index_status", "failed"}});
  workspace.index_media("song.mp3", 10, {}, "audio");

  auto videos = list_workspace_category_videos(workspace.app_database, workspace.id);
  ASSERT_TRUE(videos) << videos.error().message;
  ASSERT_EQ(videos->size(), 2u);
  // Same update time: the higher id first.
  EXPECT_EQ((*videos)[0].media_file_id, second);
  EXPECT_EQ((*videos)[0].relative_path, "second.mp4");
  EXPECT_EQ((*videos)[0].duration_ms, std::nullopt);
  EXPECT_EQ((*videos)[1].media_file_id, first);
  EXPECT_EQ((*videos)[1].relative_path, "a/first.mp4");
  EXPECT_EQ((*videos)[1].file_name, "first.mp4");
  EXPECT_EQ((*videos)[1].duration_ms, 1500.0);
  EXPECT_EQ((*videos)[1].file_size_bytes, 0.0);
  EXPECT_EQ((*videos)[1].thumbnail_path, std::nullopt);  // no shots
  EXPECT_TRUE((*videos)[1].categories.empty());
  EXPECT_TRUE((*videos)[1].scenes.empty());

  auto unknown = list_workspace_category_videos(workspace.app_database, workspace.id + 1);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message.rfind("Failed to load workspace ", 0), 0u);
}

}  // namespace
}  // namespace veltra::core
