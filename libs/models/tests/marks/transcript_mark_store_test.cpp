// Text marks against a real workspace database: marking and unmarking ranges of both tables (UTF-16
// offsets over emoji and CJK lines), the segment ownership check, the stamp of the transcript, the
// removal of AI sentence highlights with a whole-line highlight, the grouped loader with its
// synthetic AI ranges, and that every failed write leaves the database as it was.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "marks/marks_test_support.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/marks/transcript_mark_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

using testing::kBlockCommitSql;
using testing::kOtherTranscript;
using testing::kTranscript;
constexpr std::int64_t kStamp = 1'704'067'200;  // the test clock's start

// Transcript 3 has line 10 "Hello world!" (12 UTF-16 units), line 11 "a😀b" (4 units: the emoji
// counts 2) and line 12 "你好，世界" (5 units); transcript 4 has line 20. Both transcripts were last
// stamped at 100.
constexpr std::string_view kFixtureSql = R"sql(
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type)
  VALUES (7, 1, '/w/one/a.mp4', 'a.mp4', 'video'), (8, 1, '/w/one/b.mp4', 'b.mp4', 'video');
INSERT INTO transcripts (id, project_space_id, media_file_id, updated_at) VALUES (3, 1, 7, 100), (4, 1, 8, 100);
INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) VALUES
  (10, 3, 0, 0, 1000, 'Hello world!'),
  (11, 3, 1, 1000, 2000, 'a😀b'),
  (12, 3, 2, 2000, 3000, '你好，世界'),
  (20, 4, 0, 0, 1000, 'other');
)sql";

// Note 1 is an older note, note 2 the current one. Chapter 2 (current) marks line 10 (start 0, id 6)
// and line 11 (start 1000, id 5); chapter 3 (current) marks line 11 (start 2000, id 4) and line 12
// (start 2000, id 7), a tie on start that the smaller id wins; chapter 1 (old note) marks lines 10 and
// 12. Transcript 4 has a mark of its own in chapter 2.
constexpr std::string_view kAiHighlightsSql = R"sql(
DELETE FROM ai_sentence_highlights;
INSERT INTO ai_sentence_highlights (id, transcript_id, chapter_id, segment_id, start, end) VALUES
  (5, 3, 2, 11, 1000, 2000),
  (6, 3, 2, 10, 0, 1000),
  (7, 3, 3, 12, 2000, 3000),
  (4, 3, 3, 11, 2000, 2500),
  (8, 3, 1, 12, 0, 3000),
  (9, 3, 1, 10, 0, 1000),
  (10, 4, 2, 20, 0, 1000);
)sql";

constexpr std::string_view kNotesSql = R"sql(
INSERT INTO source_videos (id, project_space_id, platform, canonical_url, media_file_id)
  VALUES (1, 1, 'local', 'file:///w/one/a.mp4', 7);
INSERT INTO video_notes (id, source_video_id, transcript_id, revision, status, is_current)
  VALUES (1, 1, 3, 1, 'completed', 0), (2, 1, 3, 2, 'completed', 1);
INSERT INTO video_note_chapters (id, note_id, chapter_index, title, start_ms, end_ms)
  VALUES (1, 1, 0, 'old', 0, 3000), (2, 2, 0, 'first', 0, 1500), (3, 2, 1, 'second', 1500, 3000);
)sql";

TranscriptTextRangeInput range(std::int32_t segment, std::int32_t start, std::int32_t end, std::string text) {
  return TranscriptTextRangeInput{segment, start, end, std::move(text)};
}

class TranscriptMarkStore : public testing::TranscriptMarksTest {
 protected:
  TranscriptMarkStore() : TranscriptMarksTest(kFixtureSql) {}

