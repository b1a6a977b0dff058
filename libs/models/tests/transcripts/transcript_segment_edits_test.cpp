// Rewriting transcript lines against a real workspace database: the offset mapping and UTF-16 slicing
// on their own, marks moved by UTF-16 offsets across emoji and CJK text, the plain text rebuilt, and
// stale, invalid and failed calls that leave every line, mark and plain text as they were.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/transcripts/transcript_segment_edits.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::int64_t kStart = 1'704'067'200;  // the test clock's start, in whole seconds
constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();

TEST(MarkOffsetMapping, FollowsTheStartAndEndRules) {
  struct Case {
    const char* name;
    std::vector<TextReplacement> replacements;
    std::int64_t offset;
    std::optional<std::int64_t> start;
    std::optional<std::int64_t> end;
  };
  const std::vector<Case> cases = {
      {"no replacements", {}, 4, 4, 4},
      {"after a longer replacement", {{0, 2, 3}}, 3, 4, 4},
      {"at the end of a replaced range", {{0, 2, 3}}, 2, 3, 3},
      {"at the start of a replaced range", {{0, 2, 3}}, 0, 0, 0},
      {"strictly inside a replaced range", {{0, 5, 2}}, 3, 0, 2},
      {"insertion at the offset", {{3, 3, 2}}, 3, 3, 3},
      {"insertion before the offset", {{3, 3, 2}}, 5, 7, 7},
      {"deletion before the offset", {{0, 3, 0}}, 5, 2, 2},
      {"two replacements before", {{0, 1, 3}, {2, 4, 0}}, 6, 6, 6},
      {"inside the second replacement", {{0, 1, 3}, {2, 4, 1}}, 3, 4, 5},
      {"later replacements do not count", {{0, 1, 3}, {8, 9, 0}}, 5, 7, 7},
      {"never below zero", {{0, 4, 0}, {4, 4, 0}}, 2, 0, 0},
      {"overflowing growth", {{0, 1, kMax}, {2, 3, kMax}}, 5, std::nullopt, std::nullopt},
      {"overflowing end rule", {{1, 5, kMax}}, 3, 1, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(map_mark_offset(c.replacements, c.offset, MarkOffsetRule::start), c.start);
    EXPECT_EQ(map_mark_offset(c.replacements, c.offset, MarkOffsetRule::end), c.end);
  }
}

TEST(Utf16RangeText, CountsSupplementaryCharactersTwice) {
  struct Case {
    std::string text;
    std::int64_t start;
    std::int64_t end;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"😀 hi", 3, 5, "hi"},       {"😀 hi", 0, 2, "😀"},  {"😀 hi", 1, 3, std::nullopt},
      {"😀 hi", 0, 1, std::nullopt}, {"你好世界", 2, 4, "世界"}, {"你好世界", 4, 4, ""},
      {"你好世界", 3, 5, std::nullopt}, {"ab", 2, 1, std::nullopt}, {"ab", -1, 1, std::nullopt},
      {"𠀀字", 2, 3, "字"},        {"", 0, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} [{}, {})", c.text, c.start, c.end));
    EXPECT_EQ(utf16_range_text(c.text, c.start, c.end), c.expected);
  }
}

// Transcript 1: lines 10 (index 1) and 11 (index 0) hold the text under test and a neighbour;
// transcript 2 has line 20.
constexpr std::string_view kFixtureSql =
    "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one');"
    "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES "
    "  (7, 1, '/w/one/a.mp4', 'a.mp4', 'video'), (8, 1, '/w/one/b.mp4', 'b.mp4', 'video');"
    "INSERT INTO transcripts (id, project_space_id, media_file_id, plain_text) VALUES (1, 1, 7, 'old'), "
    "  (2, 1, 8, 'other');"
    "INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) VALUES "
    "  (11, 1, 0, 0, 1000, 'first line'), (20, 2, 0, 0, 1000, 'other line');";

struct Mark {
  std::string table;  // "deleted" or "highlighted"
  std::int64_t start;
  std::int64_t end;
  std::string text;
  bool operator==(const Mark&) const = default;
};

