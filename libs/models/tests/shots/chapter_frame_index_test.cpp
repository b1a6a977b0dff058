// The chapter frame index against a real vector database: the rows written per frame, the refusals that
// keep the previous index, whole replacement of a media file's chapter shots, and how the shot listing
// and the scene replacement see chapter shots.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/models/shots/chapter_frame_index.hpp"
#include "veltra/models/shots/video_shot_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::int64_t kMedia = 4;
constexpr std::int64_t kOtherMedia = 5;

std::vector<float> picture(float angle) {
  std::vector<float> v(256, 0.0f);
  v[0] = std::cos(angle);
  v[1] = std::sin(angle);
  return v;
}

ChapterFrameRow frame(std::int64_t id, std::int32_t position, std::int32_t start = 0, std::int32_t end = 100000) {
  return {id, 100 + id, 200 + id, position, start, end, fmt::format("/k/{}.jpg", id), fmt::format("frame {}", id)};
}

class ChapterFrameIndex : public base::testing::DatabaseTest {
 protected:
  ChapterFrameIndex()
      : DatabaseTest({.schema = base::VECTOR_SCHEMA_SQL,
                      .sqlite_vec = true,
                      .english = false,
                      .file_name = "vec.sqlite"}) {}

  void index_or_fail(std::int64_t media, const std::vector<ChapterFrameRow>& rows) {
    std::vector<std::vector<float>> vectors;
    for (std::size_t i = 0; i < rows.size(); ++i) vectors.push_back(picture(0.1f * static_cast<float>(i)));
    auto indexed = replace_chapter_frame_index(db(), media, rows, vectors);
    ASSERT_TRUE(indexed) << indexed.error().message;
  }
  std::vector<std::string> links() {
    return query_strings(
        db(),
        "SELECT s.video_id || '|' || s.shot_index || '|' || l.content_frame_id FROM "
        "chapter_frame_links l JOIN shots s ON s.id = l.shot_id ORDER BY l.content_frame_id, s.video_id");
  }
};

TEST_F(ChapterFrameIndex, EachFrameBecomesAOneMillisecondChapterShotWithKeyframeVectorAndLink) {
  const std::vector<ChapterFrameRow> rows = {frame(12, 65000, 60000, 70000)};
  const std::vector<std::vector<float>> vectors = {picture(0.3f)};
  auto indexed = replace_chapter_frame_index(db(), kMedia, rows, vectors);
  ASSERT_TRUE(indexed) << indexed.error().message;

  EXPECT_EQ(query_strings(db(),
                          "SELECT video_id || '|' || shot_index || '|' || start_pts || '|' || end_pts || '|' || "
                          "start_ms || '|' || end_ms || '|' || segment_source || '|' || summary || '|' || "
                          "visual_model FROM shots"),
            std::vector<std::string>{"4|-12|65000000|65001000|65000|65001|chapter|frame 12|embeddinggemma-2"});
  const std::int64_t shot = query_int(db(), "SELECT id FROM shots");
  EXPECT_EQ(query_strings(db(),
                          "SELECT video_id || '|' || shot_id || '|' || sample_position || '|' || pts || '|' || "
                          "timestamp_ms || '|' || thumbnail_path FROM keyframes"),
            std::vector<std::string>{fmt::format("4|{}|chapter|65000000|65000|/k/12.jpg", shot)});
  const std::int64_t keyframe = query_int(db(), "SELECT id FROM keyframes");
  auto stored = db().query_value<std::vector<float>>(
      fmt::format("SELECT embedding FROM keyframe_embeddings_gemma WHERE rowid = {}", keyframe));
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_EQ(*stored, picture(0.3f));
  EXPECT_EQ(query_strings(db(),
                          "SELECT shot_id || '|' || media_file_id || '|' || paragraph_id || '|' || chapter_id "
                          "|| '|' || content_frame_id FROM chapter_frame_links"),
            std::vector<std::string>{fmt::format("{}|4|112|212|12", shot)});

  // The listing shows the chapter shot by the complement of its index, with its thumbnail.
  auto listed = list_video_shots(path_, kMedia);
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->size(), 1u);
  EXPECT_EQ(listed->front().shot_index, 11);
  EXPECT_EQ(listed->front().thumbnail_path, std::optional<std::string>("/k/12.jpg"));
  EXPECT_EQ(listed->front().summary, std::optional<std::string>("frame 12"));
}