  void mark_or_fail(MarkTable table, const std::vector<TranscriptTextRangeInput>& ranges,
                    std::int64_t transcript = kTranscript) {
    auto marked = insert_transcript_marks(db(), table, ranges, transcript);
    ASSERT_TRUE(marked) << marked.error().message;
  }
  std::vector<TranscriptTextRangeRecord> load_or_fail(MarkTable table, std::int64_t transcript = kTranscript) {
    auto loaded = load_transcript_marks_query(db(), table, transcript);
    EXPECT_TRUE(loaded) << loaded.error().message;
    return loaded ? *loaded : std::vector<TranscriptTextRangeRecord>{};
  }
  // "segment|start|end|text|created_at|updated_at" of every row of `table`, by id.
  std::vector<std::string> rows_of(MarkTable table) {
    return query_strings(db(), fmt::format("SELECT segment_id || '|' || start_offset || '|' || end_offset || '|' || "
                                           "text || '|' || created_at || '|' || updated_at FROM {} ORDER BY id",
                                           mark_table_name(table)));
  }
};

const MarkTable kTables[] = {MarkTable::deleted, MarkTable::highlighted};

TEST_F(TranscriptMarkStore, MarkingStoresRangesAsSentAndStampsTheTranscript) {
  for (MarkTable table : kTables) {
    SCOPED_TRACE(mark_table_name(table));
    run_script(db(), "DELETE FROM transcript_deleted_text_ranges; DELETE FROM transcript_highlighted_text_ranges;"
                     "UPDATE transcripts SET updated_at = 100;");
    // List order is not load order; offsets past the text, reversed or overlapping are stored unchanged.
    mark_or_fail(table, {range(12, 2, 5, "世界"), range(11, 1, 3, "😀"), range(10, 6, 11, "world"),
                         range(10, 0, 5, "Hello"), range(10, 0, 12, "Hello world!"), range(11, 9, 2, "odd")});
    const std::optional<std::string> removal =
        table == MarkTable::deleted ? std::optional<std::string>("manual") : std::nullopt;
    const auto loaded = load_or_fail(table);
    ASSERT_EQ(loaded.size(), 6u);
    const std::vector<TranscriptTextRangeRecord> expected = {
        {loaded[0].id, 10, 0, 5, "Hello", removal},   {loaded[1].id, 10, 0, 12, "Hello world!", removal},
        {loaded[2].id, 10, 6, 11, "world", removal},  {loaded[3].id, 11, 1, 3, "😀", removal},
        {loaded[4].id, 11, 9, 2, "odd", removal},     {loaded[5].id, 12, 2, 5, "世界", removal},
    };
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(query_int(db(), fmt::format("SELECT COUNT(*) FROM {} WHERE created_at = {} AND updated_at = {}",
                                          mark_table_name(table), kStamp, kStamp)),
              6);
    EXPECT_EQ(transcript_stamp(), kStamp);
    EXPECT_EQ(transcript_stamp(kOtherTranscript), 100);
    EXPECT_TRUE(load_or_fail(table, kOtherTranscript).empty());
  }
}

TEST_F(TranscriptMarkStore, MarkingAStoredRangeAgainKeepsItsRow) {
  for (MarkTable table : kTables) {
    SCOPED_TRACE(mark_table_name(table));
    const std::int64_t created = base::unix_timestamp_secs();
    mark_or_fail(table, {range(11, 0, 4, "a😀b")});
    if (table == MarkTable::deleted) run_script(db(), "UPDATE transcript_deleted_text_ranges SET removal_type = 'duplicate';");
    const auto first = load_or_fail(table);
    ASSERT_EQ(first.size(), 1u);

    clock_.advance(std::chrono::seconds(60));
    mark_or_fail(table, {range(11, 0, 4, "new text")});
    const auto second = load_or_fail(table);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].id, first[0].id);
    EXPECT_EQ(second[0].text, "new text");
    EXPECT_EQ(second[0].removal_type, first[0].removal_type);
    EXPECT_EQ(rows_of(table), std::vector<std::string>{fmt::format("11|0|4|new text|{}|{}", created, created + 60)});
    EXPECT_EQ(transcript_stamp(), created + 60);
  }
  EXPECT_EQ(load_or_fail(MarkTable::deleted)[0].removal_type, "duplicate");
}

