// Transcript rollback snapshots against a real workspace database and vector database (both prepared
// with their schema scripts): capture, a destructive change as a failing transcription would make,
// and a restore that gives back identical rows and byte-identical vectors; which transcript is
// captured; stale snapshots and newer work; refused documents; a vector part that fails and is run
// again; note content and media files changed since the capture; the task-row entry points.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/models/transcript_rollback/transcript_snapshot_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

using base::testing::open_or_die;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::string_view kMediaPath = "/w/one/a.mp4";
constexpr std::int64_t kTask = 41;
constexpr std::string_view kRollbackPrefix = "Cannot preserve or restore the previous transcript: ";

// Transcript 3 of media file 7 with three lines (12 has no vector) and everything that hangs on them;
// transcript 4 of media file 8 and transcript 5 of media file 7 with another task type are bystanders.
// Line 10's confidence needs all 17 digits to read back exactly.
constexpr std::string_view kWorkspaceFixtureSql = R"sql(
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES
  (7, 1, '/w/one/a.mp4', 'a.mp4', 'video'), (8, 1, '/w/one/b.mp4', 'b.mp4', 'video');
INSERT INTO transcripts (id, project_space_id, media_file_id, language, task_type, status, plain_text,
                         raw_result_json, created_at, updated_at) VALUES
  (3, 1, 7, 'en', 'transcription', 'completed', 'one' || char(10) || 'two' || char(10) || 'three', '{"a":1}',
   1700000000, 1700000100),
  (4, 1, 8, 'en', 'transcription', 'completed', 'other', NULL, 1700000000, 1700000100),
  (5, 1, 7, 'en', 'summary', 'completed', 'summary', NULL, 1700000000, 1700009000);
INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text, words_json, vad_ids,
                                 confidence, language, created_at, updated_at) VALUES
  (10, 3, 0, 0, 1000, 'one', '[{"word":"one","startMs":0,"endMs":900}]', '[1]', 0.30000000000000004, 'en', 1, 2),
  (11, 3, 1, 1000, 2000, 'two', NULL, '[]', 1e-300, NULL, 1, 2),
  (12, 3, 2, 2000, 3000, 'three', NULL, '[]', NULL, NULL, 1, 2),
  (20, 4, 0, 0, 500, 'other', NULL, '[]', 0.5, NULL, 1, 2);
INSERT INTO subtitle_translations (id, source_transcript_id, source_segment_id, target_language, text) VALUES
  (1, 3, 10, 'zh', '一'), (2, 3, 11, 'zh', '二'), (3, 4, 20, 'zh', '其他');
INSERT INTO transcript_deleted_text_ranges (id, transcript_id, segment_id, start_offset, end_offset, text,
                                            removal_type) VALUES (1, 3, 10, 0, 1, 'o', 'filler');
INSERT INTO transcript_highlighted_text_ranges (id, transcript_id, segment_id, start_offset, end_offset, text)
  VALUES (1, 3, 11, 0, 2, 'tw');
INSERT INTO transcript_deleted_gaps (id, transcript_id, gap_key) VALUES (1, 3, '10-11');
INSERT INTO transcript_timeline_region_times (id, transcript_id, region_type, region_id, start_ms, end_ms)
  VALUES (1, 3, 'deleted', 'r1', 100, 200);
INSERT INTO source_videos (id, project_space_id, platform, canonical_url) VALUES (1, 1, 'local', 'file:///a');
INSERT INTO video_notes (id, source_video_id, transcript_id, revision, status) VALUES (1, 1, 3, 1, 'completed');
INSERT INTO video_note_chapters (id, note_id, chapter_index, title, start_ms, end_ms) VALUES (1, 1, 0, 'c', 0, 3000);
INSERT INTO video_note_points (id, chapter_id, point_index, content, anchor_ms) VALUES (1, 1, 0, 'p', 0);
INSERT INTO video_note_evidence (id, point_id, evidence_type, transcript_segment_id, start_ms, end_ms,
                                 evidence_text) VALUES (1, 1, 'transcript', 10, 0, 100, 'e'),
                                                       (2, 1, 'transcript', 20, 0, 100, 'f');
INSERT INTO video_note_terms (id, note_id, term_index, name, explanation, anchor_ms, transcript_segment_id)
  VALUES (1, 1, 0, 'n', 'x', 0, 11);
INSERT INTO ai_sentence_highlights (id, transcript_id, chapter_id, segment_id, start, end) VALUES (1, 3, 1, 12, 0, 5);
)sql";

// Search documents of the transcript (ids 1..4), of another media file (5) and a shot document of the
// same media file (6), each with its full-text row.
constexpr std::string_view kVectorFixtureSql = R"sql(
INSERT INTO media_search_documents (id, project_space_id, media_file_id, source_table, source_record_id,
                                    document_type, title, content_text, search_weight, created_at, updated_at)
