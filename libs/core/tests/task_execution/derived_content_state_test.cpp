// Derived content state on a real registered workspace: an application database with the
// workspace's row, the workspace folder with media files and its database prepared with the main
// schema, transcripts saved through the transcript records. Covers the record of each task kind,
// the relative path, the fingerprint, the choice after a success, the upsert and the bookkeeping
// that never fails a finished task.
#include "veltra/core/task_execution/derived_content_state.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/crypto/sha256_digest.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/transcripts/transcript_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

class DerivedContentStateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::set_process_locale("en");
    fs::create_directories(folder_ / "media" / "sub");
    auto registered = models::register_workspace_folder(app_database_, folder_.string());
    ASSERT_TRUE(registered) << registered.error().message;
    workspace_id_ = registered->id;
    auto database = resolve_workspace_db_path(folder_.string());
    ASSERT_TRUE(database) << database.error().message;
    database_ = *database;
    ASSERT_TRUE(base::prepare_database(database_, base::MAIN_SCHEMA_SQL));
    db_.emplace(base::testing::open_or_die(database_));
    run(fmt::format("INSERT INTO project_spaces (id, name, local_path) VALUES ({}, 'ws', '{}')", workspace_id_,
                    folder_.string()));
    run(fmt::format("INSERT INTO speakers (id, project_space_id, display_name) VALUES (1, {}, 'Alice')", workspace_id_));
    a_id_ = add_media("media/a.mp4");
    sub_id_ = add_media("media/sub/c.mp4");
    add_media("media/b.mp4");  // a file without a transcript
    save("hello world", "hello");
    save_for(sub_id_, "in a folder", "in");
  }

  void run(const std::string& sql) { base::testing::run_script(*db_, sql); }

  std::int64_t add_media(const std::string& relative) {
    const fs::path path = folder_ / relative;
    std::ofstream(path) << "media";
    run(fmt::format("INSERT INTO media_files (project_space_id, file_path, file_name, media_type) "
                    "VALUES ({}, '{}', '{}', 'video')",
                    workspace_id_, fs::canonical(path).string(), path.filename().string()));
    return base::testing::query_int(*db_, "SELECT MAX(id) FROM media_files");
  }

  void save_for(std::int64_t media_file_id, const std::string& text, const std::string& word) {
    models::TranscriptSave save;
    save.project_space_id = workspace_id_;
    save.media_file_id = media_file_id;
    save.plain_text = text;
    models::TranscriptSegmentInput line;
    line.speaker_id = 1;
    line.start_ms = 0;
    line.end_ms = 1200;
    line.text = text;
    line.words = std::vector<models::StoredTranscriptWord>{{1, word, 0, 500, std::nullopt}};
    save.segments.push_back(line);
    models::TranscriptSegmentInput second;
    second.start_ms = 1200;
    second.end_ms = 2000;
    second.text = "bye";
    save.segments.push_back(second);
    auto saved = models::save_transcript(*db_, save);
    ASSERT_TRUE(saved) << saved.error().message;
  }
  void save(const std::string& text, const std::string& word) { save_for(a_id_, text, word); }

  models::TaskExecution task(std::string type, std::optional<std::string> parameters,
                             std::optional<std::int64_t> workspace = std::nullopt) {
    models::TaskExecution row;
    row.id = 42;
    row.task_type = std::move(type);
    row.status = "running";
    row.project_space_id = workspace ? workspace : std::optional<std::int64_t>(workspace_id_);
    row.parameters_json = std::move(parameters);
    return row;
  }

  std::string media_path(const std::string& relative) const { return (folder_ / relative).string(); }
  std::string params(const std::string& relative, const std::string& extra = "") const {
    return fmt::format(R"({{"mediaFilePath":"{}"{}}})", media_path(relative), extra);
  }

  std::optional<DerivedContentRecord> record_of(const models::TaskExecution& row) {
    auto record = derived_content_record(app_database_, row);
    EXPECT_TRUE(record) << record.error().message;
    return record ? *record : std::nullopt;
  }

  std::string current_fingerprint() {
    auto record = record_of(task("local_transcription", params("media/a.mp4")));
    EXPECT_TRUE(record);
    return record ? record->fingerprint : "";
  }

  std::vector<std::string> stored_rows() {
    return base::testing::query_strings(
        *db_, "SELECT relative_path || '|' || kind || '|' || fingerprint FROM derived_content_state ORDER BY 1");
  }

  base::TempDirectory dir_;
  fs::path app_database_ = dir_ / "app" / "db.sqlite";
  fs::path folder_ = dir_ / "ws";
  fs::path database_;
  std::int32_t workspace_id_ = 0;
  std::int64_t a_id_ = 0;
  std::int64_t sub_id_ = 0;
  std::optional<base::Connection> db_;
};

