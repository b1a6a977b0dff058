// The workspace highlight operations against a registered workspace on real SQLite files: the video is
// found by its exact relative path and only when indexed, only selected automatic highlights are
// listed, deletion touches only automatic highlights of that video, and the workspace listing groups
// rows by file.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/core/workspace_media/video_highlights.hpp"
#include "workspace_media_fixture.hpp"

namespace veltra::core {
namespace {

constexpr std::string_view kNotIndexed = "Index this video before highlighting its shots.";

class VideoHighlights : public testing::WorkspaceMediaTest {
 protected:
  void SetUp() override {
    WorkspaceMediaTest::SetUp();
    add_media(10, "Clips/one.mp4", "completed");
    add_media(11, "alpha.mp4");  // no index_status: counts as indexed
    add_media(12, "failed.mp4", "failed");
    add_media(13, std::nullopt, "completed", 0, "Zeta.mp4");  // no relative path: listed by file name
    add_media(14, "clips/two.mp4", "lightweight_completed");
    run(R"sql(
INSERT INTO highlights (id, video_id, start_time, end_time, score, highlight_type, title, reason, source, selected) VALUES
  (1, 10, 12.5, 20.0, 0.9, 'funny', 'Title', NULL, 'llm', 1),
  (2, 10, 1.5, 4.25, 0.5, 'key', NULL, 'why', 'auto', 1),
  (3, 10, 1.5, 3.0, 0.4, 'key', NULL, NULL, 'auto', 1),
  (4, 10, 0.0625, 1.0, 0.3, 'key', NULL, NULL, 'auto', 0),
  (5, 10, 2.0, 3.0, 0.3, 'key', NULL, NULL, 'manual', 1),
  (6, 11, 5.0, 6.0, 0.3, 'key', NULL, NULL, 'auto', 1),
  (7, 12, 5.0, 6.0, 0.3, 'key', NULL, NULL, 'auto', 1),
  (8, 13, 5.0, 6.0, 0.3, 'key', NULL, NULL, 'llm', 1),
  (9, 14, 1.0, 2.0, 0.3, 'key', NULL, NULL, 'manual', 1);
UPDATE highlights SET content_score = 0.25 WHERE id = 1;
)sql");
  }