VALUES (1, 1, 7, 'transcripts', 3, 'transcript', 'a', 'one two three', 0.1, 5, 6),
       (2, 1, 7, 'transcript_segments', 10, 'segment', NULL, 'one', 1.0, 5, 6),
       (3, 1, 7, 'transcript_segments', 11, 'segment', NULL, 'two', 1.0, 5, 6),
       (4, 1, 7, 'transcript_segments', 12, 'segment', NULL, 'three', 1.0, 5, 6),
       (5, 1, 8, 'transcripts', 4, 'transcript', 'b', 'other', 1.0, 5, 6),
       (6, 1, 7, 'shots', 1, 'shot', NULL, 'a shot', 1.0, 5, 6);
INSERT INTO media_search_fts (rowid, title, content_text, summary_text, speaker_name)
  SELECT id, title, content_text, summary_text, NULL FROM media_search_documents;
)sql";

// The tables a snapshot covers, in both files.
constexpr std::string_view kWorkspaceTables[] = {
    "transcripts",         "transcript_segments",  "subtitle_translations",  "transcript_deleted_text_ranges",
    "transcript_deleted_gaps", "transcript_highlighted_text_ranges", "transcript_timeline_region_times",
    "ai_sentence_highlights", "video_note_evidence", "video_note_terms"};

// Every row of `table` as "table: v1|v2|...", each value read by its storage class (reals in their
// shortest exact form, marked "r"), sorted.
std::vector<std::string> dump_table(base::Connection& connection, std::string_view table) {
  std::vector<std::string> columns =
      query_strings(connection, fmt::format("SELECT name FROM pragma_table_info('{}')", table));
  std::string select;
  for (const std::string& column : columns) {
    const std::string quoted = base::quote_sql_identifier(column);
    select += fmt::format("{}typeof({}),{}", select.empty() ? "" : ",", quoted, quoted);
  }
  auto statement = connection.prepare(fmt::format("SELECT {} FROM {}", select, table));
  EXPECT_TRUE(statement) << statement.error().message;
  std::vector<std::string> rows;
  auto visited = statement->for_each([&](const base::Row& row) {
    std::string line = fmt::format("{}: ", table);
    for (int i = 0; i < static_cast<int>(columns.size()); ++i) {
      const std::string type = row.get<std::string>(2 * i).value();
      if (i > 0) line += "|";
      if (type == "integer") line += fmt::format("{}", row.get<std::int64_t>(2 * i + 1).value());
      if (type == "real") line += fmt::format("r{}", row.get<double>(2 * i + 1).value());
      if (type == "text") line += fmt::format("'{}'", row.get<std::string>(2 * i + 1).value());
      if (type == "null") line += "NULL";
      if (type == "blob") line += "BLOB";
    }
    rows.push_back(std::move(line));
  });
  EXPECT_TRUE(visited) << visited.error().message;
  std::sort(rows.begin(), rows.end());
  return rows;
}

std::vector<float> random_vector(std::mt19937& random) {
  std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
  std::vector<float> values(256);
  for (float& value : values) value = distribution(random);
  return values;
}

class TranscriptSnapshots : public ::testing::Test {
 protected:
  void SetUp() override {
    base::set_process_locale("en");
    ASSERT_TRUE(base::ensure_sqlite_vec_extension());
    auto prepared = base::prepare_database(workspace_db_, base::MAIN_SCHEMA_SQL);
    ASSERT_TRUE(prepared) << prepared.error().message;
    prepared = base::prepare_database(vector_db_, base::VECTOR_SCHEMA_SQL);
    ASSERT_TRUE(prepared) << prepared.error().message;
    workspace_.emplace(open_or_die(workspace_db_));
    vectors_.emplace(open_or_die(vector_db_));
    run_script(ws(), kWorkspaceFixtureSql);
    run_script(vec(), kVectorFixtureSql);
    std::mt19937 random(7);
    for (std::int64_t rowid : {10, 11, 20}) insert_vector(rowid, random_vector(random));
    // The snapshot table exists in the state the dumps compare against.
    ASSERT_TRUE(ensure_transcript_snapshot_table(ws()));
  }
  base::Connection& ws() { return *workspace_; }
  base::Connection& vec() { return *vectors_; }

  void insert_vector(std::int64_t rowid, const std::vector<float>& values) {
    auto ran = vec().execute("INSERT INTO subtitle_embeddings_gemma(rowid, embedding) VALUES (?, ?)", rowid, values);
    ASSERT_TRUE(ran) << ran.error().message;
  }

  // The covered tables of the workspace database.
  std::vector<std::string> dump_workspace() {
    std::vector<std::string> lines;
    for (std::string_view table : kWorkspaceTables) {
      for (std::string& line : dump_table(ws(), table)) lines.push_back(std::move(line));
    }
    return lines;
  }

