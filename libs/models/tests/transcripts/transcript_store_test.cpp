// Transcript rows against a real workspace database: saving (insert, replacement in place, rollback of
// a failed save), the current transcript of a media file, listing, the lines with their words, status
// updates that must change a row, and the lines with words in seconds.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/time/clock.hpp"
#include "veltra/models/transcripts/transcript_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::int64_t kMedia = 7;
constexpr std::int64_t kOtherMedia = 8;
// The test clock's start (2024-01-01 00:00:00 UTC) in whole seconds, as the transcript tables store it.
constexpr std::int64_t kStart = 1'704'067'200;

constexpr std::string_view kFixtureSql =
    "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one');"
    "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES "
    "  (7, 1, '/w/one/a.mp4', 'a.mp4', 'video'), (8, 1, '/w/one/b.mp4', 'b.mp4', 'video');"
    "INSERT INTO speakers (id, project_space_id, display_name) VALUES (11, 1, 'Alice');";

TranscriptSave three_line_save() {
  TranscriptSave save;
  save.project_space_id = 1;
  save.media_file_id = kMedia;
  save.language = "zh";
  save.engine_name = "crispasr";
  save.engine_version = "0.7.1";
  save.plain_text = "你好 世界 😀 hi";
  save.raw_result_json = R"({"segments":[]})";
  save.segments = {
      {11, 0, 1200, "你好", std::vector<StoredTranscriptWord>{{0, "你", 0, 600, 0.5}, {1, "好", 600, 1200, std::nullopt}},
       {3, 4}},
      {std::nullopt, 1200, 2000, "世界", std::vector<StoredTranscriptWord>{}, {}},
      {std::nullopt, 3'000'000'000, 3'000'000'500, "😀 hi", std::nullopt, {5}},
  };
  return save;
}

class TranscriptStore : public base::testing::DatabaseTest {
 protected:
  TranscriptStore() : DatabaseTest({.fixture_sql = kFixtureSql}) {}

  SavedTranscript save_or_fail(const TranscriptSave& save) {
    auto saved = save_transcript(db(), save);
    EXPECT_TRUE(saved) << saved.error().message;
    return saved ? *saved : SavedTranscript{};
  }
  std::vector<TranscriptSegmentRow> segments_of(std::int64_t transcript_id) {
    auto rows = list_transcript_segments(db(), transcript_id);
    EXPECT_TRUE(rows) << rows.error().message;
    return rows ? *rows : std::vector<TranscriptSegmentRow>{};
  }

  base::TestClock clock_;
  base::ScopedClock scoped_clock_{clock_};
};

TEST_F(TranscriptStore, SaveRoundTripsTheTranscriptAndItsLines) {
  const TranscriptSave save = three_line_save();
  const SavedTranscript saved = save_or_fail(save);
  ASSERT_EQ(saved.segment_ids.size(), 3u);
  EXPECT_TRUE(saved.replaced_segment_ids.empty());
  EXPECT_EQ(saved.saved_at, kStart);

  auto current = load_current_transcript(db(), kMedia);
  ASSERT_TRUE(current) << current.error().message;
  ASSERT_TRUE(*current);
  const TranscriptRow expected{saved.transcript_id, 1, kMedia, "zh", "transcription", "crispasr", "0.7.1", "completed",
                               save.plain_text, save.raw_result_json, kStart, kStart, kStart, kStart};
  EXPECT_EQ(**current, expected);
  auto by_id = load_transcript(db(), saved.transcript_id);
  ASSERT_TRUE(by_id && *by_id);
  EXPECT_EQ(**by_id, expected);

  const auto rows = segments_of(saved.transcript_id);
  ASSERT_EQ(rows.size(), 3u);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(i);
    const TranscriptSegmentInput& input = save.segments[i];
    const TranscriptSegmentRow want{saved.segment_ids[i], saved.transcript_id, input.speaker_id,
                                    static_cast<std::int64_t>(i), input.start_ms, input.end_ms, input.text,
                                    input.words, input.vad_ids, std::nullopt, "zh"};
    EXPECT_EQ(rows[i], want);
  }
  // The stored word form keeps each word's id; a line without words stores NULL, an empty list "[]".
  EXPECT_EQ(query_strings(db(), "SELECT quote(words_json) FROM transcript_segments ORDER BY segment_index"),
            (std::vector<std::string>{
                R"('[{"id":0,"word":"你","startMs":0,"endMs":600,"confidence":0.5},{"id":1,"word":"好","startMs":600,"endMs":1200,"confidence":null}]')",
                "'[]'", "NULL"}));
  EXPECT_EQ(query_strings(db(), "SELECT created_at || '|' || updated_at FROM transcript_segments LIMIT 1"),
            std::vector<std::string>{fmt::format("{0}|{0}", kStart)});
}