TEST_F(TranscriptMarkStore, ARangeOfAnotherTranscriptsLineFailsTheWholeList) {
  struct Case {
    const char* name;
    TranscriptTextRangeInput second;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"line of transcript 4", range(20, 0, 5, "other"), "Transcript segment 20 does not belong to transcript 3"},
      {"missing line", range(999, 0, 1, "x"), "Transcript segment 999 does not belong to transcript 3"},
  };
  mark_or_fail(MarkTable::deleted, {range(10, 0, 5, "Hello")});
  run_script(db(), "UPDATE transcripts SET updated_at = 100;");
  const auto before = database_snapshot(db());
  for (MarkTable table : kTables) {
    for (const Case& c : cases) {
      SCOPED_TRACE(fmt::format("{}: {}", mark_table_name(table), c.name));
      const std::vector<TranscriptTextRangeInput> ranges = {range(10, 6, 11, "world"), c.second,
                                                            range(12, 0, 2, "你好")};
      auto marked = insert_transcript_marks(db(), table, ranges, kTranscript);
      ASSERT_FALSE(marked);
      EXPECT_EQ(marked.error().message, c.error);
      EXPECT_EQ(database_snapshot(db()), before);
    }
  }
  // The line of transcript 4 is refused for transcript 3, not for its own transcript.
  mark_or_fail(MarkTable::highlighted, {range(20, 0, 5, "other")}, kOtherTranscript);
}

TEST_F(TranscriptMarkStore, EmptyListsWriteNothingAndOpenNoTransaction) {
  // Another connection holds the write lock: any transaction would fail at once.
  base::testing::HeldWriteLock lock(path_);
  const std::vector<TranscriptTextRangeInput> none;
  for (MarkTable table : kTables) {
    SCOPED_TRACE(mark_table_name(table));
    EXPECT_TRUE(insert_transcript_marks(db(), table, none, kTranscript));
    EXPECT_TRUE(delete_transcript_marks(db(), table, none, kTranscript));
  }
  EXPECT_TRUE(mark_deleted_text_ranges(db(), kTranscript, none));
  EXPECT_TRUE(unmark_highlighted_text_ranges(db(), kTranscript, none));
  ASSERT_TRUE(lock.release());
  EXPECT_EQ(transcript_stamp(), 100);
}

TEST_F(TranscriptMarkStore, UnmarkingMatchesTranscriptLineAndOffsetsButNotText) {
  for (MarkTable table : kTables) {
    SCOPED_TRACE(mark_table_name(table));
    mark_or_fail(table, {range(10, 0, 5, "Hello"), range(10, 0, 12, "Hello world!"), range(11, 1, 3, "😀")});
    mark_or_fail(table, {range(20, 0, 5, "other")}, kOtherTranscript);
    clock_.advance(std::chrono::seconds(5));
    const std::vector<TranscriptTextRangeInput> ranges = {
        range(10, 0, 5, "text as the front end saw it"),  // removed: the text is not compared
        range(11, 1, 4, "😀b"),                           // never marked: no error, nothing removed
        range(20, 0, 5, "other"),                         // a line of transcript 4: left alone
    };
    auto removed = delete_transcript_marks(db(), table, ranges, kTranscript);
    ASSERT_TRUE(removed) << removed.error().message;
    const auto left = load_or_fail(table);
    ASSERT_EQ(left.size(), 2u);
    EXPECT_EQ(left[0].end_offset, 12);
    EXPECT_EQ(left[1].segment_id, 11);
    EXPECT_EQ(load_or_fail(table, kOtherTranscript).size(), 1u);
    EXPECT_EQ(transcript_stamp(), base::unix_timestamp_secs());

    // A range that was never marked still stamps the transcript.
    clock_.advance(std::chrono::seconds(5));
    ASSERT_TRUE(delete_transcript_marks(db(), table, std::vector{range(12, 0, 1, "你")}, kTranscript));
    EXPECT_EQ(transcript_stamp(), base::unix_timestamp_secs());
  }
}

