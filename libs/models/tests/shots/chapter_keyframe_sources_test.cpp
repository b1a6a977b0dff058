// Chapter keyframe sources against a real workspace database: which note's chapters count for a media
// file, the keyframes listed for the front end, the keyframe rows of the chapter frame index, and
// database failures passed on as SQLite's text.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/models/shots/chapter_keyframe_sources.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::run_script;

// Two media files; media 1 has two source videos, media 2 one; media 3 has none.
constexpr std::string_view kFixtureSql =
    "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one');"
    "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES "
    "  (1, 1, '/w/one/a.mp4', 'a.mp4', 'video'), (2, 1, '/w/one/b.mp4', 'b.mp4', 'video'),"
    "  (3, 1, '/w/one/c.mp4', 'c.mp4', 'video');"
    "INSERT INTO source_videos (id, project_space_id, platform, canonical_url, media_file_id) VALUES "
    "  (1, 1, 'local', 'file:///a', 1), (2, 1, 'youtube', 'https://y.example/a', 1),"
    "  (3, 1, 'local', 'file:///b', 2);";

// A note, then a chapter with a paragraph (title "P<chapter>", span start..end) of a media file.
std::string note(int id, int source_video, std::string_view type, std::string_view status, int current,
                 std::string_view language = "zh", int revision = 1) {
  return fmt::format(
      "INSERT INTO video_notes (id, source_video_id, note_type, output_language, revision, status, is_current) "
      "VALUES ({}, {}, '{}', '{}', {}, '{}', {});",
      id, source_video, type, language, revision, status, current);
}
std::string chapter(int id, int note_id, int index) {
  return fmt::format(
      "INSERT INTO video_note_chapters (id, note_id, chapter_index, title, start_ms, end_ms) "
      "VALUES ({}, {}, {}, 'chapter row title', 0, 1);",
      id, note_id, index);
}
std::string paragraph(int id, int chapter_id, int media, int start, int end) {
  return fmt::format(
      "INSERT INTO video_paragraphs (id, media_file_id, chapter_id, title, summary, start_ms, end_ms) "
      "VALUES ({}, {}, {}, 'P{}', 's', {}, {});",
      id, media, chapter_id, chapter_id, start, end);
}

std::vector<std::string> texts(const std::vector<KeyframeChapter>& chapters) {
  std::vector<std::string> lines;
  for (const KeyframeChapter& c : chapters) {
    lines.push_back(fmt::format("{}|{}|{}|{}|{}", c.id, c.note_id, c.title, c.start_ms, c.end_ms));
  }
  return lines;
}

class ChapterKeyframeSources : public base::testing::DatabaseTest {
 protected:
  ChapterKeyframeSources() : DatabaseTest({.english = false, .fixture_sql = kFixtureSql}) {}
};

TEST_F(ChapterKeyframeSources, OnlyTheNewestCurrentCompletedFullSummaryCounts) {
  struct Case {
    const char* name;
    std::string script;
    std::int64_t media;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"chapters without a paragraph are left out; chapter-index order",
       note(10, 1, "full_summary", "completed", 1) + chapter(100, 10, 2) + chapter(101, 10, 0) + chapter(102, 10, 1) +
           paragraph(1, 100, 1, 9000, 12000) + paragraph(2, 101, 1, 0, 4000),
       1,
       {"101|10|P101|0|4000", "100|10|P100|9000|12000"}},
      {"the greater id wins across two source videos of one media file",
       note(10, 1, "full_summary", "completed", 1) + chapter(100, 10, 0) + paragraph(1, 100, 1, 0, 10) +
           note(11, 2, "full_summary", "completed", 1) + chapter(110, 11, 0) + paragraph(2, 110, 1, 5, 15),
       1,
       {"110|11|P110|5|15"}},
      {"a newer revision still generating is ignored",
       note(10, 1, "full_summary", "completed", 1) + chapter(100, 10, 0) + paragraph(1, 100, 1, 0, 10) +
           note(11, 1, "full_summary", "generating", 0, "zh", 2) + chapter(110, 11, 0) + paragraph(2, 110, 1, 5, 15),
       1,
       {"100|10|P100|0|10"}},
      {"a later note in a second output language replaces the first",
       note(10, 1, "full_summary", "completed", 1) + chapter(100, 10, 0) + paragraph(1, 100, 1, 0, 10) +
           note(11, 1, "full_summary", "completed", 1, "en") + chapter(110, 11, 0) + paragraph(2, 110, 1, 5, 15),
       1,
       {"110|11|P110|5|15"}},
      {"a paragraph of another media file does not join",
       note(10, 1, "full_summary", "completed", 1) + chapter(100, 10, 0) + paragraph(1, 100, 2, 0, 10),
       1,
       {}},
      {"other types, failed and no longer current notes never count",
       note(10, 1, "highlights", "completed", 1) + chapter(100, 10, 0) + paragraph(1, 100, 1, 0, 10) +
           note(11, 2, "full_summary", "failed", 0) + chapter(110, 11, 0) + paragraph(2, 110, 1, 0, 10) +
           note(12, 1, "full_summary", "completed", 0, "en") + chapter(120, 12, 0) + paragraph(3, 120, 1, 0, 10),
       1,
       {}},
      {"a media file without a source video",
       note(10, 1, "full_summary", "completed", 1) + chapter(100, 10, 0) + paragraph(1, 100, 3, 0, 10),
       3,
       {}},
      {"the note of another media file",
       note(10, 3, "full_summary", "completed", 1) + chapter(100, 10, 0) + paragraph(1, 100, 2, 0, 10) +
           note(11, 1, "full_summary", "completed", 1) + chapter(110, 11, 0) + paragraph(2, 110, 1, 0, 10),
       2,
       {"100|10|P100|0|10"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), "DELETE FROM video_notes; DELETE FROM video_paragraphs;");
    run_script(db(), c.script);
    auto chapters = list_note_chapters_for_keyframes(db(), c.media);
    ASSERT_TRUE(chapters) << chapters.error().message;
    EXPECT_EQ(texts(*chapters), c.expected);
  }
}