TEST_F(TranscriptStore, ASecondSaveReplacesTheCurrentTranscriptInPlace) {
  const SavedTranscript first = save_or_fail(three_line_save());
  TranscriptSave other = three_line_save();
  other.media_file_id = kOtherMedia;
  const SavedTranscript untouched = save_or_fail(other);
  run_script(db(), fmt::format("INSERT INTO transcript_deleted_text_ranges (transcript_id, segment_id, start_offset, "
                               "end_offset, text) VALUES ({}, {}, 0, 1, '你');",
                               first.transcript_id, first.segment_ids[0]));
  const auto other_before = segments_of(untouched.transcript_id);

  clock_.advance(std::chrono::seconds(90));
  TranscriptSave second = three_line_save();
  second.status = "pending";
  second.language = std::nullopt;
  second.plain_text = "again";
  second.segments.resize(1);
  second.segments[0].text = "again";
  const SavedTranscript replaced = save_or_fail(second);

  EXPECT_EQ(replaced.transcript_id, first.transcript_id);
  EXPECT_EQ(replaced.replaced_segment_ids, first.segment_ids);
  ASSERT_EQ(replaced.segment_ids.size(), 1u);
  auto row = load_transcript(db(), first.transcript_id);
  ASSERT_TRUE(row && *row);
  EXPECT_EQ((*row)->created_at, kStart);
  EXPECT_EQ((*row)->updated_at, kStart + 90);
  EXPECT_EQ((*row)->started_at, kStart + 90);
  EXPECT_EQ((*row)->status, "pending");
  EXPECT_EQ((*row)->language, std::nullopt);
  EXPECT_EQ((*row)->plain_text, "again");
  const auto rows = segments_of(first.transcript_id);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].text, "again");
  EXPECT_EQ(rows[0].language, std::nullopt);
  // The old lines' marks went with them; the other file's transcript is untouched.
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM transcript_deleted_text_ranges"), 0);
  EXPECT_EQ(segments_of(untouched.transcript_id), other_before);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM transcripts"), 2);
}

TEST_F(TranscriptStore, TheCurrentTranscriptIsTheNewestTranscriptionRow) {
  // Rows of file 7: 1 and 2 share the newest time (2 wins on id), 3 is older, 4 is newest but a
  // summary, 5 belongs to the other file.
  run_script(db(),
             "INSERT INTO transcripts (id, project_space_id, media_file_id, task_type, updated_at) VALUES "
             "  (1, 1, 7, 'transcription', 500), (2, 1, 7, 'transcription', 500), (3, 1, 7, 'transcription', 400),"
             "  (4, 1, 7, 'summary', 900), (5, 1, 8, 'transcription', 1000);");
  auto current = load_current_transcript(db(), kMedia);
  ASSERT_TRUE(current && *current);
  EXPECT_EQ((*current)->id, 2);
  auto listed = list_media_file_transcripts(db(), kMedia);
  ASSERT_TRUE(listed) << listed.error().message;
  std::vector<std::int64_t> ids;
  for (const TranscriptRow& row : *listed) ids.push_back(row.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{4, 2, 1, 3}));

  // A save replaces row 2 only.
  const SavedTranscript saved = save_or_fail(three_line_save());
  EXPECT_EQ(saved.transcript_id, 2);
  EXPECT_EQ(query_strings(db(), "SELECT id || ':' || updated_at FROM transcripts ORDER BY id"),
            (std::vector<std::string>{"1:500", fmt::format("2:{}", kStart), "3:400", "4:900", "5:1000"}));

  auto none = load_current_transcript(db(), 12345);
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_FALSE(*none);
  auto missing = load_transcript(db(), 12345);
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);
}

TEST_F(TranscriptStore, FailedSavesLeaveTheDatabaseUnchanged) {
  struct Case {
    const char* name;
    bool existing;  // a transcript of the file exists before the save
    std::string trigger;
    std::int64_t media_file_id;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"third line refused", false,
       "CREATE TRIGGER refuse BEFORE INSERT ON transcript_segments WHEN NEW.segment_index = 2 "
       "BEGIN SELECT RAISE(ABORT, 'no third line'); END;",
       kMedia, "Failed to insert transcript segment: no third line"},
      {"third line refused on replacement", true,
       "CREATE TRIGGER refuse BEFORE INSERT ON transcript_segments WHEN NEW.segment_index = 2 "
       "BEGIN SELECT RAISE(ABORT, 'no third line'); END;",
       kMedia, "Failed to insert transcript segment: no third line"},
      {"row update refused", true,
       "CREATE TRIGGER refuse BEFORE UPDATE ON transcripts BEGIN SELECT RAISE(ABORT, 'frozen'); END;", kMedia,
       "Failed to update transcript row: frozen"},
      {"unknown media file", false, "", 99, "Failed to insert transcript row: FOREIGN KEY constraint failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), "DROP TRIGGER IF EXISTS refuse; DELETE FROM transcripts;");
    if (c.existing) save_or_fail(three_line_save());
    if (!c.trigger.empty()) run_script(db(), c.trigger);
    const auto before = database_snapshot(db());
    TranscriptSave save = three_line_save();
    save.media_file_id = c.media_file_id;
    auto saved = save_transcript(db(), save);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
  }
}