TEST_F(DerivedContentStateTest, EachTaskKindGivesItsRecordOrNone) {
  struct Case {
    std::string name;
    models::TaskExecution row;
    std::optional<std::pair<std::string, std::string>> expected;  // relative path, kind
  };
  const std::string rel_a = R"({"relativePath":"media/a.mp4"})";
  const std::vector<Case> cases = {
      {"local transcription by absolute path", task("local_transcription", params("media/a.mp4")),
       std::pair{"media/a.mp4", "transcribe"}},
      {"remote transcription by relative path", task("remote_transcription", rel_a), std::pair{"media/a.mp4", "transcribe"}},
      {"correction", task("ai_correction", rel_a), std::pair{"media/a.mp4", "correct"}},
      {"summary", task("video_summary", rel_a), std::pair{"media/a.mp4", "summarize"}},
      {"translation", task("subtitle_translation", R"({"relativePath":"media/a.mp4","targetLanguage":"en"})"),
       std::pair{"media/a.mp4", "translate:en"}},
      {"translation without a language", task("subtitle_translation", rel_a), std::pair{"media/a.mp4", "translate:"}},
      {"translation with a language that is not text",
       task("subtitle_translation", R"({"relativePath":"media/a.mp4","targetLanguage":5})"),
       std::pair{"media/a.mp4", "translate:"}},
      {"file in a subfolder", task("video_summary", R"({"relativePath":"media/sub/c.mp4"})"),
       std::pair{"media/sub/c.mp4", "summarize"}},
      {"mediaFilePath wins over relativePath",
       task("video_summary", params("media/sub/c.mp4", R"(,"relativePath":"media/a.mp4")")),
       std::pair{"media/sub/c.mp4", "summarize"}},
      {"url processing", task("url_processing", rel_a), std::nullopt},
      {"workspace index", task("workspace_index", rel_a), std::nullopt},
      {"no project space", task("video_summary", rel_a, std::nullopt), std::nullopt},
      {"project space beyond 32 bits", task("video_summary", rel_a, std::int64_t{1} << 31), std::nullopt},
      {"no media parameter", task("video_summary", R"({"other":"x"})"), std::nullopt},
      {"media parameter that is not text", task("video_summary", R"({"mediaFilePath":7})"), std::nullopt},
      {"parameters that are not JSON", task("video_summary", "{not json"), std::nullopt},
      {"no parameters", task("video_summary", std::nullopt), std::nullopt},
      {"file without a transcript", task("video_summary", R"({"relativePath":"media/b.mp4"})"), std::nullopt},
  };
  for (Case c : cases) {
    if (c.name == "no project space") c.row.project_space_id.reset();
    auto record = derived_content_record(app_database_, c.row);
    ASSERT_TRUE(record) << c.name << ": " << record.error().message;
    if (!c.expected) {
      EXPECT_FALSE(*record) << c.name;
      continue;
    }
    ASSERT_TRUE(*record) << c.name;
    EXPECT_EQ((*record)->project_space_id, workspace_id_) << c.name;
    EXPECT_EQ((*record)->relative_path, c.expected->first) << c.name;
    EXPECT_EQ((*record)->kind, c.expected->second) << c.name;
    EXPECT_EQ((*record)->fingerprint.size(), 64u) << c.name;
  }
  EXPECT_EQ(base::testing::query_int(*db_, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'derived_content_state'"),
            0)
      << "computing a record writes nothing";
}

TEST_F(DerivedContentStateTest, BadMediaPathsAndWorkspacesAreErrors) {
  const std::string outside = base::translate("rust.cli.outside", "en");
  const std::string outside_prefix = outside.substr(0, outside.find("{{"));
  struct Case {
    std::string name;
    models::TaskExecution row;
    std::string expected_start;
  };
  const std::vector<Case> cases = {
      {"relative mediaFilePath", task("video_summary", R"({"mediaFilePath":"media/a.mp4"})"),
       outside_prefix + "media/a.mp4"},
      {"path climbing out of the root", task("video_summary", params("../elsewhere/a.mp4")), outside_prefix},
      {"relativePath climbing out", task("video_summary", R"({"relativePath":"../../etc/passwd"})"), outside_prefix},
      {"another folder", task("video_summary", R"({"mediaFilePath":"/tmp/a.mp4"})"), outside_prefix + "/tmp/a.mp4"},
      {"missing media file", task("video_summary", params("media/gone.mp4")),
       "Failed to resolve media file path " + media_path("media/gone.mp4") + ": "},
      {"unknown workspace", task("video_summary", R"({"relativePath":"media/a.mp4"})", 999), "Failed to load workspace"},
  };
  for (const Case& c : cases) {
    auto record = derived_content_record(app_database_, c.row);
    ASSERT_FALSE(record) << c.name;
    EXPECT_EQ(record.error().message.rfind(c.expected_start, 0), 0u) << c.name << ": " << record.error().message;
  }
}

TEST_F(DerivedContentStateTest, TheFingerprintFollowsTheTranscriptContent) {
  const std::string first = current_fingerprint();
  EXPECT_EQ(current_fingerprint(), first) << "loading the same transcript twice";

  const std::int64_t transcript = base::testing::query_int(*db_, fmt::format(
      "SELECT id FROM transcripts WHERE media_file_id = {}", a_id_));
  const std::int64_t segment = base::testing::query_int(
      *db_, fmt::format("SELECT id FROM transcript_segments WHERE transcript_id = {} AND segment_index = 0", transcript));
  run(fmt::format("INSERT INTO transcript_deleted_text_ranges (transcript_id, segment_id, start_offset, end_offset, "
                  "text) VALUES ({}, {}, 0, 5, 'hello')",
                  transcript, segment));
  const std::string marked = current_fingerprint();
  EXPECT_NE(marked, first) << "a deleted range";

  run("UPDATE speakers SET display_name = 'Bob' WHERE id = 1");
  const std::string renamed = current_fingerprint();
  EXPECT_NE(renamed, marked) << "a speaker's name";

  run(fmt::format("UPDATE transcript_segments SET words_json = "
                  "'[{{\"id\":1,\"word\":\"jello\",\"startMs\":0,\"endMs\":500}}]' WHERE id = {}",
                  segment));
  EXPECT_NE(current_fingerprint(), renamed) << "one word's text";

  // The fingerprint is the SHA-256 of [transcriptId,[segments in their front-end form]].
  auto segments = load_fingerprint_segments(*db_, transcript);
  ASSERT_TRUE(segments) << segments.error().message;
  ASSERT_EQ(segments->size(), 2u);
  EXPECT_EQ((*segments)[0].speaker_name, std::optional<std::string>("Bob"));
  EXPECT_EQ((*segments)[0].deleted_ranges.size(), 1u);
  EXPECT_FALSE((*segments)[1].speaker_id);
  EXPECT_FALSE((*segments)[1].words) << "a line without words";
  EXPECT_EQ(current_fingerprint(), transcript_fingerprint(static_cast<std::int32_t>(transcript), *segments));
  EXPECT_NE(transcript_fingerprint(static_cast<std::int32_t>(transcript) + 1, *segments), current_fingerprint())
      << "another transcript id with equal segments";
}

TEST(TranscriptFingerprint, HashesTheCompactArrayOfTheTranscriptIdAndItsSegments) {
  models::StoredTranscriptSegment spoken;
  spoken.id = 11;
  spoken.segment_index = 0;
  spoken.speaker_id = 3;
  spoken.speaker_name = "Ann";
  spoken.start_ms = 0;
  spoken.end_ms = 900;
  spoken.text = "hi \"you\"";
  spoken.words = std::vector<models::StoredTranscriptWord>{{1, "hi", 0, 400, 0.5}};
  spoken.deleted_ranges = {{5, 11, 0, 2, "hi", std::string("manual")}};
  models::StoredTranscriptSegment bare;
  bare.id = 12;
  bare.segment_index = 1;
  bare.start_ms = 900;
  bare.end_ms = 1000;
  bare.text = "ok";
  const std::vector<models::StoredTranscriptSegment> segments = {spoken, bare};
  const std::string expected_text =
      R"([7,[{"id":11,"segmentIndex":0,"speakerId":3,"speakerName":"Ann","startMs":0,"endMs":900,"text":"hi \"you\"",)"
      R"("words":[{"id":1,"word":"hi","startMs":0,"endMs":400,"confidence":0.5}],"deletedRanges":[{"id":5,)"
      R"("segmentId":11,"startOffset":0,"endOffset":2,"text":"hi","removalType":"manual"}],"highlightedRanges":[]},)"
      R"({"id":12,"segmentIndex":1,"speakerId":null,"speakerName":null,"startMs":900,"endMs":1000,"text":"ok",)"
      R"("words":null,"deletedRanges":[],"highlightedRanges":[]}]])";
  EXPECT_EQ(transcript_fingerprint(7, segments), base::sha256_hex_digest(expected_text));
  EXPECT_EQ(transcript_fingerprint(7, {}), base::sha256_hex_digest("[7,[]]"));
}