TEST_F(TranscriptMarkStore, TheEntryPointsFixTheirTables) {
  const std::vector<TranscriptTextRangeInput> ranges = {range(12, 0, 2, "你好")};
  ASSERT_TRUE(mark_deleted_text_ranges(db(), kTranscript, ranges));
  EXPECT_EQ(rows_of(MarkTable::deleted).size(), 1u);
  EXPECT_TRUE(rows_of(MarkTable::highlighted).empty());
  ASSERT_TRUE(mark_highlighted_text_ranges(db(), kTranscript, ranges));
  EXPECT_EQ(rows_of(MarkTable::highlighted).size(), 1u);
  ASSERT_TRUE(unmark_deleted_text_ranges(db(), kTranscript, ranges));
  EXPECT_TRUE(rows_of(MarkTable::deleted).empty());
  EXPECT_EQ(rows_of(MarkTable::highlighted).size(), 1u);
  ASSERT_TRUE(unmark_highlighted_text_ranges(db(), kTranscript, ranges));
  EXPECT_TRUE(rows_of(MarkTable::highlighted).empty());
}

TEST_F(TranscriptMarkStore, UnmarkingAWholeLineHighlightRemovesTheLinesAiHighlights) {
  run_script(db(), kNotesSql);
  struct Case {
    const char* name;
    MarkTable table;
    TranscriptTextRangeInput range;
    std::vector<std::string> ai_ids_left;
  };
  const std::vector<std::string> all = {"10", "4", "5", "6", "7", "8", "9"};
  const std::vector<Case> cases = {
      {"whole line, same text: every chapter's mark of line 10", MarkTable::highlighted,
       range(10, 0, 12, "Hello world!"), {"10", "4", "5", "7", "8"}},
      {"whole emoji line counted in UTF-16 units", MarkTable::highlighted, range(11, 0, 4, "a😀b"),
       {"10", "6", "7", "8", "9"}},
      {"whole CJK line", MarkTable::highlighted, range(12, 0, 5, "你好，世界"), {"10", "4", "5", "6", "9"}},
      {"emoji line counted in scalars is not whole", MarkTable::highlighted, range(11, 0, 3, "a😀b"), all},
      {"same length, other text", MarkTable::highlighted, range(10, 0, 12, "Hello World!"), all},
      {"range over its own text, not the line's", MarkTable::highlighted, range(10, 0, 5, "Hello"), all},
      {"not from the start", MarkTable::highlighted, range(10, 1, 12, "Hello world!"), all},
      {"deleted ranges never touch AI highlights", MarkTable::deleted, range(10, 0, 12, "Hello world!"), all},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), kAiHighlightsSql);
    auto removed = delete_transcript_marks(db(), c.table, std::vector{c.range}, kTranscript);
    ASSERT_TRUE(removed) << removed.error().message;
    EXPECT_EQ(query_strings(db(), "SELECT CAST(id AS TEXT) FROM ai_sentence_highlights ORDER BY CAST(id AS TEXT)"),
              c.ai_ids_left);
  }
}