  // The covered tables of both files; vectors as the hex of their stored bytes.
  std::vector<std::string> dump() {
    std::vector<std::string> lines = dump_workspace();
    for (std::string& line : dump_table(vec(), "media_search_documents")) lines.push_back(std::move(line));
    for (std::string& line :
         query_strings(vec(), "SELECT rowid || '|' || quote(title) || '|' || quote(content_text) || '|' || "
                              "quote(summary_text) || '|' || quote(speaker_name) FROM media_search_fts ORDER BY rowid")) {
      lines.push_back("fts: " + line);
    }
    for (std::string& line : query_strings(
             vec(), "SELECT rowid || '|' || hex(embedding) FROM subtitle_embeddings_gemma ORDER BY rowid")) {
      lines.push_back("vector: " + line);
    }
    return lines;
  }

  void capture_or_fail(std::string_view media_path = kMediaPath) {
    auto captured = capture_transcript_snapshot(workspace_db_, vector_db_, kTask, media_path);
    ASSERT_TRUE(captured) << captured.error().message;
    ASSERT_TRUE(*captured);
  }

  std::int64_t snapshot_rows() { return query_int(ws(), "SELECT COUNT(*) FROM transcript_task_snapshots"); }

  // What a transcription that fails half way through its save leaves: the transcript row rewritten,
  // its lines replaced by new ones (with marks and translations), a saved note term deleted, a second
  // transcript of the file, and the search documents and vectors of the new lines.
  void damage() {
    run_script(ws(), R"sql(
      UPDATE transcripts SET plain_text = 'new', status = 'pending', updated_at = 1700000500 WHERE id = 3;
      DELETE FROM transcript_segments WHERE transcript_id = 3;
      INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) VALUES
        (13, 3, 0, 0, 800, 'new one'), (14, 3, 1, 800, 1600, 'new two');
      INSERT INTO subtitle_translations (source_transcript_id, source_segment_id, target_language, text)
        VALUES (3, 13, 'zh', '新');
      INSERT INTO transcript_highlighted_text_ranges (transcript_id, segment_id, start_offset, end_offset, text)
        VALUES (3, 14, 0, 3, 'new');
      DELETE FROM transcript_deleted_gaps WHERE transcript_id = 3;
      INSERT INTO transcript_timeline_region_times (transcript_id, region_type, region_id, start_ms, end_ms)
        VALUES (3, 'highlighted', 'r9', 0, 10);
      DELETE FROM video_note_terms WHERE id = 1;
      INSERT INTO ai_sentence_highlights (transcript_id, chapter_id, segment_id, start, end) VALUES (3, 1, 13, 0, 3);
      INSERT INTO transcripts (id, project_space_id, media_file_id, task_type, status, created_at, updated_at)
        VALUES (6, 1, 7, 'transcription', 'pending', 1700000400, 1700000400);
      INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text)
        VALUES (15, 6, 0, 0, 10, 'half');
    )sql");
    run_script(vec(), R"sql(
      DELETE FROM media_search_fts WHERE rowid IN (1, 2, 3, 4);
      DELETE FROM media_search_documents WHERE id IN (1, 2, 3, 4);
      INSERT INTO media_search_documents (id, project_space_id, media_file_id, source_table, source_record_id,
                                          document_type, content_text) VALUES
        (7, 1, 7, 'transcripts', 3, 'transcript', 'new'), (8, 1, 7, 'transcript_segments', 13, 'segment', 'new one');
      INSERT INTO media_search_fts (rowid, content_text) VALUES (7, 'new'), (8, 'new one');
      DELETE FROM subtitle_embeddings_gemma WHERE rowid IN (10, 11);
    )sql");
    std::mt19937 random(99);
    for (std::int64_t rowid : {13, 14, 15}) insert_vector(rowid, random_vector(random));
  }

  base::TempDirectory temp_;
  std::filesystem::path workspace_db_ = temp_ / ".veltra" / "db.sqlite";
  std::filesystem::path vector_db_ = temp_ / ".veltra" / "vec.sqlite";
  std::optional<base::Connection> workspace_;
  std::optional<base::Connection> vectors_;
};

TEST_F(TranscriptSnapshots, RestoreAfterADestructiveChangeGivesBackIdenticalRowsAndVectors) {
  const std::vector<std::string> before = dump();
  capture_or_fail();
  EXPECT_EQ(dump(), before) << "a capture changes nothing it covers";
  EXPECT_EQ(snapshot_rows(), 1);

  damage();
  ASSERT_NE(dump(), before);

  auto restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::restored);
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(snapshot_rows(), 0);
  EXPECT_EQ(query_int(ws(), "SELECT COUNT(*) FROM transcripts WHERE id = 6"), 0) << "the task's new transcript";
  EXPECT_EQ(query_int(ws(), "SELECT COUNT(*) FROM transcript_segments WHERE id IN (13, 14, 15)"), 0);
  // The saved transcript row was written in place, never deleted: a note that refers to it keeps it.
  EXPECT_EQ(query_int(ws(), "SELECT transcript_id FROM video_notes WHERE id = 1"), 3);

  auto again = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, TranscriptRestoreOutcome::nothing);
  EXPECT_EQ(dump(), before);
}

