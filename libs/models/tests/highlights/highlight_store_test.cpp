// Highlight rows against a real workspace database prepared with the main schema: finding the source
// media file, replacing a file's automatic highlights (clamping, refusals, rollback), the two listings
// and their order, deleting chosen highlights, and the one localised failure text.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/highlights/highlight_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_strings;
using base::testing::run_script;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Workspace 1: files 10 ("Beta/one.mp4" by metadata), 11 ("alpha.mp4" by file name), 12 ("beta/two.mp4"
// by metadata); workspace 2: file 20.
constexpr std::string_view kFixtureSql = R"sql(
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one'), (2, 'two', '/w/two');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type, duration_ms, summary) VALUES
  (10, 1, '/w/one/Beta/one.mp4', 'one.mp4', 'video', 61000, 'a summary'),
  (11, 1, '/w/one/alpha.mp4', 'alpha.mp4', 'video', NULL, NULL),
  (12, 1, '/w/one/beta/two.mp4', 'two.mp4', 'video', NULL, NULL),
  (20, 2, '/w/two/x.mp4', 'x.mp4', 'video', NULL, NULL);
INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES
  (10, 'relative_path', 'Beta/one.mp4'), (12, 'relative_path', 'beta/two.mp4');
)sql";

NewHighlight new_highlight(double start, double end, std::string source = "llm", bool selected = true,
                           double score = 0.5) {
  NewHighlight h;
  h.highlight_type = "funny";
  h.title = "title";
  h.reason = "reason";
  h.source = std::move(source);
  h.start_time = start;
  h.end_time = end;
  h.score = score;
  h.content_score = 0.1;
  h.emotion_score = 0.2;
  h.audio_score = 0.3;
  h.visual_score = 0.4;
  h.novelty_score = 0.5;
  h.context_score = 0.6;
  h.social_score = 0.7;
  h.reaction_score = 0.8;
  h.selected = selected;
  return h;
}

class HighlightStore : public base::testing::DatabaseTest {
 protected:
  HighlightStore() : DatabaseTest({.file_name = ".veltra/db.sqlite", .fixture_sql = kFixtureSql}) {}

  void save_or_fail(std::int64_t video, std::vector<NewHighlight> highlights) {
    auto saved = save_llm_highlights(path_, video, highlights);
    ASSERT_TRUE(saved) << saved.error().message;
  }
  // "video|start|end|source|selected" of every row, by id.
  std::vector<std::string> rows() {
    return query_strings(db(), "SELECT video_id || '|' || start_time || '|' || end_time || '|' || source || '|' || "
                               "selected FROM highlights ORDER BY id");
  }
  std::vector<std::int64_t> listed_ids(std::int64_t video) {
    auto listed = list_video_highlights(path_, video);
    EXPECT_TRUE(listed) << listed.error().message;
    std::vector<std::int64_t> ids;
    if (listed) {
      for (const HighlightRow& row : *listed) ids.push_back(row.id);
    }
    return ids;
  }
  std::string failure(std::string_view error) {
    return fmt::format("Failed to open SQLite database {}: {}", path_.string(), error);
  }
};