TEST_F(TranscriptMarkStore, LoadingGroupsRangesBySegmentAndAddsCurrentAiHighlights) {
  run_script(db(), kNotesSql);
  run_script(db(), kAiHighlightsSql);
  mark_or_fail(MarkTable::highlighted, {range(10, 5, 9, " wor"), range(10, 0, 3, "Hel"), range(12, 0, 2, "你好")});
  mark_or_fail(MarkTable::deleted, {range(11, 3, 4, "b"), range(11, 0, 1, "a")});

  auto highlighted = load_transcript_marks(db(), "highlighted", kTranscript);
  ASSERT_TRUE(highlighted) << highlighted.error().message;
  ASSERT_EQ(highlighted->size(), 3u);
  // Line 10: its user highlights in offset order, then chapter 2's first mark (id 6).
  const auto& line10 = highlighted->at(10);
  ASSERT_EQ(line10.size(), 3u);
  EXPECT_EQ(line10[0].start_offset, 0);
  EXPECT_EQ(line10[1].start_offset, 5);
  EXPECT_EQ(line10[2], (TranscriptTextRangeRecord{-6, 10, 0, 12, "Hello world!", std::nullopt}));
  // Line 11: chapter 3's first mark (id 4 wins the tie on start over id 7); ends at 4 UTF-16 units.
  ASSERT_EQ(highlighted->at(11).size(), 1u);
  EXPECT_EQ(highlighted->at(11)[0], (TranscriptTextRangeRecord{-4, 11, 0, 4, "a😀b", std::nullopt}));
  // Line 12: only its user highlight; the old note's marks and the other transcript's are not shown.
  ASSERT_EQ(highlighted->at(12).size(), 1u);
  EXPECT_EQ(highlighted->at(12)[0].id, load_or_fail(MarkTable::highlighted).back().id);

  auto deleted = load_transcript_marks(db(), "deleted", kTranscript);
  ASSERT_TRUE(deleted) << deleted.error().message;
  ASSERT_EQ(deleted->size(), 1u);
  const auto& line11 = deleted->at(11);
  ASSERT_EQ(line11.size(), 2u);
  EXPECT_EQ(line11[0].text, "a");
  EXPECT_EQ(line11[1].text, "b");
  EXPECT_EQ(line11[0].removal_type, "manual");
}

TEST_F(TranscriptMarkStore, ATranscriptWithoutMarksLoadsEmptyMaps) {
  run_script(db(), kNotesSql);  // notes without AI highlights
  for (const char* type : {"deleted", "highlighted"}) {
    SCOPED_TRACE(type);
    auto loaded = load_transcript_marks(db(), type, kTranscript);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_TRUE(loaded->empty());
  }
  // AI highlights of a note that is no longer current add nothing.
  run_script(db(), kAiHighlightsSql);
  run_script(db(), "UPDATE video_notes SET is_current = 0;");
  auto loaded = load_transcript_marks(db(), "highlighted", kTranscript);
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_TRUE(loaded->empty());
}

TEST_F(TranscriptMarkStore, UnsupportedMarkTypesAreRefusedBeforeAnyQuery) {
  run_script(db(), "DROP TABLE transcript_deleted_text_ranges; DROP TABLE transcript_highlighted_text_ranges;");
  for (const char* type : {"Deleted", "delete", "", "Highlighted", "highlighted ", "transcript_deleted_text_ranges"}) {
    SCOPED_TRACE(type);
    auto loaded = load_transcript_marks(db(), type, kTranscript);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message, fmt::format("Unsupported transcript mark type: {}", type));
  }
}

TEST_F(TranscriptMarkStore, RowsThatDoNotFitTheRecordFailTheLoad) {
  struct Case {
    const char* name;
    std::string_view script;
    MarkTable table;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"row id above i32",
       "INSERT INTO transcript_deleted_text_ranges (id, transcript_id, segment_id, start_offset, end_offset, text) "
       "VALUES (2147483648, 3, 10, 0, 2, 'He');",
       MarkTable::deleted, "transcript_text_range.id is out of i32 range: 2147483648"},
      {"line id above i32",
       "INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) "
       "VALUES (2147483648, 3, 9, 0, 1, 'x');"
       "INSERT INTO transcript_highlighted_text_ranges (transcript_id, segment_id, start_offset, end_offset, text) "
       "VALUES (3, 2147483648, 0, 1, 'x');",
       MarkTable::highlighted, "transcript_text_range.segment_id is out of i32 range: 2147483648"},
      {"offset above i32",
       "INSERT INTO transcript_highlighted_text_ranges (transcript_id, segment_id, start_offset, end_offset, text) "
       "VALUES (3, 10, 0, 4294967296, 'x');",
       MarkTable::highlighted, "column 3 (end_offset) value 4294967296 is out of range for the requested type"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), "DELETE FROM transcript_deleted_text_ranges; DELETE FROM transcript_highlighted_text_ranges;");
    mark_or_fail(c.table, {range(10, 0, 1, "H")});  // a good row before the bad one
    run_script(db(), c.script);
    auto queried = load_transcript_marks_query(db(), c.table, kTranscript);
    ASSERT_FALSE(queried);
    EXPECT_EQ(queried.error().message, c.error);
    auto loaded = load_transcript_marks(db(), c.table == MarkTable::deleted ? "deleted" : "highlighted", kTranscript);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message, c.error);
  }
}