TEST_F(TranscriptSnapshots, TheSnapshotKeepsRealsAndVectorBytesExactly) {
  capture_or_fail();
  const std::string document = query_strings(ws(), "SELECT snapshot_json FROM transcript_task_snapshots")[0];
  EXPECT_NE(document.find("\"confidence\":0.30000000000000004"), std::string::npos);
  EXPECT_NE(dump_table(ws(), "transcript_segments")[0].find("|r0.30000000000000004|"), std::string::npos)
      << "the fixture keeps all digits";
  EXPECT_NE(document.find("\"confidence\":1e-300"), std::string::npos);
  const std::string hex = query_strings(vec(), "SELECT hex(embedding) FROM subtitle_embeddings_gemma WHERE rowid = 10")[0];
  EXPECT_NE(document.find(fmt::format("{{\"embedding_hex\":\"{}\",\"rowid\":10}}", hex)), std::string::npos);
  EXPECT_EQ(document.find("\"rowid\":12"), std::string::npos) << "line 12 has no vector";
  EXPECT_EQ(document.find("\"rowid\":20"), std::string::npos) << "line 20 belongs to another transcript";
  EXPECT_EQ(document.rfind("{\"transcript_id\":3,\"media_id\":7,\"transcript_updated_at\":1700000100,"
                           "\"last_transcript_id\":5,",
                           0),
            0u);
}

TEST_F(TranscriptSnapshots, CaptureTakesTheNewestTranscriptionOfTheFileOrNothing) {
  struct Case {
    const char* name;
    std::string_view setup;
    std::string_view undo;
    std::string_view media_path;
    std::optional<std::int64_t> transcript;
  };
  const std::vector<Case> cases = {
      {"the one transcription", "", "", kMediaPath, 3},
      {"later updated_at wins",
       "INSERT INTO transcripts (id, project_space_id, media_file_id, updated_at) VALUES (9, 1, 7, 1700000200);",
       "DELETE FROM transcripts WHERE id = 9;", kMediaPath, 9},
      {"equal updated_at: higher id",
       "INSERT INTO transcripts (id, project_space_id, media_file_id, updated_at) VALUES (9, 1, 7, 1700000100);",
       "DELETE FROM transcripts WHERE id = 9;", kMediaPath, 9},
      {"other task types are not captured", "UPDATE transcripts SET task_type = 'summary' WHERE id = 3;",
       "UPDATE transcripts SET task_type = 'transcription' WHERE id = 3;", kMediaPath, std::nullopt},
      {"unknown path", "", "", "/w/one/missing.mp4", std::nullopt},
      {"the path is matched exactly", "", "", "/w/one/A.mp4", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(ws(), c.setup);
    auto captured = capture_transcript_snapshot(workspace_db_, vector_db_, kTask, c.media_path);
    ASSERT_TRUE(captured) << captured.error().message;
    EXPECT_EQ(*captured, c.transcript.has_value());
    if (c.transcript) {
      EXPECT_EQ(query_int(ws(), "SELECT json_extract(snapshot_json, '$.transcript_id') FROM transcript_task_snapshots "
                                "WHERE task_id = 41"),
                *c.transcript);
    } else {
      EXPECT_EQ(snapshot_rows(), 0);
    }
    run_script(ws(), c.undo);
    run_script(ws(), "DELETE FROM transcript_task_snapshots;");
  }
}

TEST_F(TranscriptSnapshots, ASnapshotOverwrittenByNewerWorkIsDroppedUnapplied) {
  struct Case {
    const char* name;
    std::optional<std::int64_t> task_ended_at;
    TranscriptRestoreOutcome outcome;
  };
  // damage() stamps the transcript 1700000500; newer work then stamps it 1700000900.
  const std::vector<Case> cases = {
      {"no end known: every change since the capture is undone", std::nullopt, TranscriptRestoreOutcome::restored},
      {"changed no later than the end: the task's own", 1700000900, TranscriptRestoreOutcome::restored},
      // Last, as it leaves the damage in place.
      {"changed after the task ended: newer work is kept", 1700000600, TranscriptRestoreOutcome::superseded},
  };
  const std::vector<std::string> before = dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    capture_or_fail();
    damage();
    run_script(ws(), "UPDATE transcripts SET plain_text = 'edited later', updated_at = 1700000900 WHERE id = 3;");
    const std::vector<std::string> damaged = dump();

    auto restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask, {.task_ended_at = c.task_ended_at});
    ASSERT_TRUE(restored) << restored.error().message;
    EXPECT_EQ(*restored, c.outcome);
    EXPECT_EQ(dump(), c.outcome == TranscriptRestoreOutcome::restored ? before : damaged);
    EXPECT_EQ(snapshot_rows(), 0) << "a stale snapshot is dropped so that it cannot block the task";
  }
}

