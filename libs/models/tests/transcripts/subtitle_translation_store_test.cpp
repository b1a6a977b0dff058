// Saving transcript translations against a real workspace database: replacing one language without
// touching others, the coverage and segment checks, the source-line match, and that every refused or
// failed save leaves the stored translations exactly as they were.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/transcripts/subtitle_translation_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

namespace fs = std::filesystem;
using base::testing::database_snapshot;
using base::testing::open_or_die;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

// Transcript 1 has lines 12, 11, 13 in that order (ids deliberately not in line order); transcript 2
// has lines 21 and 22.
constexpr std::string_view kFixtureSql = R"sql(
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type)
  VALUES (1, 1, '/w/one/a.mp4', 'a.mp4', 'video'), (2, 1, '/w/one/b.mp4', 'b.mp4', 'video');
INSERT INTO transcripts (id, project_space_id, media_file_id) VALUES (1, 1, 1), (2, 1, 2);
INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) VALUES
  (11, 1, 1, 1000, 2500, '第二句'),
  (12, 1, 0, 0, 1000, 'Hello 👋'),
  (13, 1, 2, 2500, 4000, 'last line'),
  (21, 2, 0, 0, 800, 'other'),
  (22, 2, 1, 800, 1600, 'transcript');
)sql";

constexpr std::string_view kStoredSql =
    "SELECT source_transcript_id || '|' || source_segment_id || '|' || target_language || '|' || text "
    "FROM subtitle_translations ORDER BY source_transcript_id, target_language, source_segment_id";

std::vector<TranslationSourceLine> transcript_one_lines() {
  return {{12, 0, 1000, "Hello 👋"}, {11, 1000, 2500, "第二句"}, {13, 2500, 4000, "last line"}};
}

class SubtitleTranslationStore : public ::testing::Test {
 protected:
  void SetUp() override {
    auto prepared = base::prepare_database(db_path_, base::MAIN_SCHEMA_SQL);
    ASSERT_TRUE(prepared) << prepared.error().message;
    connection_.emplace(open_or_die(db_path_));
    run_script(db(), "PRAGMA foreign_keys = ON;");
    run_script(db(), kFixtureSql);
  }
  base::Connection& db() { return *connection_; }
  std::vector<std::string> stored() { return query_strings(db(), kStoredSql); }
  void save_or_fail(const SubtitleTranslationSave& save) {
    auto saved = save_subtitle_translation(db(), save);
    ASSERT_TRUE(saved) << saved.error().message;
  }

  base::TempDirectory temp_;
  fs::path db_path_ = temp_.path() / "db.sqlite";
  std::optional<base::Connection> connection_;
};

TEST_F(SubtitleTranslationStore, StoresTextsByteForByteAndReplacesOnlyTheSavedLanguage) {
  struct Step {
    SubtitleTranslationSave save;
    std::vector<std::string> stored_after;
  };
  const std::vector<Step> steps = {
      {{1, "zh", {{12, "你好 👋"}, {11, "  second line  "}, {13, "最后\n一行"}}, std::nullopt},
       {"1|11|zh|  second line  ", "1|12|zh|你好 👋", "1|13|zh|最后\n一行"}},
      // A second language keeps the first.
      {{1, "en", {{13, "last"}, {12, "hello"}, {11, "second"}}, transcript_one_lines()},
       {"1|11|en|second", "1|12|en|hello", "1|13|en|last", "1|11|zh|  second line  ", "1|12|zh|你好 👋",
        "1|13|zh|最后\n一行"}},
      // Saving the same language again leaves only the second translation.
      {{1, "zh", {{11, "二"}, {12, "一"}, {13, "三 🎉"}}, std::nullopt},
       {"1|11|en|second", "1|12|en|hello", "1|13|en|last", "1|11|zh|二", "1|12|zh|一", "1|13|zh|三 🎉"}},
      // Another transcript in the same language is its own translation.
      {{2, "zh", {{21, "其他"}, {22, "转写"}}, std::nullopt},
       {"1|11|en|second", "1|12|en|hello", "1|13|en|last", "1|11|zh|二", "1|12|zh|一", "1|13|zh|三 🎉",
        "2|21|zh|其他", "2|22|zh|转写"}},
  };
  for (const Step& step : steps) {
    save_or_fail(step.save);
    EXPECT_EQ(stored(), step.stored_after) << step.save.target_language;
  }
}