TEST_F(TranscriptStore, ABusyDatabaseIsReportedAsAFailedBegin) {
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  auto saved = save_transcript(mine, three_line_save());
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Failed to begin transcript save: database is locked");
}

TEST_F(TranscriptStore, StatusUpdatesMustChangeARow) {
  const SavedTranscript saved = save_or_fail(three_line_save());
  clock_.advance(std::chrono::milliseconds(1500));
  ASSERT_TRUE(update_transcript_status(db(), saved.transcript_id, "pending"));
  auto row = load_transcript(db(), saved.transcript_id);
  ASSERT_TRUE(row && *row);
  EXPECT_EQ((*row)->status, "pending");
  EXPECT_EQ((*row)->updated_at, kStart + 1);

  clock_.advance(std::chrono::milliseconds(1500));
  const auto before = database_snapshot(db());
  struct Case {
    std::int64_t transcript_id;
    std::string status;
    std::string error;
  };
  const std::vector<Case> cases = {
      {saved.transcript_id, "pending", fmt::format("Transcript {} already has status pending", saved.transcript_id)},
      {999, "completed", "Transcript 999 does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    auto updated = update_transcript_status(db(), c.transcript_id, c.status);
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
  }
}

TEST_F(TranscriptStore, ListedLinesReadOnlyWordsWithIds) {
  const SavedTranscript saved = save_or_fail(three_line_save());
  // Words written without ids (an older form) or unreadable text give no words; the line still loads.
  run_script(db(), fmt::format("UPDATE transcript_segments SET words_json = '[{{\"word\":\"a\",\"startMs\":0,"
                               "\"endMs\":1}}]' WHERE id = {};"
                               "UPDATE transcript_segments SET words_json = '{{' WHERE id = {};",
                               saved.segment_ids[0], saved.segment_ids[1]));
  const auto rows = segments_of(saved.transcript_id);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_FALSE(rows[0].words);
  EXPECT_FALSE(rows[1].words);
  EXPECT_EQ(rows[0].text, "你好");

  run_script(db(), "DROP TABLE transcript_segments;");
  auto failed = list_transcript_segments(db(), saved.transcript_id);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to query transcript segments: no such table: transcript_segments");
}

TEST_F(TranscriptStore, SegmentsWithWordsGiveSecondsAndTolerateBadWords) {
  run_script(db(),
             "INSERT INTO transcripts (id, project_space_id, media_file_id) VALUES (3, 1, 7), (4, 1, 8);"
             "INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text, words_json) "
             "VALUES (31, 3, 2, 2500, 3001, 'third', NULL),"
             "  (32, 3, 0, 0, 1250, 'first', '[{\"word\":\"fi\",\"startMs\":0,\"endMs\":600},"
             "    {\"id\":9,\"word\":\"rst\",\"startMs\":600,\"endMs\":1250,\"confidence\":0.75}]'),"
             "  (33, 3, 1, 1250, 2500, 'second', '[]'),"
             "  (34, 3, 3, 3001, 4000, 'fourth', 'not json'),"
             "  (35, 3, 4, 4000, 5000, 'fifth', '{\"word\":\"x\"}'),"
             "  (41, 4, 0, 0, 10, 'other', NULL);");
  auto loaded = load_transcript_segments_with_words(db(), 3);
  ASSERT_TRUE(loaded) << loaded.error().message;
  const std::vector<SegmentWithWords> expected = {
      {32, "first", 0.0, 1.25, std::vector<SegmentWordJson>{{"fi", 0, 600, std::nullopt}, {"rst", 600, 1250, 0.75}}},
      {33, "second", 1.25, 2.5, std::vector<SegmentWordJson>{}},
      {31, "third", 2.5, 3.001, std::nullopt},
      {34, "fourth", 3.001, 4.0, std::nullopt},
      {35, "fifth", 4.0, 5.0, std::nullopt},
  };
  EXPECT_EQ(*loaded, expected);

  run_script(db(), "DROP TABLE transcript_segments;");
  auto failed = load_transcript_segments_with_words(db(), 3);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message,
            "Failed to index spoken content for video shots: no such table: transcript_segments");
}

}  // namespace
}  // namespace veltra::models