TEST_F(TranscriptSnapshots, DocumentsThatCannotBeAppliedWholeAreRefusedBeforeAnythingChanges) {
  struct Case {
    const char* name;
    std::string document;
    std::string detail;
  };
  const std::string lists =
      R"("transcripts":[],"transcript_segments":[],"subtitle_translations":[],"transcript_deleted_text_ranges":[],)"
      R"("transcript_deleted_gaps":[],"transcript_highlighted_text_ranges":[],"transcript_timeline_region_times":[],)"
      R"("video_note_evidence":[],"video_note_terms":[])";
  auto document = [&](std::string content_extra, std::string vectors) {
    return fmt::format(R"({{"transcript_id":3,"media_id":7,"content":{{{}{}}},"vectors":{{{}}}}})", lists,
                       content_extra, vectors);
  };
  const std::vector<Case> cases = {
      {"not JSON", "{", "EOF while parsing an object at line 1 column 1"},
      {"no content", R"({"transcript_id":3,"media_id":7,"vectors":{}})", "missing field `content`"},
      {"a list missing",
       R"({"transcript_id":3,"media_id":7,"content":{"transcripts":[]},"vectors":{}})",
       "snapshot has no rows of transcript_segments"},
      {"a row that is not an object", document(R"(,"ai_sentence_highlights":[1])", ""), "snapshot"},
      {"a member holding an array", document(R"(,"ai_sentence_highlights":[{"id":[1]}])", ""), "snapshot value"},
      {"a vector without row id",
       document("", R"("subtitle_embeddings_gemma":[{"embedding_hex":"00000000"}])"),
       "subtitle vector entry 0 has no integer rowid"},
      {"a vector row id out of range",
       document("", R"("subtitle_embeddings_gemma":[{"rowid":9223372036854775808,"embedding":[1]}])"),
       "subtitle vector entry 0 has no integer rowid"},
      {"a vector without embedding", document("", R"("subtitle_embeddings_gemma":[{"rowid":10}])"),
       "subtitle vector entry 0 has no embedding"},
  };
  damage();
  const std::vector<std::string> damaged = dump();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(ws(), "DELETE FROM transcript_task_snapshots;");
    ASSERT_TRUE(ws().execute("INSERT INTO transcript_task_snapshots VALUES (41, 7, ?)", c.document));
    auto restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
    ASSERT_FALSE(restored);
    EXPECT_EQ(restored.error().message, std::string(kRollbackPrefix) + c.detail);
    EXPECT_EQ(dump(), damaged);
    EXPECT_EQ(snapshot_rows(), 1) << "the snapshot stays for another try";
  }
}

TEST_F(TranscriptSnapshots, AFailedVectorPartKeepsTheSnapshotAndASecondRestoreFinishes) {
  const std::vector<std::string> before = dump();
  capture_or_fail();
  damage();
  run_script(vec(), "ALTER TABLE media_search_documents RENAME TO parked_documents;");

  auto failed = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, std::string(kRollbackPrefix) + "no such table: media_search_documents");
  EXPECT_EQ(snapshot_rows(), 1);
  EXPECT_EQ(query_int(ws(), "SELECT COUNT(*) FROM transcript_segments WHERE transcript_id = 3"), 3)
      << "the workspace part was committed";
  EXPECT_EQ(query_int(vec(), "SELECT COUNT(*) FROM subtitle_embeddings_gemma WHERE rowid IN (13, 14, 15)"), 3)
      << "the vector part was rolled back";

  run_script(vec(), "ALTER TABLE parked_documents RENAME TO media_search_documents;");
  auto restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(dump(), before);
  EXPECT_EQ(snapshot_rows(), 0);
}

TEST_F(TranscriptSnapshots, WithoutAVectorDatabaseOnlyTheWorkspaceIsCapturedAndRestored) {
  const std::vector<std::string> before = dump();
  const std::filesystem::path missing = temp_ / "elsewhere" / "vec.sqlite";
  auto captured = capture_transcript_snapshot(workspace_db_, missing, kTask, kMediaPath);
  ASSERT_TRUE(captured) << captured.error().message;
  EXPECT_EQ(query_strings(ws(), "SELECT json_extract(snapshot_json, '$.vectors') FROM transcript_task_snapshots"),
            std::vector<std::string>{"{}"});
  damage();
  const std::vector<std::string> damaged = dump();
  auto restored = restore_transcript_snapshot(workspace_db_, missing, kTask);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::restored);
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
  EXPECT_EQ(dump_workspace(), std::vector<std::string>(before.begin(), before.begin() + dump_workspace().size()));
  // The vector database, not part of the snapshot, keeps what the task wrote.
  const std::vector<std::string> now = dump();
  EXPECT_EQ(std::vector<std::string>(now.begin() + dump_workspace().size(), now.end()),
            std::vector<std::string>(damaged.end() - (now.size() - dump_workspace().size()), damaged.end()));
}