  std::vector<std::int64_t> listed_ids(std::string_view relative_path) {
    auto rows = list_workspace_video_highlights(app_database_, workspace_.id, relative_path);
    EXPECT_TRUE(rows) << rows.error().message;
    std::vector<std::int64_t> ids;
    if (rows) {
      for (const auto& row : *rows) ids.push_back(row.id);
    }
    return ids;
  }
};

TEST_F(VideoHighlights, ListsSelectedAutomaticHighlightsOfTheIndexedVideoInTimeOrder) {
  // Same start: by end, then id; unselected (4) and manual (5) are left out.
  EXPECT_EQ(listed_ids("Clips/one.mp4"), (std::vector<std::int64_t>{3, 2, 1}));
  EXPECT_EQ(listed_ids("alpha.mp4"), (std::vector<std::int64_t>{6}));
  EXPECT_EQ(listed_ids("clips/two.mp4"), (std::vector<std::int64_t>{}));

  auto rows = list_workspace_video_highlights(app_database_, workspace_.id, "Clips/one.mp4");
  ASSERT_TRUE(rows);
  EXPECT_DOUBLE_EQ(rows->at(2).start_time, 12.5);
  EXPECT_EQ(rows->at(2).title, "Title");
  EXPECT_EQ(rows->at(2).reason, std::nullopt);
  EXPECT_EQ(rows->at(2).content_score, 0.25);
}

TEST_F(VideoHighlights, AVideoThatIsNotIndexedUnderThatExactPathIsRefused) {
  const std::vector<std::int32_t> ids = {1};
  for (std::string_view path : {"clips/one.mp4", "Clips\\one.mp4", "failed.mp4", "missing.mp4", "Zeta.mp4"}) {
    auto listed = list_workspace_video_highlights(app_database_, workspace_.id, path);
    ASSERT_FALSE(listed) << path;
    EXPECT_EQ(listed.error().message, kNotIndexed) << path;
    auto deleted = delete_workspace_video_highlights(app_database_, workspace_.id, path, {});
    ASSERT_FALSE(deleted) << path;
    EXPECT_EQ(deleted.error().message, kNotIndexed) << path;
    EXPECT_FALSE(delete_workspace_video_highlights(app_database_, workspace_.id, path, ids));
  }
  EXPECT_EQ(base::testing::query_int(*connection_, "SELECT COUNT(*) FROM highlights"), 9);
}

TEST_F(VideoHighlights, DeletesOnlyTheVideosAutomaticHighlightsAndCountsEachOnce) {
  struct Case {
    std::vector<std::int32_t> ids;
    std::int32_t deleted;
    std::vector<std::int64_t> left;  // the video's highlight ids afterwards
  };
  const Case cases[] = {
      {{}, 0, {1, 2, 3, 4, 5}},
      {{5, 6, 999, -1, 0}, 0, {1, 2, 3, 4, 5}},  // manual, another video's, missing, non-positive
      {{4, 4}, 1, {1, 2, 3, 5}},                 // unselected automatic: deleted, counted once
      {{1, 2, 3, 5}, 3, {5}},
  };
  for (const Case& c : cases) {
    auto deleted = delete_workspace_video_highlights(app_database_, workspace_.id, "Clips/one.mp4", c.ids);
    ASSERT_TRUE(deleted) << deleted.error().message;
    EXPECT_EQ(*deleted, c.deleted);
    std::vector<std::int64_t> left;
    for (const std::string& id :
         base::testing::query_strings(*connection_, "SELECT CAST(id AS TEXT) FROM highlights WHERE video_id = 10 ORDER BY id")) {
      left.push_back(std::stoll(id));
    }
    EXPECT_EQ(left, c.left);
  }
  EXPECT_EQ(base::testing::query_int(*connection_, "SELECT COUNT(*) FROM highlights WHERE video_id <> 10"), 4);
}

TEST_F(VideoHighlights, WorkspaceListingGroupsSelectedAutomaticHighlightsByFile) {
  auto groups = list_workspace_highlight_files(app_database_, workspace_.id);
  ASSERT_TRUE(groups) << groups.error().message;
  // By relative path without regard to case: alpha, Clips/one, failed (the workspace listing does not
  // ask for an index), Zeta (by its file name); clips/two has only a manual highlight.
  ASSERT_EQ(groups->size(), 4u);
  EXPECT_EQ(groups->at(0).relative_path, "alpha.mp4");
  EXPECT_EQ(groups->at(1).relative_path, "Clips/one.mp4");
  EXPECT_EQ(groups->at(1).media_file_id, 10);
  EXPECT_EQ(groups->at(1).file_name, "file10.mp4");
  EXPECT_EQ(groups->at(1).file_path, folder_.string() + "/10");
  ASSERT_EQ(groups->at(1).highlights.size(), 3u);
  // Within a file by start, then id (the end plays no part here).
  EXPECT_EQ(groups->at(1).highlights[0].id, 2);
  EXPECT_EQ(groups->at(1).highlights[1].id, 3);
  EXPECT_EQ(groups->at(1).highlights[2].id, 1);
  EXPECT_EQ(groups->at(2).relative_path, "failed.mp4");
  EXPECT_EQ(groups->at(3).relative_path, "Zeta.mp4");
  EXPECT_EQ(groups->at(3).highlights.size(), 1u);
}

TEST_F(VideoHighlights, IdsBeyondThirtyTwoBitsFailTheWholeListing) {
  run("INSERT INTO highlights (id, video_id, start_time, end_time, score, highlight_type, source, selected) "
      "VALUES (4294967296, 11, 7.0, 8.0, 0.5, 'key', 'auto', 1)");
  auto groups = list_workspace_highlight_files(app_database_, workspace_.id);
  ASSERT_FALSE(groups);
  EXPECT_EQ(groups.error().message, integral_conversion_error);

  EXPECT_EQ(to_i32(2147483647).value_or(0), 2147483647);
  EXPECT_EQ(to_i32(-2147483648LL).value_or(0), -2147483647 - 1);
  EXPECT_FALSE(to_i32(2147483648LL));
}

TEST_F(VideoHighlights, WorkspaceLookupAndFolderFailuresComeFirst) {
  auto unknown = list_workspace_highlight_files(app_database_, workspace_.id + 100);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message.rfind("Failed to load workspace ", 0), 0u) << unknown.error().message;

  std::filesystem::rename(folder_, dir_.path() / "moved");
  auto gone = list_workspace_video_highlights(app_database_, workspace_.id, "Clips/one.mp4");
  ASSERT_FALSE(gone);
  EXPECT_EQ(gone.error().message.rfind("Failed to resolve workspace directory " + folder_.string() + ": ", 0), 0u)
      << gone.error().message;
}

}  // namespace
}  // namespace veltra::core