TEST_F(DerivedContentStateTest, TheRecordAfterSuccessFollowsTheTaskKind) {
  const std::string rel_a = R"({"relativePath":"media/a.mp4")";
  auto summary = task("video_summary", rel_a + "}");
  auto before_summary = record_of(summary);
  ASSERT_TRUE(before_summary);
  const std::string before = before_summary->fingerprint;
  save("changed while the summary ran", "changed");
  const std::string after = current_fingerprint();
  ASSERT_NE(before, after);

  struct Case {
    std::string name;
    models::TaskExecution row;
    std::optional<std::string> expected_fingerprint;  // none: nothing to write
  };
  const std::vector<Case> cases = {
      {"summary keeps the record from before", summary, before},
      {"translation keeps the record from before",
       task("subtitle_translation", rel_a + R"(,"targetLanguage":"en"})"), before},
      {"transcription recomputes", task("local_transcription", rel_a + "}"), after},
      {"remote transcription recomputes", task("remote_transcription", rel_a + "}"), after},
      {"correction without direct apply writes nothing", task("ai_correction", rel_a + "}"), std::nullopt},
      {"correction with direct apply as text writes nothing",
       task("ai_correction", rel_a + R"(,"_cliDirectApply":"true"})"), std::nullopt},
      {"correction with direct apply false writes nothing",
       task("ai_correction", rel_a + R"(,"_cliDirectApply":false})"), std::nullopt},
      {"correction with direct apply recomputes", task("ai_correction", rel_a + R"(,"_cliDirectApply":true})"), after},
  };
  for (const Case& c : cases) {
    std::optional<DerivedContentRecord> stale = before_summary;
    auto chosen = derived_content_record_after_success(app_database_, c.row, stale);
    ASSERT_TRUE(chosen) << c.name << ": " << chosen.error().message;
    if (!c.expected_fingerprint) {
      EXPECT_FALSE(*chosen) << c.name;
    } else {
      ASSERT_TRUE(*chosen) << c.name;
      EXPECT_EQ((*chosen)->fingerprint, *c.expected_fingerprint) << c.name;
    }
  }
}