TEST_F(TranscriptSnapshots, ASnapshotInTheEarlierFormWithVectorsAsNumbersIsRestored) {
  capture_or_fail();
  // Rewrite the vector of line 10 as a JSON array of numbers exactly representable in 32 bits.
  std::string numbers = "[0.5";
  for (int i = 1; i < 256; ++i) numbers += ",0.5";
  numbers += "]";
  ASSERT_TRUE(ws().execute("UPDATE transcript_task_snapshots SET snapshot_json = json_set(snapshot_json, "
                           "'$.vectors.subtitle_embeddings_gemma[0]', json(?))",
                           fmt::format(R"({{"rowid":10,"embedding":{}}})", numbers)));
  damage();
  auto restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
  ASSERT_TRUE(restored) << restored.error().message;
  std::vector<float> halves(256, 0.5f);
  std::string expected_hex;
  for (float value : halves) {
    unsigned char bytes[4];
    std::memcpy(bytes, &value, 4);
    for (unsigned char byte : bytes) expected_hex += fmt::format("{:02X}", byte);
  }
  EXPECT_EQ(query_strings(vec(), "SELECT hex(embedding) FROM subtitle_embeddings_gemma WHERE rowid = 10"),
            std::vector<std::string>{expected_hex});
}

TEST_F(TranscriptSnapshots, WithoutWorkspaceDatabaseOrSnapshotThereIsNothingToDo) {
  const std::filesystem::path missing = temp_ / "none" / "db.sqlite";
  auto restored = restore_transcript_snapshot(missing, vector_db_, kTask);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::nothing);
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));

  const std::vector<std::string> before = dump();
  restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::nothing);
  EXPECT_EQ(dump(), before);

  ASSERT_TRUE(delete_transcript_snapshot(workspace_db_, kTask)) << "a missing row is success";
  capture_or_fail();
  ASSERT_TRUE(delete_transcript_snapshot(workspace_db_, kTask));
  EXPECT_EQ(snapshot_rows(), 0);
}