TEST_F(HighlightStore, FindsTheSourceMediaByItsExactPath) {
  struct Case {
    std::string path;
    std::optional<HighlightSourceMedia> expected;
  };
  const std::vector<Case> cases = {
      {"/w/one/Beta/one.mp4", HighlightSourceMedia{10, "one.mp4", 61000, "a summary"}},
      {"/w/one/alpha.mp4", HighlightSourceMedia{11, "alpha.mp4", std::nullopt, std::nullopt}},
      {"/w/one/beta/one.mp4", std::nullopt},
      {"/w/one/Beta/one.mp4 ", std::nullopt},
      {"Beta/one.mp4", std::nullopt},
      {"' OR 1=1 --", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    auto found = find_highlight_source_media(path_, c.path);
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(*found, c.expected);
  }
}

TEST_F(HighlightStore, SavingReplacesOnlyTheFilesAutomaticHighlights) {
  run_script(db(), "INSERT INTO highlights (video_id, start_time, end_time, score, highlight_type, source, selected) "
                   "VALUES (10, 1, 2, 0.5, 't', 'manual', 1), (10, 3, 4, 0.5, 't', 'auto', 0), "
                   "(10, 5, 6, 0.5, 't', 'llm', 1), (11, 7, 8, 0.5, 't', 'auto', 1);");
  save_or_fail(10, {new_highlight(1.25, 2.5, "llm", true), new_highlight(0.0625, 9.0, "auto", false)});
  EXPECT_EQ(rows(), (std::vector<std::string>{"10|1.0|2.0|manual|1", "11|7.0|8.0|auto|1", "10|1.25|2.5|llm|1",
                                              "10|0.0625|9.0|auto|0"}));
  EXPECT_EQ(query_strings(db(), "SELECT highlight_type || '|' || title || '|' || reason || '|' || content_score || "
                                "'|' || reaction_score || '|' || (created_at > 0) FROM highlights WHERE id = "
                                "(SELECT MAX(id) FROM highlights)"),
            std::vector<std::string>{"funny|title|reason|0.1|0.8|1"});

  save_or_fail(10, {});
  EXPECT_EQ(rows(), (std::vector<std::string>{"10|1.0|2.0|manual|1", "11|7.0|8.0|auto|1"}));
}

TEST_F(HighlightStore, SavingClampsScoresAndStoresAnAbsentTitleAsNull) {
  NewHighlight h = new_highlight(1.0, 2.0, "llm", true, 1.7);
  h.title.reset();
  h.content_score = -0.5;
  h.emotion_score = 3.0;
  h.audio_score = kInf;
  h.visual_score = -kInf;
  h.novelty_score = 0.0;
  h.context_score = 1.0;
  save_or_fail(10, {h, new_highlight(2.0, 3.0, "llm", true, -2.0)});
  EXPECT_EQ(query_strings(db(), "SELECT quote(title) || '|' || score || '|' || content_score || '|' || emotion_score "
                                "|| '|' || audio_score || '|' || visual_score || '|' || novelty_score || '|' || "
                                "context_score FROM highlights ORDER BY id"),
            (std::vector<std::string>{"NULL|1.0|0.0|1.0|1.0|0.0|0.0|1.0", "'title'|0.0|0.1|0.2|0.3|0.4|0.5|0.6"}));
}

TEST_F(HighlightStore, AFailedSaveLeavesTheEarlierHighlights) {
  save_or_fail(10, {new_highlight(1.0, 2.0)});
  const auto before = database_snapshot(db());
  struct Case {
    const char* name;
    std::int64_t video;
    std::vector<NewHighlight> highlights;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"end equals start, after a good row", 10, {new_highlight(4.0, 5.0), new_highlight(3.0, 3.0)},
       failure("CHECK constraint failed: end_time > start_time")},
      {"unknown media file", 99, {new_highlight(1.0, 2.0)}, failure("FOREIGN KEY constraint failed")},
      {"NaN score", 10, {new_highlight(1.0, 2.0, "llm", true, kNaN)},
       failure("NOT NULL constraint failed: highlights.score")},
      {"infinite end", 10, {new_highlight(0.0, 2.0), new_highlight(1.0, kInf)},
       failure("highlight 1 must have finite start and end times (start 1, end inf)")},
      {"NaN start", 10, {new_highlight(kNaN, 2.0)},
       failure("highlight 0 must have finite start and end times (start nan, end 2)")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto saved = save_llm_highlights(path_, c.video, c.highlights);
    ASSERT_FALSE(saved);
    EXPECT_EQ(saved.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
  }
}

TEST_F(HighlightStore, ListingAFileGivesSelectedAutomaticHighlightsInTimeOrder) {
  run_script(db(),
             "INSERT INTO highlights (id, video_id, start_time, end_time, score, highlight_type, title, reason, "
             "source, selected) VALUES "
             "  (1, 10, 5.0, 6.0, 0.9, 'a', 'x', 'y', 'auto', 1),"
             "  (2, 10, 1.0, 3.0, 0.9, 'a', NULL, NULL, 'llm', 1),"
             "  (3, 10, 1.0, 2.0, 0.9, 'a', NULL, NULL, 'auto', 1),"
             "  (4, 10, 1.0, 2.0, 0.9, 'a', NULL, NULL, 'auto', 1),"
             "  (5, 10, 0.5, 2.0, 0.9, 'a', NULL, NULL, 'manual', 1),"
             "  (6, 10, 0.5, 2.0, 0.9, 'a', NULL, NULL, 'auto', 0),"
             "  (7, 11, 0.5, 2.0, 0.9, 'a', NULL, NULL, 'auto', 1);");
  EXPECT_EQ(listed_ids(10), (std::vector<std::int64_t>{3, 4, 2, 1}));
  EXPECT_EQ(listed_ids(12), std::vector<std::int64_t>{});

  // Every column read by name.
  auto listed = list_video_highlights(path_, 10);
  ASSERT_TRUE(listed) << listed.error().message;
  HighlightRow last;
  last.id = 1;
  last.start_time = 5.0;
  last.end_time = 6.0;
  last.score = 0.9;
  last.highlight_type = "a";
  last.title = "x";
  last.reason = "y";
  last.content_score = last.emotion_score = last.audio_score = last.visual_score = 0.0;
  last.novelty_score = last.context_score = last.social_score = last.reaction_score = 0.0;
  last.source = "auto";
  EXPECT_EQ(listed->back(), last);
  EXPECT_FALSE(listed->front().title || listed->front().reason);
}

TEST_F(HighlightStore, AnAspectScoreHoldingNullReadsAsAbsent) {
  // A table of a layout whose aspect scores may hold NULL; the file is already prepared, so it stays.
  run_script(db(),
             "DROP TABLE highlights;"
             "CREATE TABLE highlights (id INTEGER PRIMARY KEY, video_id INTEGER NOT NULL, start_time REAL NOT NULL, "
             "  end_time REAL NOT NULL, score REAL NOT NULL, highlight_type TEXT NOT NULL, title TEXT, reason TEXT, "
             "  content_score REAL, emotion_score REAL, audio_score REAL, visual_score REAL, novelty_score REAL, "
             "  context_score REAL, social_score REAL, reaction_score REAL, source TEXT NOT NULL DEFAULT 'auto', "
             "  selected INTEGER NOT NULL DEFAULT 0);"
             "INSERT INTO highlights VALUES (1, 10, 1.0, 2.0, 0.5, 'a', NULL, NULL, NULL, 0.25, NULL, NULL, NULL, "
             "  NULL, NULL, 0, 'llm', 1);");
  auto listed = list_video_highlights(path_, 10);
  ASSERT_TRUE(listed) << listed.error().message;
  ASSERT_EQ(listed->size(), 1u);
  const HighlightRow& row = listed->front();
  EXPECT_FALSE(row.content_score || row.audio_score || row.visual_score || row.novelty_score || row.context_score ||
               row.social_score);
  EXPECT_EQ(row.emotion_score, 0.25);
  EXPECT_EQ(row.reaction_score, 0.0);
  auto files = list_highlight_files(path_, 1);
  ASSERT_TRUE(files) << files.error().message;
  ASSERT_EQ(files->size(), 1u);
  EXPECT_EQ(files->front().highlight, row);
}

TEST_F(HighlightStore, DecodingFailsOnAMissingColumnOrAnotherType) {
  auto select = [](std::string_view score, std::string_view highlight_type, std::string_view source) {
    return fmt::format(
        "SELECT 1 AS id, 1.0 AS start_time, 2 AS end_time, {} AS score, {} AS highlight_type, NULL AS title, "
        "'r' AS reason, 0.1 AS content_score, NULL AS emotion_score, 0 AS audio_score, 0 AS visual_score, "
        "0 AS novelty_score, 0 AS context_score, 0 AS social_score, 0 AS reaction_score{}",
        score, highlight_type, source);
  };
  struct Case {
    const char* name;
    std::string select;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"complete", select("0.5", "'t'", ", 'llm' AS source"), ""},
      {"source missing", select("0.5", "'t'", ""), "no column named source in the result of: " + select("0.5", "'t'", "")},
      {"text score", select("'x'", "'t'", ", 'llm' AS source"), "column 3 (score) holds TEXT; expected REAL"},
      {"null type", select("0.5", "NULL", ", 'llm' AS source"), "column 4 (highlight_type) holds NULL; expected TEXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto statement = db().prepare(c.select);
    ASSERT_TRUE(statement) << statement.error().message;
    auto decoded = statement->fetch_one(decode_highlight_row);
    if (c.error.empty()) {
      ASSERT_TRUE(decoded) << decoded.error().message;
      EXPECT_EQ(decoded->end_time, 2.0);
      EXPECT_EQ(decoded->content_score, 0.1);
      EXPECT_FALSE(decoded->emotion_score);
      EXPECT_FALSE(decoded->title);
      EXPECT_EQ(decoded->source, "llm");
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().message, c.error);
    }
  }
}

TEST_F(HighlightStore, ListingTheWorkspaceGroupsSelectedAutomaticHighlightsByFile) {
  run_script(db(),
             "INSERT INTO highlights (id, video_id, start_time, end_time, score, highlight_type, source, selected) "
             "VALUES (1, 12, 1.0, 2.0, 0.5, 'a', 'auto', 1), (2, 10, 3.0, 4.0, 0.5, 'a', 'llm', 1),"
             "  (3, 10, 1.0, 2.0, 0.5, 'a', 'auto', 1), (4, 11, 9.0, 10.0, 0.5, 'a', 'auto', 1),"
             "  (5, 10, 1.0, 1.5, 0.5, 'a', 'auto', 1), (6, 11, 0.0, 1.0, 0.5, 'a', 'manual', 1),"
             "  (7, 12, 0.0, 1.0, 0.5, 'a', 'auto', 0), (8, 20, 0.0, 1.0, 0.5, 'a', 'auto', 1);"
             // A second file whose path differs from file 12's only in case sorts with it, by media file id.
             "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES "
             "  (9, 1, '/w/one/BETA/two.mp4', 'TWO.mp4', 'video');"
             "INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES "
             "  (9, 'relative_path', 'BETA/two.mp4');"
             "INSERT INTO highlights (id, video_id, start_time, end_time, score, highlight_type, source, selected) "
             "VALUES (9, 9, 5.0, 6.0, 0.5, 'a', 'auto', 1);");
  auto listed = list_highlight_files(path_, 1);
  ASSERT_TRUE(listed) << listed.error().message;
  std::vector<std::string> lines;
  for (const HighlightFileRow& row : *listed) {
    lines.push_back(fmt::format("{}|{}|{}|{}|{}|{}", row.media_file_id, row.relative_path, row.file_name,
                                row.file_path, row.highlight.id, row.highlight.start_time));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "11|alpha.mp4|alpha.mp4|/w/one/alpha.mp4|4|9",
                       "10|Beta/one.mp4|one.mp4|/w/one/Beta/one.mp4|3|1",
                       "10|Beta/one.mp4|one.mp4|/w/one/Beta/one.mp4|5|1",
                       "10|Beta/one.mp4|one.mp4|/w/one/Beta/one.mp4|2|3",
                       "9|BETA/two.mp4|TWO.mp4|/w/one/BETA/two.mp4|9|5",
                       "12|beta/two.mp4|two.mp4|/w/one/beta/two.mp4|1|1",
                   }));
  auto other = list_highlight_files(path_, 2);
  ASSERT_TRUE(other) << other.error().message;
  ASSERT_EQ(other->size(), 1u);
  EXPECT_EQ((*other)[0].highlight.id, 8);
}