TEST_F(TranscriptMarkStore, ReadFailuresNameTheirTable) {
  run_script(db(), kNotesSql);
  run_script(db(), "INSERT INTO ai_sentence_highlights (id, transcript_id, chapter_id, segment_id, start, end) "
                   "VALUES (2147483648, 3, 2, 10, 0, 1000);");
  auto wide = load_transcript_marks(db(), "highlighted", kTranscript);
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error().message,
            "Failed to load transcript timeline regions: column 0 (id) value 2147483648 is out of range for the "
            "requested type");

  run_script(db(), "DROP TABLE ai_sentence_highlights;");
  auto highlighted = load_transcript_marks(db(), "highlighted", kTranscript);
  ASSERT_FALSE(highlighted);
  EXPECT_EQ(highlighted.error().message, "Failed to load transcript timeline regions: no such table: ai_sentence_highlights");
  base::set_process_locale("zh");
  auto localized = load_transcript_marks(db(), "highlighted", kTranscript);
  base::set_process_locale("en");
  ASSERT_FALSE(localized);
  EXPECT_EQ(localized.error().message, "加载字幕时间线区块失败：no such table: ai_sentence_highlights");

  run_script(db(), "DROP TABLE transcript_deleted_text_ranges;");
  auto deleted = load_transcript_marks(db(), "deleted", kTranscript);
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().message,
            "Failed to load transcript marks from transcript_deleted_text_ranges: no such table: "
            "transcript_deleted_text_ranges");
}

TEST_F(TranscriptMarkStore, FailedWritesLeaveTheDatabaseAsItWas) {
  run_script(db(), kNotesSql);
  run_script(db(), kAiHighlightsSql);
  struct Case {
    const char* name;
    std::string_view script;  // sets up the failure; undone after the case
    std::string_view undo;
    bool insert;
    MarkTable table;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"insert refused", "CREATE TRIGGER refuse BEFORE INSERT ON transcript_highlighted_text_ranges "
                         "BEGIN SELECT RAISE(ABORT, 'no'); END;",
       "DROP TRIGGER refuse;", true, MarkTable::highlighted,
       "Failed to insert transcript mark into transcript_highlighted_text_ranges: no"},
      {"delete refused", "CREATE TRIGGER refuse BEFORE DELETE ON transcript_deleted_text_ranges "
                         "BEGIN SELECT RAISE(ABORT, 'no'); END;",
       "DROP TRIGGER refuse;", false, MarkTable::deleted,
       "Failed to delete transcript mark from transcript_deleted_text_ranges: no"},
      {"AI highlight delete refused", "CREATE TRIGGER refuse BEFORE DELETE ON ai_sentence_highlights "
                                      "BEGIN SELECT RAISE(ABORT, 'no'); END;",
       "DROP TRIGGER refuse;", false, MarkTable::highlighted,
       "Failed to delete transcript mark from ai_sentence_highlights: no"},
      {"stamp refused on insert", "CREATE TRIGGER refuse BEFORE UPDATE ON transcripts "
                                  "BEGIN SELECT RAISE(ABORT, 'no'); END;",
       "DROP TRIGGER refuse;", true, MarkTable::deleted, "Failed to touch transcript updated_at: no"},
      {"stamp refused on delete", "CREATE TRIGGER refuse BEFORE UPDATE ON transcripts "
                                  "BEGIN SELECT RAISE(ABORT, 'no'); END;",
       "DROP TRIGGER refuse;", false, MarkTable::highlighted, "Failed to touch transcript updated_at: no"},
      {"insert commit", kBlockCommitSql, "DROP TRIGGER block_commit; DROP TABLE commit_blocker;", true,
       MarkTable::deleted, "Failed to commit transcript_deleted_text_ranges transaction: FOREIGN KEY constraint failed"},
      {"delete commit", kBlockCommitSql, "DROP TRIGGER block_commit; DROP TABLE commit_blocker;", false,
       MarkTable::highlighted,
       "Failed to commit transcript_highlighted_text_ranges deletion transaction: FOREIGN KEY constraint failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mark_or_fail(c.table, {range(10, 0, 12, "Hello world!")});
    run_script(db(), "UPDATE transcripts SET updated_at = 100;");
    run_script(db(), c.script);
    const auto before = database_snapshot(db());
    clock_.advance(std::chrono::seconds(1));
    const std::vector<TranscriptTextRangeInput> ranges = {range(11, 0, 4, "a😀b"), range(10, 0, 12, "Hello world!")};
    auto written = c.insert ? insert_transcript_marks(db(), c.table, ranges, kTranscript)
                            : delete_transcript_marks(db(), c.table, ranges, kTranscript);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
    run_script(db(), c.undo);
  }
}