TEST_F(TranscriptSnapshots, AnUpsertWritesRowsByIdAndBindsValuesByJsonType) {
  struct Case {
    const char* name;
    std::string row;
    std::string expected;  // the row of id 30 afterwards, or the error detail
    bool ok = true;
  };
  const std::vector<Case> cases = {
      {"insert",
       R"({"id":30,"transcript_id":3,"segment_index":9,"start_ms":1,"end_ms":2,"text":"t","confidence":0.25,)"
       R"("created_at":1,"updated_at":2})",
       "transcript_segments: 30|3|NULL|9|1|2|'t'|NULL|'[]'|r0.25|NULL|1|2"},
      {"update keeps id, sets the other members",
       R"({"id":30,"transcript_id":3,"segment_index":9,"start_ms":5,"end_ms":6,"text":"u","confidence":null})",
       "transcript_segments: 30|3|NULL|9|5|6|'u'|NULL|'[]'|NULL|NULL|1|2"},
      {"true as 1, integer above the signed range as a double",
       R"({"id":30,"transcript_id":3,"segment_index":9,"start_ms":true,"end_ms":18446744073709551615,"text":"u"})",
       "transcript_segments: 30|3|NULL|9|1|r1.8446744073709552e+19|'u'|NULL|'[]'|NULL|NULL|1|2"},
      {"not an object", "[1]", "snapshot", false},
      {"an object member", R"({"id":30,"text":{"a":1}})", "snapshot value", false},
      {"a constraint", R"({"id":31,"transcript_id":999,"segment_index":0,"start_ms":0,"end_ms":1,"text":"x"})",
       "FOREIGN KEY constraint failed", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto written = upsert_snapshot_row(ws(), "transcript_segments", base::JsonValue::parse(c.row));
    if (c.ok) {
      ASSERT_TRUE(written) << written.error().message;
      std::vector<std::string> rows = dump_table(ws(), "transcript_segments");
      std::erase_if(rows, [](const std::string& row) { return !row.starts_with("transcript_segments: 30|"); });
      EXPECT_EQ(rows, std::vector<std::string>{c.expected});
    } else {
      ASSERT_FALSE(written);
      EXPECT_EQ(written.error().message, std::string(kRollbackPrefix) + c.expected);
    }
  }
}

// Note content changed after the capture, in a way that leaves saved evidence or terms without a
// parent or without their place; the restore skips those rows and writes back the rest.
struct NoteChangeCase {
  const char* name;
  std::string_view change;  // run after damage()
  std::vector<std::string> evidence;  // id:point_id:transcript_segment_id after the restore
  std::vector<std::string> terms;     // id:note_id:term_index:transcript_segment_id after the restore
};

void PrintTo(const NoteChangeCase& note_case, std::ostream* out) { *out << note_case.name; }

class NoteContentChangedAfterCapture : public TranscriptSnapshots,
                                       public ::testing::WithParamInterface<NoteChangeCase> {};

TEST_P(NoteContentChangedAfterCapture, TheRestoreSkipsRowsWithoutTheirNoteContentAndSucceeds) {
  const std::vector<std::string> lines_before = dump_table(ws(), "transcript_segments");
  capture_or_fail();
  damage();
  run_script(ws(), GetParam().change);

  auto restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::restored);
  EXPECT_EQ(snapshot_rows(), 0);
  EXPECT_EQ(dump_table(ws(), "transcript_segments"), lines_before);
  EXPECT_EQ(query_strings(ws(), "SELECT id || ':' || point_id || ':' || ifnull(transcript_segment_id, 'NULL') "
                                "FROM video_note_evidence ORDER BY id"),
            GetParam().evidence);
  EXPECT_EQ(query_strings(ws(), "SELECT id || ':' || note_id || ':' || term_index || ':' || "
                                "ifnull(transcript_segment_id, 'NULL') FROM video_note_terms ORDER BY id"),
            GetParam().terms);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoteContentChangedAfterCapture,
    ::testing::Values(
        NoteChangeCase{"no change", "", {"1:1:10", "2:1:20"}, {"1:1:0:11"}},
        // The cascade removes the saved evidence; its point is gone for good.
        NoteChangeCase{"cited point replaced",
                       R"sql(
          DELETE FROM video_note_points WHERE id = 1;
          INSERT INTO video_note_points (id, chapter_id, point_index, content, anchor_ms) VALUES (2, 1, 0, 'p2', 0);
          INSERT INTO video_note_evidence (id, point_id, evidence_type, transcript_segment_id, start_ms, end_ms,
                                           evidence_text) VALUES (3, 2, 'transcript', 13, 0, 100, 'g');)sql",
                       {"3:2:NULL"},
                       {"1:1:0:11"}},
        NoteChangeCase{"note deleted", "DELETE FROM video_notes WHERE id = 1;", {}, {}},
        // Another note keeps its points, so only the saved term's missing note is in the way.
        NoteChangeCase{"terms moved to a new note",
                       R"sql(
          INSERT INTO video_notes (id, source_video_id, transcript_id, revision, status) VALUES (2, 1, 3, 2, 'completed');
          UPDATE video_note_chapters SET note_id = 2 WHERE id = 1;
          DELETE FROM video_notes WHERE id = 1;
          INSERT INTO video_note_terms (id, note_id, term_index, name, explanation, anchor_ms, transcript_segment_id)
            VALUES (6, 2, 0, 'n', 'x', 0, 14);)sql",
                       {"1:1:10", "2:1:20"},
                       {"6:2:0:NULL"}},
        // The saved term 1 would clash on (note_id, term_index) with the rewritten term 5.
        NoteChangeCase{"terms rewritten with new ids",
                       R"sql(
          INSERT INTO video_note_terms (id, note_id, term_index, name, explanation, anchor_ms, transcript_segment_id)
            VALUES (5, 1, 0, 'n2', 'y', 0, 14);)sql",
                       {"1:1:10", "2:1:20"},
                       {"5:1:0:NULL"}}),
    [](const ::testing::TestParamInfo<NoteChangeCase>& case_info) {
      std::string name = case_info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

TEST_F(TranscriptSnapshots, ASnapshotWhoseMediaFileWasDeletedIsDroppedUnapplied) {
  capture_or_fail();
  damage();
  run_script(ws(), "DELETE FROM media_files WHERE id = 7;");
  const std::vector<std::string> damaged = dump();

  auto restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::superseded);
  EXPECT_EQ(dump(), damaged) << "neither database is touched";
  EXPECT_EQ(snapshot_rows(), 0) << "a stale snapshot cannot block the task";
}