TEST_F(HighlightStore, DeletingRemovesChosenAutomaticHighlightsOfTheFile) {
  run_script(db(),
             "INSERT INTO highlights (id, video_id, start_time, end_time, score, highlight_type, source, selected) "
             "VALUES (1, 10, 1, 2, 0.5, 'a', 'auto', 1), (2, 10, 1, 2, 0.5, 'a', 'llm', 0),"
             "  (3, 10, 1, 2, 0.5, 'a', 'manual', 1), (4, 11, 1, 2, 0.5, 'a', 'auto', 1),"
             "  (5, 10, 1, 2, 0.5, 'a', 'auto', 1);");
  struct Case {
    const char* name;
    std::vector<std::int64_t> ids;
    std::uint64_t deleted;
    std::vector<std::int64_t> left;
  };
  const std::vector<Case> cases = {
      {"empty list", {}, 0, {1, 2, 3, 4, 5}},
      {"other source, other file, missing, invalid", {3, 4, 99, 0, -1}, 0, {1, 2, 3, 4, 5}},
      {"unselected, and one id twice", {2, 1, 2}, 2, {3, 4, 5}},
      {"the rest of the file", {5, 3}, 1, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto deleted = delete_video_highlights(path_, 10, c.ids);
    ASSERT_TRUE(deleted) << deleted.error().message;
    EXPECT_EQ(*deleted, c.deleted);
    std::vector<std::int64_t> left;
    for (const std::string& id : query_strings(db(), "SELECT CAST(id AS TEXT) FROM highlights ORDER BY id")) left.push_back(std::stoll(id));
    EXPECT_EQ(left, c.left);
  }
}

TEST_F(HighlightStore, EveryFailureIsTheLocalisedDatabaseMessage) {
  // A file standing where the database directory should be: nothing can be prepared there.
  const std::filesystem::path blocked = temp_ / "blocked";
  base::testing::write_file_text(blocked, "not a directory");
  const std::filesystem::path unusable = blocked / "db.sqlite";
  auto direct = base::prepare_database(unusable, base::MAIN_SCHEMA_SQL);
  ASSERT_FALSE(direct);
  const std::string unprepared = fmt::format("Failed to open SQLite database {}: {}", unusable.string(),
                                             direct.error().message);
  const std::vector<std::int64_t> ids = {1};
  EXPECT_EQ(find_highlight_source_media(unusable, "/x").error().message, unprepared);
  EXPECT_EQ(save_llm_highlights(unusable, 10, {}).error().message, unprepared);
  EXPECT_EQ(list_video_highlights(unusable, 10).error().message, unprepared);
  EXPECT_EQ(list_highlight_files(unusable, 1).error().message, unprepared);
  EXPECT_EQ(delete_video_highlights(unusable, 10, ids).error().message, unprepared);
  // An empty deletion does not open anything.
  auto nothing = delete_video_highlights(unusable, 10, {});
  ASSERT_TRUE(nothing) << nothing.error().message;
  EXPECT_EQ(*nothing, 0u);

  run_script(db(), "DROP TABLE highlights;");
  const std::string no_table = failure("no such table: highlights");
  EXPECT_EQ(save_llm_highlights(path_, 10, {}).error().message, no_table);
  EXPECT_EQ(list_video_highlights(path_, 10).error().message, no_table);
  EXPECT_EQ(list_highlight_files(path_, 1).error().message, no_table);
  EXPECT_EQ(delete_video_highlights(path_, 10, ids).error().message, no_table);

  base::set_process_locale("zh");
  const std::string localized = list_video_highlights(path_, 10).error().message;
  base::set_process_locale("en");
  EXPECT_EQ(localized, fmt::format("打开 SQLite 数据库 {} 失败：no such table: highlights", path_.string()));
}

}  // namespace
}  // namespace veltra::models