TEST_F(TranscriptMarkStore, ABusyDatabaseFailsToOpenTheTransaction) {
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  const std::vector<TranscriptTextRangeInput> ranges = {range(10, 0, 5, "Hello")};
  auto marked = insert_transcript_marks(mine, MarkTable::deleted, ranges, kTranscript);
  ASSERT_FALSE(marked);
  EXPECT_EQ(marked.error().message,
            "Failed to open transaction for transcript_deleted_text_ranges: database is locked");
  auto unmarked = delete_transcript_marks(mine, MarkTable::highlighted, ranges, kTranscript);
  ASSERT_FALSE(unmarked);
  EXPECT_EQ(unmarked.error().message,
            "Failed to open transaction for transcript_highlighted_text_ranges: database is locked");
}

TEST_F(TranscriptMarkStore, TouchingReportsWhetherATranscriptChanged) {
  auto touched = touch_transcript_updated_at(db(), kTranscript, 555);
  ASSERT_TRUE(touched) << touched.error().message;
  EXPECT_TRUE(*touched);
  EXPECT_EQ(transcript_stamp(), 555);
  auto missing = touch_transcript_updated_at(db(), 999, 555);
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);
}

TEST(TranscriptMarkText, AiHighlightRangesCoverTheirWholeLineInUtf16Units) {
  const std::vector<AiHighlightRow> rows = {
      {1, 10, ""}, {2, 11, "a😀b"}, {3, 12, "你好"}, {2147483647, 13, "👋🏽 hi"}, {4, 14, "e\xCC\x81"}};
  const std::vector<TranscriptTextRangeRecord> expected = {
      {-1, 10, 0, 0, "", std::nullopt},
      {-2, 11, 0, 4, "a😀b", std::nullopt},
      {-3, 12, 0, 2, "你好", std::nullopt},
      {-2147483647, 13, 0, 7, "👋🏽 hi", std::nullopt},
      {-4, 14, 0, 2, "e\xCC\x81", std::nullopt},  // a combining accent is a unit of its own
  };
  EXPECT_EQ(ai_highlight_text_ranges(rows), expected);
}

TEST(TranscriptMarkText, ErrorTextsAreLocalisedWithTheCause) {
  base::set_process_locale("en");
  EXPECT_EQ(transcript_marks_error("persist_deleted_gap", "disk I/O error"),
            "Failed to persist deleted transcript gap: disk I/O error");
  EXPECT_EQ(transcript_marks_error("no_such_word", "x"), "rust.transcript_marks.error.no_such_word");
  base::set_process_locale("zh");
  EXPECT_EQ(transcript_marks_error("clear_timeline_regions", "busy"), "清理字幕时间线区块失败：busy");
  base::set_process_locale("en");
  EXPECT_EQ(mark_table_name(MarkTable::deleted), "transcript_deleted_text_ranges");
  EXPECT_EQ(mark_table_name(MarkTable::highlighted), "transcript_highlighted_text_ranges");
}

}  // namespace
}  // namespace veltra::models