TEST_F(TranscriptSnapshots, AnEditCommittedByAnotherConnectionBeforeTheRestoreIsKept) {
  capture_or_fail();
  damage();
  // The task ended at 1700000600; the user's edit is committed on a connection of its own after that.
  auto editor = open_or_die(workspace_db_, {.create_if_missing = false});
  auto transaction = editor.begin(base::TransactionKind::immediate);
  ASSERT_TRUE(transaction) << transaction.error().message;
  ASSERT_TRUE(editor.execute("UPDATE transcripts SET plain_text = 'edited', updated_at = 1700000900 WHERE id = 3"));
  ASSERT_TRUE(transaction->commit());
  const std::vector<std::string> edited = dump();

  auto restored = restore_transcript_snapshot(workspace_db_, vector_db_, kTask, {.task_ended_at = 1700000600});
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::superseded);
  EXPECT_EQ(dump(), edited);
  EXPECT_EQ(query_strings(ws(), "SELECT plain_text FROM transcripts WHERE id = 3"), std::vector<std::string>{"edited"});
  EXPECT_EQ(snapshot_rows(), 0);
}

TEST(TranscriptRollbackTasks, TaskMediaFilePathReadsOnlyTranscriptionTasks) {
  base::set_process_locale("en");
  struct Case {
    const char* name;
    std::string task_type;
    std::optional<std::int64_t> workspace;
    std::optional<std::string> parameters;
    std::optional<TaskMediaFile> expected;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"local", "local_transcription", 2, R"({"mediaFilePath":"/w/a.mp4"})", TaskMediaFile{2, "/w/a.mp4"}, ""},
      {"remote", "remote_transcription", 2, R"({"mediaFilePath":"/w/a.mp4","x":1})", TaskMediaFile{2, "/w/a.mp4"},
       ""},
      {"path not a string", "local_transcription", 2, R"({"mediaFilePath":5})", TaskMediaFile{2, std::nullopt}, ""},
      {"parameters not an object", "local_transcription", 2, "[1]", TaskMediaFile{2, std::nullopt}, ""},
      {"NULL parameters", "local_transcription", 2, std::nullopt, TaskMediaFile{2, std::nullopt}, ""},
      {"another type", "subtitle_translation", 2, R"({"mediaFilePath":"/w/a.mp4"})", std::nullopt, ""},
      {"no workspace", "local_transcription", std::nullopt, "{", std::nullopt, ""},
      {"workspace beyond 32 bits", "local_transcription", 2147483648, "{", std::nullopt, ""},
      {"not JSON", "local_transcription", 2, "{", std::nullopt,
       std::string(kRollbackPrefix) + "EOF while parsing an object at line 1 column 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TaskExecution task;
    task.task_type = c.task_type;
    task.project_space_id = c.workspace;
    task.parameters_json = c.parameters;
    auto media = task_media_file_path(task);
    if (!c.error.empty()) {
      ASSERT_FALSE(media);
      EXPECT_EQ(media.error().message, c.error);
      continue;
    }
    ASSERT_TRUE(media) << media.error().message;
    EXPECT_EQ(*media, c.expected);
  }
}

TEST_F(TranscriptSnapshots, ATaskRowFindsItsWorkspaceAndBoundsItsOwnChangesByItsEnd) {
  const std::filesystem::path app_db = temp_ / "app.sqlite";
  ASSERT_TRUE(base::prepare_database(app_db, base::MAIN_SCHEMA_SQL));
  auto app = open_or_die(app_db);
  ASSERT_TRUE(app.execute("INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', ?)",
                          temp_.path().string()));

  TaskExecution task;
  task.id = kTask;
  task.task_type = "local_transcription";
  task.project_space_id = 1;
  task.parameters_json = fmt::format(R"({{"mediaFilePath":"{}"}})", kMediaPath);
  auto context = rollback_context_for_task(task, app_db);
  ASSERT_TRUE(context) << context.error().message;
  ASSERT_TRUE(*context);
  EXPECT_EQ((*context)->workspace_db_path, workspace_db_);
  EXPECT_EQ((*context)->vector_db_path, vector_db_);
  EXPECT_EQ((*context)->task_id, kTask);

  // A failed task whose run ended at 1700000600.2 s; the transcript was edited at 1700000900.
  capture_or_fail();
  damage();
  run_script(ws(), "UPDATE transcripts SET updated_at = 1700000900 WHERE id = 3;");
  task.status = "failed";
  task.updated_at = 1'700'000'600'200;
  auto restored = restore_transcript_snapshot(task, app_db);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::superseded);

  // A task still marked running (the program stopped during it) has its changes undone.
  const std::vector<std::string> damaged = dump();
  capture_or_fail();
  task.status = "running";
  run_script(ws(), "UPDATE transcripts SET plain_text = 'x', updated_at = 1700009999 WHERE id = 3;");
  restored = restore_transcript_snapshot(task, app_db);
  ASSERT_TRUE(restored) << restored.error().message;
  EXPECT_EQ(*restored, TranscriptRestoreOutcome::restored);
  EXPECT_EQ(dump(), damaged);

  task.project_space_id = 99;
  auto unknown = restore_transcript_snapshot(task, app_db);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error().message.rfind("Failed to load workspace 99: ", 0), 0u) << unknown.error().message;
}

}  // namespace
}  // namespace veltra::models