class ChapterKeyframeRows : public ChapterKeyframeSources {
 protected:
  void SetUp() override {
    ChapterKeyframeSources::SetUp();
    // Note 10 is current with chapter 101 (index 0, 1000..5000) and 100 (index 1, 5000..9000); note 11
    // (another source video) is not current.
    run_script(db(), note(10, 1, "full_summary", "completed", 1) + chapter(100, 10, 1) + chapter(101, 10, 0) +
                         paragraph(1, 100, 1, 5000, 9000) + paragraph(2, 101, 1, 1000, 5000) +
                         note(11, 2, "full_summary", "completed", 0) + chapter(110, 11, 0) +
                         paragraph(3, 110, 1, 0, 9000));
    run_script(db(),
               "INSERT INTO chapter_keyframes (id, media_file_id, chapter_id, paragraph_id, position_ms, image_path, "
               "description, model_name, task_id) VALUES "
               "  (7, 1, 100, 1, 6000, '/k/7.jpg', 'seven', 'm', 't1'),"
               "  (5, 1, 101, 2, 5000, '/k/5.jpg', 'at the end', 'm', 't2'),"
               "  (4, 1, 101, 2, 4000, '/k/4.jpg', 'four', 'm', 't2'),"
               "  (3, 1, 101, 2, 1000, '/k/3.jpg', 'at the start', 'm', 't1'),"
               "  (9, 1, 110, 3, 10, '/k/9.jpg', 'old note', 'm', 't1');");
  }
};

TEST_F(ChapterKeyframeRows, ListsTheKeyframesInsideTheirParagraphByChapterThenPosition) {
  auto listed = list_chapter_keyframes(db(), 1, 10);
  ASSERT_TRUE(listed) << listed.error().message;
  const std::vector<ChapterKeyframe> expected = {
      {101.0, 1000, 5000, 1000, "/k/3.jpg", "at the start"},
      {101.0, 1000, 5000, 4000, "/k/4.jpg", "four"},
      {100.0, 5000, 9000, 6000, "/k/7.jpg", "seven"},
  };
  EXPECT_EQ(*listed, expected);

  for (auto [media, note_id] : {std::pair<std::int64_t, std::int64_t>{1, 11}, {2, 10}, {1, 99}}) {
    SCOPED_TRACE(fmt::format("media {} note {}", media, note_id));
    auto none = list_chapter_keyframes(db(), media, note_id);
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_TRUE(none->empty());
  }
}

TEST_F(ChapterKeyframeRows, FrameRowsKeepEveryStoredKeyframeOfTheNoteOrOfOneTask) {
  struct Case {
    std::optional<std::string_view> task;
    std::vector<std::int64_t> ids;
  };
  const std::vector<Case> cases = {{std::nullopt, {3, 4, 5, 7}}, {"t1", {3, 7}}, {"t2", {4, 5}}, {"t9", {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.task.value_or("any task")));
    auto rows = list_chapter_frame_rows(db(), 1, 10, c.task);
    ASSERT_TRUE(rows) << rows.error().message;
    std::vector<std::int64_t> ids;
    for (const ChapterFrameRow& row : *rows) ids.push_back(row.id);
    EXPECT_EQ(ids, c.ids);
  }
  auto rows = list_chapter_frame_rows(db(), 1, 10, std::nullopt);
  ASSERT_TRUE(rows) << rows.error().message;
  ASSERT_EQ(rows->size(), 4u);
  EXPECT_EQ((*rows)[3], (ChapterFrameRow{7, 1, 100, 6000, 5000, 9000, "/k/7.jpg", "seven"}));

  auto not_current = list_chapter_frame_rows(db(), 1, 11, std::nullopt);
  ASSERT_TRUE(not_current) << not_current.error().message;
  EXPECT_TRUE(not_current->empty());
}

TEST_F(ChapterKeyframeRows, DatabaseFailuresAreSQLitesOwnText) {
  run_script(db(), "DROP TABLE chapter_keyframes; DROP TABLE video_paragraphs;");
  auto chapters = list_note_chapters_for_keyframes(db(), 1);
  ASSERT_FALSE(chapters);
  EXPECT_EQ(chapters.error().message, "no such table: video_paragraphs");
  auto keyframes = list_chapter_keyframes(db(), 1, 10);
  ASSERT_FALSE(keyframes);
  EXPECT_EQ(keyframes.error().message, "no such table: chapter_keyframes");
  auto rows = list_chapter_frame_rows(db(), 1, 10, "t1");
  ASSERT_FALSE(rows);
  EXPECT_EQ(rows.error().message, "no such table: chapter_keyframes");
}

}  // namespace
}  // namespace veltra::models