TEST_F(SubtitleTranslationStore, RefusedOrFailedSavesChangeNothing) {
  save_or_fail({1, "zh", {{12, "旧一"}, {11, "旧二"}, {13, "旧三"}}, std::nullopt});
  const std::vector<std::string> before = database_snapshot(db());

  const std::string invalid_shared = base::translate("rust.subtitle_translation.error.invalid_shared");
  auto shifted_end = transcript_one_lines();
  shifted_end[1].end_ms = 2501;
  auto other_text = transcript_one_lines();
  other_text[0].text = "Hello 👋 ";
  auto reordered = transcript_one_lines();
  std::swap(reordered[0], reordered[1]);
  auto one_short = transcript_one_lines();
  one_short.pop_back();

  struct Case {
    std::string name;
    SubtitleTranslationSave save;
    std::string error;
    bool error_is_prefix = false;
  };
  const std::vector<Case> cases = {
      {"blank language", {1, " \t\u3000", {{12, "a"}, {11, "b"}, {13, "c"}}, std::nullopt},
       "Subtitle translation is empty"},
      {"no lines", {1, "zh", {}, std::nullopt}, "Subtitle translation is empty"},
      {"one line short", {1, "zh", {{12, "a"}, {11, "b"}}, std::nullopt},
       "Subtitle translation does not cover every segment"},
      {"one line too many", {1, "zh", {{12, "a"}, {11, "b"}, {13, "c"}, {21, "d"}}, std::nullopt},
       "Subtitle translation does not cover every segment"},
      {"unknown transcript", {99, "zh", {{12, "a"}}, std::nullopt},
       "Subtitle translation does not cover every segment"},
      {"blank text after good lines", {1, "zh", {{12, "a"}, {11, "b"}, {13, " \u3000\n"}}, std::nullopt},
       "Subtitle translation contains empty text"},
      {"line of another transcript", {1, "zh", {{12, "a"}, {21, "b"}, {13, "c"}}, std::nullopt},
       "Subtitle translation references an invalid segment"},
      {"missing line", {1, "zh", {{12, "a"}, {11, "b"}, {404, "c"}}, std::nullopt},
       "Subtitle translation references an invalid segment"},
      {"line listed twice", {1, "zh", {{12, "a"}, {11, "b"}, {12, "c"}}, std::nullopt},
       "Failed to save translation: UNIQUE constraint failed", true},
      {"source end time differs", {1, "zh", {{12, "a"}, {11, "b"}, {13, "c"}}, shifted_end}, invalid_shared},
      {"source text differs by a space", {1, "zh", {{12, "a"}, {11, "b"}, {13, "c"}}, other_text}, invalid_shared},
      {"source lines out of order", {1, "zh", {{12, "a"}, {11, "b"}, {13, "c"}}, reordered}, invalid_shared},
      {"source one line short", {1, "zh", {{12, "a"}, {11, "b"}, {13, "c"}}, one_short}, invalid_shared},
      {"source of another transcript", {2, "zh", {{21, "a"}, {22, "b"}}, transcript_one_lines()}, invalid_shared},
  };
  for (const Case& c : cases) {
    auto saved = save_subtitle_translation(db(), c.save);
    ASSERT_FALSE(saved) << c.name;
    if (c.error_is_prefix) {
      EXPECT_TRUE(saved.error().message.starts_with(c.error)) << c.name << ": " << saved.error().message;
    } else {
      EXPECT_EQ(saved.error().message, c.error) << c.name;
    }
    EXPECT_EQ(database_snapshot(db()), before) << c.name;
  }
  EXPECT_EQ(invalid_shared,
            "The shared translation is unavailable or does not match this transcript and target language. Please retry.");
}

TEST_F(SubtitleTranslationStore, DeletingALineOrTranscriptDeletesItsTranslations) {
  save_or_fail({1, "zh", {{12, "一"}, {11, "二"}, {13, "三"}}, std::nullopt});
  save_or_fail({2, "zh", {{21, "甲"}, {22, "乙"}}, std::nullopt});
  run_script(db(), "DELETE FROM transcript_segments WHERE id = 11;");
  EXPECT_EQ(stored(), (std::vector<std::string>{"1|12|zh|一", "1|13|zh|三", "2|21|zh|甲", "2|22|zh|乙"}));
  run_script(db(), "DELETE FROM transcripts WHERE id = 1;");
  EXPECT_EQ(stored(), (std::vector<std::string>{"2|21|zh|甲", "2|22|zh|乙"}));
}

TEST_F(SubtitleTranslationStore, DatabaseErrorsNameTheStep) {
  const SubtitleTranslationSave save{1, "zh", {{12, "一"}, {11, "二"}, {13, "三"}}, transcript_one_lines()};
  struct Case {
    std::string name;
    std::string_view damage;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"translation table missing", "DROP TABLE subtitle_translations;",
       "Failed to replace translation: no such table: subtitle_translations"},
      {"insert refused by the database",
       "CREATE TRIGGER refuse BEFORE INSERT ON subtitle_translations BEGIN SELECT RAISE(ABORT, 'disk says no'); END;",
       "Failed to save translation: disk says no"},
      {"source column missing", "ALTER TABLE transcript_segments DROP COLUMN text;", "no such column: text"},
      {"segments table missing", "DROP TABLE subtitle_translations; DROP TABLE transcript_segments;",
       "Failed to count subtitle segments: no such table: transcript_segments"},
  };
  for (const Case& c : cases) {
    base::TempDirectory temp;
    const fs::path path = temp.path() / "db.sqlite";
    ASSERT_TRUE(base::prepare_database(path, base::MAIN_SCHEMA_SQL));
    base::Connection connection = open_or_die(path);
    run_script(connection, kFixtureSql);
    run_script(connection, c.damage);
    auto saved = save_subtitle_translation(connection, save);
    ASSERT_FALSE(saved) << c.name;
    EXPECT_TRUE(saved.error().message.starts_with(c.error)) << c.name << ": " << saved.error().message;
  }
}

TEST_F(SubtitleTranslationStore, WriteLockHeldElsewhereFailsAtBeginAndChangesNothing) {
  save_or_fail({1, "zh", {{12, "一"}, {11, "二"}, {13, "三"}}, std::nullopt});
  base::Connection holder = open_or_die(db_path_);
  base::Connection waiter = open_or_die(db_path_, {.create_if_missing = false, .busy_timeout = std::chrono::milliseconds{50}});
  auto lock = holder.begin(base::TransactionKind::immediate);
  ASSERT_TRUE(lock) << lock.error().message;

  auto saved = save_subtitle_translation(waiter, {1, "zh", {{12, "a"}, {11, "b"}, {13, "c"}}, std::nullopt});
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().message, "Failed to begin translation save: database is locked");
  ASSERT_TRUE(lock->rollback());
  EXPECT_EQ(stored(), (std::vector<std::string>{"1|11|zh|二", "1|12|zh|一", "1|13|zh|三"}));
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM subtitle_translations"), 3);
}

}  // namespace
}  // namespace veltra::models