void PrintTo(const Mark& mark, std::ostream* out) {
  *out << mark.table << " [" << mark.start << ", " << mark.end << ") '" << mark.text << "'";
}

class TranscriptSegmentEdits : public base::testing::DatabaseTest {
 protected:
  TranscriptSegmentEdits() : DatabaseTest({.fixture_sql = kFixtureSql}) {}

  // Puts line 10 with `text` and `marks` (inserted in list order, so ids follow it) into transcript 1.
  void set_line(const std::string& text, const std::vector<Mark>& marks) {
    run_script(db(), "DELETE FROM transcript_segments WHERE id = 10;");
    auto inserted = db().execute(
        "INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) "
        "VALUES (10, 1, 1, 1000, 2000, ?)",
        text);
    ASSERT_TRUE(inserted) << inserted.error().message;
    for (const Mark& mark : marks) {
      const std::string sql = mark.table == "deleted"
                                  ? "INSERT INTO transcript_deleted_text_ranges (transcript_id, segment_id, "
                                    "start_offset, end_offset, text) VALUES (1, 10, ?, ?, ?)"
                                  : "INSERT INTO transcript_highlighted_text_ranges (transcript_id, segment_id, "
                                    "start_offset, end_offset, text) VALUES (1, 10, ?, ?, ?)";
      auto marked = db().execute(sql, mark.start, mark.end, mark.text);
      ASSERT_TRUE(marked) << marked.error().message;
    }
  }
  // The marks of line 10: deleted ones first, each table by id.
  std::vector<Mark> marks_of_line() {
    std::vector<Mark> marks;
    for (const char* table : {"deleted", "highlighted"}) {
      auto statement = db().prepare(fmt::format(
          "SELECT start_offset, end_offset, text FROM transcript_{}_text_ranges WHERE segment_id = 10 ORDER BY id",
          table));
      EXPECT_TRUE(statement) << statement.error().message;
      auto rows = statement->fetch_all([&](const base::Row& row) {
        return Mark{table, row.get<std::int64_t>(0).value_or(-99), row.get<std::int64_t>(1).value_or(-99),
                    row.get<std::string>(2).value_or("?")};
      });
      EXPECT_TRUE(rows) << rows.error().message;
      if (rows) marks.insert(marks.end(), rows->begin(), rows->end());
    }
    return marks;
  }
  std::string text_of(std::int64_t segment) {
    const auto texts = query_strings(db(), fmt::format("SELECT text FROM transcript_segments WHERE id = {}", segment));
    return texts.empty() ? "<none>" : texts[0];
  }

  base::TestClock clock_;
  base::ScopedClock scoped_clock_{clock_};
};