TEST_F(DerivedContentStateTest, WritesCreateTheTableAndReplaceTheFingerprintOfTheSamePathAndKind) {
  EXPECT_EQ(base::testing::query_int(*db_, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'derived_content_state'"),
            0);
  auto transcription = task("local_transcription", params("media/a.mp4"));
  auto first = record_derived_content_after_success(app_database_, transcription, std::nullopt);
  EXPECT_EQ(first.outcome, DerivedContentBookkeeping::Outcome::written) << first.error;
  const std::string first_fingerprint = current_fingerprint();
  EXPECT_EQ(stored_rows(), std::vector<std::string>{"media/a.mp4|transcribe|" + first_fingerprint});

  save("a second transcription", "second");
  auto second = record_derived_content_after_success(app_database_, transcription, std::nullopt);
  EXPECT_EQ(second.outcome, DerivedContentBookkeeping::Outcome::written) << second.error;
  const std::string second_fingerprint = current_fingerprint();
  ASSERT_NE(second_fingerprint, first_fingerprint);

  auto summary = task("video_summary", R"({"relativePath":"media/sub/c.mp4"})");
  auto summary_record = record_of(summary);
  auto third = record_derived_content_after_success(app_database_, summary, summary_record);
  EXPECT_EQ(third.outcome, DerivedContentBookkeeping::Outcome::written) << third.error;

  auto correction = record_derived_content_after_success(app_database_, task("ai_correction", params("media/a.mp4")),
                                                         std::nullopt);
  EXPECT_EQ(correction.outcome, DerivedContentBookkeeping::Outcome::nothing_to_write);
  auto index = record_derived_content_after_success(app_database_, task("workspace_index", params("media/a.mp4")),
                                                    std::nullopt);
  EXPECT_EQ(index.outcome, DerivedContentBookkeeping::Outcome::nothing_to_write);

  EXPECT_EQ(stored_rows(), (std::vector<std::string>{"media/a.mp4|transcribe|" + second_fingerprint,
                                                     "media/sub/c.mp4|summarize|" + summary_record->fingerprint}));
  // The reader's statement finds what the writer stored.
  auto read = db_->query_value<std::string>(
      "SELECT fingerprint FROM derived_content_state WHERE relative_path=? AND kind=?", std::string("media/a.mp4"),
      std::string("transcribe"));
  ASSERT_TRUE(read) << read.error().message;
  EXPECT_EQ(*read, second_fingerprint);
}

TEST_F(DerivedContentStateTest, OutsideTextIsStoredAsDataNeverAsSql) {
  DerivedContentRecord record{workspace_id_, "media/it's'; DROP TABLE media_files; --.mp4", "translate:x'y",
                              std::string(64, 'a')};
  ASSERT_TRUE(write_derived_content_state(app_database_, record));
  EXPECT_EQ(stored_rows(), std::vector<std::string>{record.relative_path + "|" + record.kind + "|" + record.fingerprint});
  EXPECT_EQ(base::testing::query_int(*db_, "SELECT COUNT(*) FROM media_files"), 3);
}

TEST_F(DerivedContentStateTest, AFailedBookkeepingWriteIsReportedButNeverAFailure) {
  auto summary = task("video_summary", R"({"relativePath":"media/a.mp4"})");
  auto before = record_of(summary);
  ASSERT_TRUE(before);
  ASSERT_EQ(record_derived_content_after_success(app_database_, summary, before).outcome,
            DerivedContentBookkeeping::Outcome::written);

  // The workspace database refuses the write.
  run("CREATE TRIGGER refuse_derived BEFORE UPDATE ON derived_content_state BEGIN SELECT RAISE(ABORT, 'disk is "
      "full'); END");
  DerivedContentRecord changed = *before;
  changed.fingerprint = std::string(64, 'b');
  auto refused = record_derived_content_after_success(app_database_, summary, changed);
  EXPECT_EQ(refused.outcome, DerivedContentBookkeeping::Outcome::failed);
  EXPECT_NE(refused.error.find("disk is full"), std::string::npos) << refused.error;
  ASSERT_TRUE(refused.record);
  EXPECT_EQ(refused.record->fingerprint, changed.fingerprint);
  EXPECT_EQ(stored_rows(), std::vector<std::string>{"media/a.mp4|summarize|" + before->fingerprint})
      << "the stored state is left as it was";

  // The recomputation of a transcription fails: its media file is gone.
  fs::remove(folder_ / "media" / "a.mp4");
  auto recomputed =
      record_derived_content_after_success(app_database_, task("local_transcription", params("media/a.mp4")), before);
  EXPECT_EQ(recomputed.outcome, DerivedContentBookkeeping::Outcome::failed);
  EXPECT_EQ(recomputed.error.rfind("Failed to resolve media file path ", 0), 0u) << recomputed.error;
  EXPECT_FALSE(recomputed.record);

  // The workspace was archived after the record was taken.
  ASSERT_TRUE(models::get_workspace_by_id(app_database_, workspace_id_));
  {
    auto app = base::testing::open_or_die(app_database_);
    base::testing::run_script(app, fmt::format("UPDATE project_spaces SET is_archived = 1 WHERE id = {}", workspace_id_));
  }
  auto archived = record_derived_content_after_success(app_database_, summary, changed);
  EXPECT_EQ(archived.outcome, DerivedContentBookkeeping::Outcome::failed);
  EXPECT_FALSE(archived.error.empty());
}

TEST_F(DerivedContentStateTest, AFailedBookkeepingWriteIsLoggedAsAWarning) {
  static std::mutex captured_mutex;
  static std::vector<std::string> captured;
  namespace log = base::log;
  static const bool installed =
      log::install_logger(log::Logger(log::Filter::for_command_line(), {false, false}, [](std::string_view line) {
        std::lock_guard lock(captured_mutex);
        captured.emplace_back(line);
      }));
  if (!installed) GTEST_SKIP() << "another logger is installed in this process";

  auto summary = task("video_summary", R"({"relativePath":"media/a.mp4"})");
  auto before = record_of(summary);
  ASSERT_TRUE(before);
  fs::remove_all(folder_);  // the workspace folder is gone by the time the task ends
  auto lost = record_derived_content_after_success(app_database_, summary, before);
  ASSERT_EQ(lost.outcome, DerivedContentBookkeeping::Outcome::failed);
  std::lock_guard lock(captured_mutex);
  ASSERT_EQ(captured.size(), 1u);
  EXPECT_NE(captured[0].find(" WARN veltra::task_queue Derived content state update failed: " + lost.error),
            std::string::npos)
      << captured[0];
  EXPECT_NE(captured[0].find("task_id=42"), std::string::npos) << captured[0];
}

}  // namespace
}  // namespace veltra::core
