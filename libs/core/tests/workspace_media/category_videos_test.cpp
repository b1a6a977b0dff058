#include "veltra/core/workspace_media/category_videos.hpp"

#include <gtest/gtest.h>

#include "media_fixtures.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/models/shots/video_shot_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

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

  // Shots of the first video: the thumbnail is that of the first shot (by index) that has a keyframe.
  ASSERT_TRUE(base::ensure_sqlite_vec_extension());
  const std::filesystem::path vectors = workspace.root / ".veltra" / "vec.sqlite";
  ASSERT_TRUE(base::prepare_database(vectors, base::VECTOR_SCHEMA_SQL));
  {
    base::Connection connection = base::testing::open_or_die(vectors);
    const std::vector<models::VideoShotInput> shots = {{"scene", 0, 0, 999'001, 0, 999},
                                                       {"scene", 1, 1'000'000, 2'000'001, 1000, 2000},
                                                       {"scene", 2, 2'000'000, 3'000'001, 2000, 3000}};
    const std::vector<models::VideoKeyframeInput> keyframes = {
        {"middle", "/thumbs/second.jpg", std::vector<float>(256, 0.5f), 1, 1'500'000, 1500},
        {"middle", "/thumbs/third.jpg", std::vector<float>(256, 0.25f), 2, 2'500'000, 2500}};
    auto replaced = models::replace_video_shots(connection, first, shots, keyframes,
                                                [](base::Connection&, std::int64_t) { return base::Result<void>{}; });
    ASSERT_TRUE(replaced) << replaced.error().message;
  }
  auto with_shots = list_workspace_category_videos(workspace.app_database, workspace.id);
  ASSERT_TRUE(with_shots) << with_shots.error().message;
  EXPECT_EQ((*with_shots)[1].thumbnail_path, "/thumbs/second.jpg");
  EXPECT_EQ((*with_shots)[0].thumbnail_path, std::nullopt);

  auto unknown = list_workspace_category_videos(workspace.app_database, workspace.id + 1);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message.rfind("Failed to load workspace ", 0), 0u);
}

}  // namespace
}  // namespace veltra::core