TEST_F(TranscriptSegmentEdits, MarksMoveByUtf16OffsetsWithTheText) {
  struct Case {
    const char* name;
    std::string old_text;
    std::vector<Mark> marks;
    std::string new_text;
    std::vector<TextReplacement> replacements;
    std::vector<Mark> expected;
  };
  const std::vector<Case> cases = {
      {"first two units replaced by three",
       "abcde",
       {{"deleted", 3, 5, "de"}, {"highlighted", 0, 2, "ab"}},
       "XYZcde",
       {{0, 2, 3}},
       {{"deleted", 4, 6, "de"}, {"highlighted", 0, 3, "XYZ"}}},
      {"deleting the marked word deletes the mark",
       "hello world",
       {{"deleted", 6, 11, "world"}, {"highlighted", 0, 5, "hello"}},
       "hello ",
       {{6, 11, 0}},
       {{"highlighted", 0, 5, "hello"}}},
      {"insertion at a mark's start joins it", "abcde", {{"highlighted", 3, 5, "de"}}, "abcXXde", {{3, 3, 2}},
       {{"highlighted", 3, 7, "XXde"}}},
      {"insertion at a mark's end stays outside", "abcde", {{"highlighted", 3, 5, "de"}}, "abcdeXX", {{5, 5, 2}},
       {{"highlighted", 3, 5, "de"}}},
      {"two marks mapped to one range: the first keeps it",
       "abcdef",
       {{"deleted", 1, 2, "b"}, {"deleted", 2, 3, "c"}, {"deleted", 4, 6, "ef"}},
       "aXef",
       {{1, 4, 1}},
       {{"deleted", 1, 2, "X"}, {"deleted", 2, 4, "ef"}}},
      {"a mark wholly inside a replacement becomes the replacement", "a big cat", {{"highlighted", 3, 4, "i"}},
       "a huge cat", {{2, 5, 4}}, {{"highlighted", 2, 6, "huge"}}},
      {"the word after a leading emoji starts at 2",
       "😀hi there",
       {{"highlighted", 2, 4, "hi"}, {"deleted", 5, 10, "there"}},
       "😀hi you",
       {{5, 10, 3}},
       {{"deleted", 5, 8, "you"}, {"highlighted", 2, 4, "hi"}}},
      {"an emoji replaced by two emoji",
       "😀 hi there",
       {{"highlighted", 3, 5, "hi"}, {"deleted", 0, 2, "😀"}},
       "🎉🎉 hi there",
       {{0, 2, 4}},
       {{"deleted", 0, 4, "🎉🎉"}, {"highlighted", 5, 7, "hi"}}},
      {"CJK text before a mark grows", "你好世界", {{"highlighted", 2, 4, "世界"}}, "大家好世界", {{0, 2, 3}},
       {{"highlighted", 3, 5, "世界"}}},
      {"emoji replaced by CJK around CJK marks",
       "👍很好👍",
       {{"highlighted", 2, 4, "很好"}, {"deleted", 4, 6, "👍"}},
       "好很好👍",
       {{0, 2, 1}},
       {{"deleted", 3, 5, "👍"}, {"highlighted", 1, 3, "很好"}}},
      {"a supplementary CJK character inserted at a mark's start", "𠀀字词", {{"deleted", 2, 3, "字"}}, "𠀀𠀁字词", {{2, 2, 2}},
       {{"deleted", 2, 5, "𠀁字"}}},
      {"text without replacements keeps its marks", "same text", {{"deleted", 0, 4, "same"}}, "same text", {},
       {{"deleted", 0, 4, "same"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_line(c.old_text, c.marks);
    const std::vector<TranscriptSegmentEdit> edits = {{10, c.old_text, c.new_text, std::nullopt, c.replacements}};
    auto applied = apply_transcript_segment_edits(db(), 1, edits);
    ASSERT_TRUE(applied) << applied.error().message;
    EXPECT_EQ(text_of(10), c.new_text);
    EXPECT_EQ(marks_of_line(), c.expected);
  }
}

TEST_F(TranscriptSegmentEdits, AnEditRewritesWordsStampsAndPlainText) {
  set_line("second line", {{"deleted", 0, 6, "second"}});
  clock_.advance(std::chrono::milliseconds(2500));
  const std::vector<TranscriptSegmentEdit> edits = {
      {10, "second line", "2nd line", std::vector<StoredTranscriptWord>{{7, "2nd", 1000, 1400, 0.5}, {8, "line", 1400, 2000, std::nullopt}},
       {{0, 6, 3}}},
      {11, "first line", "首行 😀", std::nullopt, {{0, 10, 4}}},
  };
  auto applied = apply_transcript_segment_edits(db(), 1, edits);
  ASSERT_TRUE(applied) << applied.error().message;
  const std::int64_t now = kStart + 2;
  EXPECT_EQ(query_strings(db(), "SELECT id || '|' || quote(words_json) || '|' || updated_at FROM transcript_segments "
                                "WHERE transcript_id = 1 ORDER BY id"),
            (std::vector<std::string>{
                fmt::format(R"(10|'[{{"id":7,"word":"2nd","startMs":1000,"endMs":1400,"confidence":0.5}},)"
                            R"({{"id":8,"word":"line","startMs":1400,"endMs":2000,"confidence":null}}]'|{})",
                            now),
                fmt::format("11|NULL|{}", now)}));
  // Lines joined by line feeds in segment_index order (11 comes first), no trailing line feed.
  EXPECT_EQ(query_strings(db(), "SELECT plain_text || '|' || updated_at FROM transcripts WHERE id = 1"),
            std::vector<std::string>{fmt::format("首行 😀\n2nd line|{}", now)});
  EXPECT_EQ(query_strings(db(), "SELECT plain_text FROM transcripts WHERE id = 2"), std::vector<std::string>{"other"});
  EXPECT_EQ(query_strings(db(), "SELECT start_offset || '|' || end_offset || '|' || text || '|' || updated_at "
                                "FROM transcript_deleted_text_ranges"),
            std::vector<std::string>{fmt::format("0|3|2nd|{}", now)});
}

TEST_F(TranscriptSegmentEdits, AnEmptyEditListOnlyRebuildsThePlainText) {
  set_line("second line", {});
  run_script(db(), "UPDATE transcript_segments SET segment_index = 5 WHERE id = 11;");
  auto applied = apply_transcript_segment_edits(db(), 1, {});
  ASSERT_TRUE(applied) << applied.error().message;
  EXPECT_EQ(query_strings(db(), "SELECT plain_text || '|' || updated_at FROM transcripts WHERE id = 1"),
            std::vector<std::string>{fmt::format("second line\nfirst line|{}", kStart)});

  run_script(db(), "DELETE FROM transcript_segments WHERE transcript_id = 1;");
  ASSERT_TRUE(apply_transcript_segment_edits(db(), 1, {}));
  EXPECT_EQ(query_strings(db(), "SELECT quote(plain_text) FROM transcripts WHERE id = 1"),
            std::vector<std::string>{"''"});
}

TEST_F(TranscriptSegmentEdits, RefusedCallsLeaveEverythingUnchanged) {
  const std::string stale = "Subtitles have changed. Run AI correction again.";
  const std::string invalid = "Invalid AI correction parameters or result";
  struct Case {
    const char* name;
    std::int32_t transcript_id;
    std::vector<TranscriptSegmentEdit> edits;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"stale second edit after a matching first",
       1,
       {{11, "first line", "line one", std::nullopt, {{0, 10, 8}}},
        {10, "second line (as it once was)", "x", std::nullopt, {}}},
       stale},
      {"line of another transcript", 1, {{20, "other line", "x", std::nullopt, {}}}, stale},
      {"line that does not exist", 1, {{99, "gone", "x", std::nullopt, {}}}, stale},
      {"transcript that does not exist", 42, {}, stale},
      {"mark mapped past the new end", 1, {{10, "second 😀 line", "second", std::nullopt, {}}}, invalid},
      {"mark split inside an emoji",
       1,
       {{11, "first line", "first", std::nullopt, {}}, {10, "second 😀 line", "😀econd 😀 line", std::nullopt, {{0, 1, 1}}}},
       invalid},
      {"mark mapped before its own start", 1, {{10, "second 😀 line", "s", std::nullopt, {{7, 9, -5}}}}, invalid},
  };
  set_line("second 😀 line", {{"deleted", 7, 9, "😀"}, {"highlighted", 1, 3, "ec"}});
  const auto before = database_snapshot(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto applied = apply_transcript_segment_edits(db(), c.transcript_id, c.edits);
    ASSERT_FALSE(applied);
    EXPECT_EQ(applied.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
  }
}

TEST_F(TranscriptSegmentEdits, DatabaseFailuresCarryTheFailedKey) {
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  auto applied = apply_transcript_segment_edits(mine, 1, {});
  ASSERT_FALSE(applied);
  EXPECT_EQ(applied.error().message, "AI correction failed: database is locked");
  ASSERT_TRUE(lock.release());

  set_line("second line", {{"deleted", 0, 6, "second"}});
  run_script(db(), "CREATE TRIGGER refuse BEFORE UPDATE ON transcript_deleted_text_ranges "
                   "WHEN NEW.start_offset >= 0 BEGIN SELECT RAISE(ABORT, 'marks frozen'); END;");
  const auto before = database_snapshot(db());
  const std::vector<TranscriptSegmentEdit> edits = {{10, "second line", "2nd line", std::nullopt, {{0, 6, 3}}}};
  base::set_process_locale("zh");
  auto failed = apply_transcript_segment_edits(db(), 1, edits);
  base::set_process_locale("en");
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "AI 纠错失败：marks frozen");
  EXPECT_EQ(database_snapshot(db()), before);
}

}  // namespace
}  // namespace veltra::models