TEST_F(ChapterFrameIndex, InvalidFramesOrVectorsKeepThePreviousIndex) {
  index_or_fail(kMedia, {frame(1, 10), frame(2, 20)});
  const auto before = database_snapshot(db());
  auto with = [](ChapterFrameRow row, auto change) {
    change(row);
    return row;
  };
  auto zeros = std::vector<float>(256, 0.0f);
  auto holed = picture(0.0f);
  holed[3] = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    std::int64_t media;
    std::vector<ChapterFrameRow> rows;
    std::vector<std::vector<float>> vectors;
  };
  const std::vector<Case> cases = {
      {"media id 0", 0, {frame(3, 10)}, {picture(0.0f)}},
      {"fewer vectors than rows", kMedia, {frame(3, 10), frame(4, 10)}, {picture(0.0f)}},
      {"the same frame twice", kMedia, {frame(3, 10), frame(3, 20)}, {picture(0.0f), picture(0.0f)}},
      {"frame id 0", kMedia, {frame(0, 10)}, {picture(0.0f)}},
      {"paragraph id 0", kMedia, {with(frame(3, 10), [](auto& r) { r.paragraph_id = 0; })}, {picture(0.0f)}},
      {"chapter id 0", kMedia, {with(frame(3, 10), [](auto& r) { r.chapter_id = 0; })}, {picture(0.0f)}},
      {"empty image path", kMedia, {with(frame(3, 10), [](auto& r) { r.image_path.clear(); })}, {picture(0.0f)}},
      {"at the paragraph's end", kMedia, {frame(3, 500, 0, 500)}, {picture(0.0f)}},
      {"before the paragraph's start", kMedia, {frame(3, 99, 100, 500)}, {picture(0.0f)}},
      {"255 values", kMedia, {frame(3, 10)}, {std::vector<float>(255, 0.5f)}},
      {"a zero vector", kMedia, {frame(3, 10)}, {zeros}},
      {"an infinite value", kMedia, {frame(3, 10)}, {holed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto indexed = replace_chapter_frame_index(db(), c.media, c.rows, c.vectors);
    ASSERT_FALSE(indexed);
    EXPECT_EQ(indexed.error().message, "CHAPTER_FRAME_INDEX_INVALID");
    EXPECT_EQ(indexed.error().code(), "CHAPTER_FRAME_INDEX_INVALID");
    EXPECT_EQ(database_snapshot(db()), before);
  }

  // A database failure is SQLite's text, and the previous index stays too.
  run_script(db(),
             "CREATE TRIGGER refuse BEFORE INSERT ON chapter_frame_links WHEN NEW.content_frame_id = 9 "
             "BEGIN SELECT RAISE(ABORT, 'refused link'); END;");
  const auto with_trigger = database_snapshot(db());
  const std::vector<ChapterFrameRow> rows = {frame(8, 10), frame(9, 20)};
  const std::vector<std::vector<float>> vectors = {picture(0.0f), picture(0.1f)};
  auto failed = replace_chapter_frame_index(db(), kMedia, rows, vectors);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "refused link");
  EXPECT_EQ(database_snapshot(db()), with_trigger);
}

TEST_F(ChapterFrameIndex, ARunReplacesOnlyTheLinkedShotsOfItsMediaFile) {
  const std::vector<ChapterFrameRow> first = {frame(1, 0, 0, 10), frame(2, 20)};
  index_or_fail(kMedia, first);
  index_or_fail(kOtherMedia, {frame(1, 30)});
  // A scene replacement of the same video leaves the chapter shots alone, and the reverse holds too.
  auto scenes = replace_video_shots(db(), kMedia, std::vector<VideoShotInput>{{"scene", 0, 0, 10, 0, 1}},
                                    std::vector<VideoKeyframeInput>{{"middle", "/s.jpg", picture(0.0f), 0, 0, 0}},
                                    [](base::Connection&, std::int64_t) { return base::Result<void>{}; });
  ASSERT_TRUE(scenes) << scenes.error().message;
  // An unlinked shot that calls itself a chapter shot is not the index's.
  run_script(db(),
             "INSERT INTO shots (video_id, shot_index, start_pts, end_pts, start_ms, end_ms, segment_source) "
             "VALUES (4, -100, 0, 1, 0, 1, 'chapter');");
  EXPECT_EQ(links(), (std::vector<std::string>{"4|-1|1", "5|-1|1", "4|-2|2"}));

  index_or_fail(kMedia, {frame(3, 40)});
  EXPECT_EQ(links(), (std::vector<std::string>{"5|-1|1", "4|-3|3"}));
  EXPECT_EQ(query_strings(db(),
                          "SELECT video_id || '|' || shot_index || '|' || segment_source FROM shots "
                          "ORDER BY video_id, shot_index"),
            (std::vector<std::string>{"4|-100|chapter", "4|-3|chapter", "4|0|scene", "5|-1|chapter"}));
  // Every remaining keyframe still has its vector and no vector lost its keyframe.
  EXPECT_EQ(query_strings(db(), "SELECT CAST(id AS TEXT) FROM keyframes ORDER BY id"),
            query_strings(db(), "SELECT CAST(rowid AS TEXT) FROM keyframe_embeddings_gemma ORDER BY rowid"));

  auto cleared = replace_chapter_frame_index(db(), kMedia, {}, {});
  ASSERT_TRUE(cleared) << cleared.error().message;
  EXPECT_EQ(links(), std::vector<std::string>{"5|-1|1"});
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM shots WHERE video_id = 4"), 2);
}

}  // namespace
}  // namespace veltra::models
