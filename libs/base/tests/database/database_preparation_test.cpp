// Preparation of fresh and existing files with the main and vector scripts, the once-per-process
// rule, the vector extension, and the constraints the scripts declare.
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"

namespace veltra::base {
namespace {

namespace fs = std::filesystem;
using testing::open_or_die;
using testing::query_int;
using testing::query_strings;
using testing::run_script;

using Names = std::set<std::string>;

const Names main_tables = {
    "project_spaces", "media_files", "media_file_metadata", "transcripts", "transcript_segments",
    "subtitle_translations", "transcript_deleted_text_ranges", "transcript_deleted_gaps",
    "transcript_highlighted_text_ranges", "transcript_timeline_region_times", "vads", "tags", "speakers",
    "soundevents", "sound_event_labels", "highlights", "task_executions", "source_videos", "url_import_batches",
    "url_import_batch_items", "video_notes", "video_note_chapters", "video_note_points", "video_note_evidence",
    "video_note_terms", "video_note_visual_details", "ai_correction_reviews", "correction_confirmations",
    "video_paragraphs", "chapter_keyframes", "ai_sentence_highlights",
};

const Names main_indexes = {
    "idx_subtitle_translations_transcript_language", "idx_highlights_video_score",
    "idx_source_videos_remote_identity", "idx_source_videos_media_file_id", "idx_source_videos_project_created",
    "idx_url_import_batches_project_created", "idx_url_import_batch_items_source", "idx_url_import_batch_items_task",
    "idx_video_notes_current", "idx_video_note_chapters_note_time", "idx_video_note_evidence_point",
    "idx_video_note_evidence_transcript", "idx_media_files_project_space_id", "idx_media_file_metadata_media_file_id",
    "idx_transcripts_media_file_id", "idx_transcripts_project_space_id", "idx_transcript_segments_transcript_id",
    "idx_transcript_segments_speaker_id", "idx_transcript_deleted_text_ranges_transcript_id",
    "idx_transcript_deleted_text_ranges_segment_id", "idx_transcript_deleted_gaps_transcript_id",
    "idx_transcript_highlighted_text_ranges_transcript_id", "idx_transcript_highlighted_text_ranges_segment_id",
    "idx_tags_project_space_id", "idx_speakers_project_space_id", "idx_soundevents_video_id_time",
    "idx_soundevents_label", "idx_sound_event_labels_category", "idx_sound_event_labels_enabled_searchable",
    "idx_task_executions_status", "idx_task_executions_project_space_id", "idx_ai_correction_reviews_pending",
    "idx_video_paragraphs_media", "idx_chapter_keyframes_media",
    // added by the migration pass
    "idx_vads_video_id", "idx_vads_speaker_id", "idx_vads_emotion", "idx_chapter_keyframes_paragraph",
};

const Names vector_tables = {
    "media_search_documents", "shots", "keyframes", "face_occurrences", "face_clusters", "face_embedding_config",
    "chapter_frame_links", "vads",
};

const Names vector_virtual_tables = {
    "keyframe_embeddings", "face_embeddings", "person_embeddings", "media_search_fts", "keyframe_embeddings_gemma",
    "subtitle_embeddings_gemma",
};

const Names vector_indexes = {
    "idx_media_search_documents_media_file_id", "idx_media_search_documents_project_space_id",
    "idx_media_search_documents_document_type", "idx_media_search_documents_time_range", "idx_shots_video_id",
    "idx_shots_video_pts", "idx_keyframes_video_id", "idx_keyframes_shot_id", "idx_keyframes_video_timestamp",
    "idx_face_occurrences_video_time", "idx_face_occurrences_shot_id", "idx_face_occurrences_person_id",
    "idx_face_clusters_video_cluster", "idx_chapter_frame_links_media",
    // added by the migration pass
    "idx_vads_video_id", "idx_vads_speaker_id", "idx_vads_emotion",
};

Names names_of(Connection& connection, std::string_view sql) {
  auto rows = query_strings(connection, sql);
  return Names(rows.begin(), rows.end());
}

// Tables of one kind ('table' or 'virtual'), leaving out the tables in which virtual tables keep
// their data (named after their virtual table).
Names tables_of_type(Connection& connection, std::string_view type) {
  return names_of(connection, fmt::format("SELECT t.name FROM pragma_table_list t WHERE t.schema = 'main' AND "
                                          "t.type = '{}' AND t.name NOT LIKE 'sqlite_%' AND NOT EXISTS ("
                                          "SELECT 1 FROM pragma_table_list v WHERE t.type = 'table' AND v.type = 'virtual' AND "
                                          "substr(t.name, 1, length(v.name) + 1) = v.name || '_')",
                                          type));
}

Names indexes_of(Connection& connection) {
  return names_of(connection,
                  "SELECT name FROM sqlite_master WHERE type = 'index' AND name NOT LIKE 'sqlite_autoindex_%'");
}

class DatabasePreparation : public ::testing::Test {
 protected:
  void SetUp() override {
    auto registered = ensure_sqlite_vec_extension();
    ASSERT_TRUE(registered) << registered.error().message;
  }
  TempDirectory workspace_;
};

TEST_F(DatabasePreparation, FreshWorkspaceDatabasesHaveTheWholeSchema) {
  fs::path db_path = *workspace_file_db_path(workspace_.path());
  auto url = prepare_database(db_path, MAIN_SCHEMA_SQL);
  ASSERT_TRUE(url) << url.error().message;
  EXPECT_EQ(*url, "sqlite:" + db_path.string());
  EXPECT_TRUE(fs::is_directory(workspace_ / ".veltra"));
  {
    Connection db = open_or_die(db_path, {});
    EXPECT_EQ(tables_of_type(db, "table"), main_tables);
    EXPECT_EQ(tables_of_type(db, "virtual"), Names{});
    EXPECT_EQ(indexes_of(db), main_indexes);
    EXPECT_EQ(query_strings(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
  }

  fs::path vec_path = *workspace_vector_db_path(workspace_.path());
  auto vec_url = prepare_database(vec_path, VECTOR_SCHEMA_SQL);
  ASSERT_TRUE(vec_url) << vec_url.error().message;
  Connection vec = open_or_die(vec_path, {});
  EXPECT_EQ(tables_of_type(vec, "table"), vector_tables);
  EXPECT_EQ(tables_of_type(vec, "virtual"), vector_virtual_tables);
  EXPECT_EQ(indexes_of(vec), vector_indexes);
  EXPECT_EQ(query_strings(vec, "SELECT model_name || ' ' || dimension FROM face_embedding_config"),
            std::vector<std::string>{"auraface-v1-f16 512"});
}

TEST_F(DatabasePreparation, TheApplicationDatabaseGetsTheMainSchema) {
  auto recorded = init_app_storage_dir(workspace_ / "app data");
  ASSERT_TRUE(recorded);
  ASSERT_TRUE(prepare_database(app_database_path(), MAIN_SCHEMA_SQL));
  Connection db = open_or_die(app_database_path(), {});
  EXPECT_EQ(tables_of_type(db, "table"), main_tables);
}

TEST_F(DatabasePreparation, RunsOncePerProcessUntilTheFileDisappears) {
  fs::path path = workspace_ / "db.sqlite";
  ASSERT_TRUE(prepare_database(path, MAIN_SCHEMA_SQL));
  {
    Connection db = open_or_die(path, {});
    run_script(db, "DROP TABLE tags;");
  }
  // Prepared already: the script does not run again, so the dropped table stays away.
  auto again = prepare_database(path, MAIN_SCHEMA_SQL);
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, "sqlite:" + path.string());
  {
    Connection db = open_or_die(path, {});
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'tags'"), 0);
  }
  // Another script on the same file runs.
  ASSERT_TRUE(prepare_database(path, "CREATE TABLE IF NOT EXISTS extra (x INTEGER);"));
  {
    Connection db = open_or_die(path, {});
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'extra'"), 1);
  }
  // A deleted file is recreated and filled again.
  fs::remove(path);
  ASSERT_TRUE(prepare_database(path, MAIN_SCHEMA_SQL));
  Connection db = open_or_die(path, {});
  EXPECT_EQ(tables_of_type(db, "table"), main_tables);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'extra'"), 0);
}

TEST_F(DatabasePreparation, AFailingScriptKeepsEarlierStatementsAndIsRetried) {
  fs::path path = workspace_ / "db.sqlite";
  constexpr std::string_view script =
      "CREATE TABLE IF NOT EXISTS a (x INTEGER);"
      "CREATE TABLE IF NOT EXISTS b (x INTEGER);"
      "INSERT INTO a VALUES (1);"
      "CREATE TABLE IF NOT EXISTS c (x INTEGER);";
  {
    Connection db = open_or_die(path);
    run_script(db, "CREATE TABLE a (x INTEGER CHECK (x > 1));");
  }
  auto failed = prepare_database(path, script);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to initialize SQLite database from SQL script: CHECK constraint failed: x > 1");
  {
    Connection db = open_or_die(path, {});
    EXPECT_EQ(names_of(db, "SELECT name FROM sqlite_master WHERE name IN ('a','b','c')"), (Names{"a", "b"}));
    run_script(db, "DROP TABLE a;");
  }
  ASSERT_TRUE(prepare_database(path, script)) << "the failure was not recorded as prepared";
  Connection db = open_or_die(path, {});
  EXPECT_EQ(names_of(db, "SELECT name FROM sqlite_master WHERE name IN ('a','b','c')"), (Names{"a", "b", "c"}));
}

TEST_F(DatabasePreparation, ReportsPathsThatCannotHoldADatabase) {
  fs::create_directories(workspace_ / "dir.sqlite");
  auto directory = prepare_database(workspace_ / "dir.sqlite", MAIN_SCHEMA_SQL);
  ASSERT_FALSE(directory);
  EXPECT_TRUE(directory.error().message.starts_with("Failed to open SQLite database sqlite:" +
                                                    (workspace_ / "dir.sqlite").string() + ": "))
      << directory.error().message;

  std::ofstream(workspace_ / "file") << "x";
  auto blocked = prepare_database(workspace_ / "file/db.sqlite", MAIN_SCHEMA_SQL);
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().message.starts_with("Failed to create SQLite directory ")) << blocked.error().message;
}

TEST_F(DatabasePreparation, WorkspaceFoldersWithUrlCharacters) {
  fs::path folder = workspace_ / "clips ?v=1 #2 100%";
  fs::create_directories(folder);
  fs::path path = *workspace_file_db_path(folder);
  ASSERT_TRUE(prepare_database(path, MAIN_SCHEMA_SQL));
  EXPECT_TRUE(fs::is_regular_file(folder / ".veltra/db.sqlite"));
  EXPECT_EQ(std::distance(fs::directory_iterator(workspace_.path()), fs::directory_iterator()), 1)
      << "nothing was created beside the folder";
}

TEST_F(DatabasePreparation, ConcurrentPreparationsOfDifferentFilesAllSucceed) {
  std::vector<std::thread> threads;
  std::vector<std::string> errors(8);
  for (std::size_t i = 0; i < errors.size(); ++i) {
    threads.emplace_back([&, i] {
      fs::path path = workspace_ / fmt::format("ws{}/.veltra/db.sqlite", i % 4);
      if (auto prepared = prepare_database(path, i < 4 ? MAIN_SCHEMA_SQL : VECTOR_SCHEMA_SQL); !prepared) {
        errors[i] = prepared.error().message;
      }
    });
  }
  for (auto& thread : threads) thread.join();
  for (const auto& error : errors) EXPECT_EQ(error, "");
}

TEST_F(DatabasePreparation, VectorSearchWorks) {
  fs::path path = *workspace_vector_db_path(workspace_.path());
  ASSERT_TRUE(prepare_database(path, VECTOR_SCHEMA_SQL));
  Connection vec = open_or_die(path, {});
  auto insert = vec.prepare("INSERT INTO keyframe_embeddings_gemma(rowid, embedding) VALUES (?, ?)");
  ASSERT_TRUE(insert);
  // Unit vectors pointing ever further from the first axis.
  for (int i = 0; i < 10; ++i) {
    std::vector<float> v(256, 0.0f);
    v[0] = std::cos(0.1f * static_cast<float>(i));
    v[1] = std::sin(0.1f * static_cast<float>(i));
    ASSERT_TRUE(insert->bind_all(i + 1, v).run());
  }
  std::vector<float> query(256, 0.0f);
  query[0] = 1.0f;
  auto knn = vec.prepare(
      "SELECT rowid, distance FROM keyframe_embeddings_gemma WHERE embedding MATCH ? AND k = ? ORDER BY distance");
  ASSERT_TRUE(knn);
  auto nearest = knn->bind_all(query, 3).fetch_all([](const Row& row) { return row.get<std::int64_t>(0); });
  ASSERT_TRUE(nearest) << nearest.error().message;
  EXPECT_EQ(*nearest, (std::vector<std::int64_t>{1, 2, 3}));

  auto cosine = vec.query_value<double>(
      "SELECT vec_distance_cosine(embedding, ?) FROM keyframe_embeddings_gemma WHERE rowid = 3", query);
  ASSERT_TRUE(cosine) << cosine.error().message;
  EXPECT_NEAR(*cosine, 1.0 - std::cos(0.2), 1e-6);
  auto ranked = vec.prepare(
      "SELECT rowid FROM keyframe_embeddings_gemma ORDER BY vec_distance_cosine(embedding, ?) DESC LIMIT 1");
  ASSERT_TRUE(ranked);
  EXPECT_EQ(*ranked->bind(1, query).fetch_one([](const Row& row) { return row.get<std::int64_t>(0); }), 10);

  // Tables keyed by their own column, and the extension's JSON form.
  std::vector<float> face(512, 0.0f);
  face[7] = 1.0f;
  ASSERT_TRUE(vec.execute("INSERT INTO face_embeddings(occurrence_id, embedding) VALUES (?, ?)", 42, face));
  auto json = vec.query_value<std::string>(
      "SELECT vec_to_json(vec_slice(embedding, 6, 9)) FROM face_embeddings WHERE occurrence_id = 42");
  ASSERT_TRUE(json) << json.error().message;
  EXPECT_EQ(*json, "[0.000000,1.000000,0.000000]");
  auto wrong = vec.execute("INSERT INTO face_embeddings(occurrence_id, embedding) VALUES (?, ?)", 43, query);
  ASSERT_FALSE(wrong) << "a 256-float vector in a 512-float table";
}

TEST_F(DatabasePreparation, ScriptRerunKeepsStateAndRetiresOldTables) {
  fs::path path = workspace_ / "vec.sqlite";
  {
    Connection vec = open_or_die(path);
    run_script(vec, VECTOR_SCHEMA_SQL);
    run_script(vec,
               "UPDATE face_embedding_config SET model_name = 'other-model', dimension = 768;"
               "CREATE TABLE media_search_document_embeddings (x);"
               "CREATE TABLE shot_asr_embeddings (x);");
  }
  ASSERT_TRUE(prepare_database(path, VECTOR_SCHEMA_SQL));
  Connection vec = open_or_die(path, {});
  EXPECT_EQ(query_strings(vec, "SELECT model_name || ' ' || dimension FROM face_embedding_config"),
            std::vector<std::string>{"other-model 768"});
  EXPECT_EQ(query_int(vec, "SELECT COUNT(*) FROM sqlite_master WHERE name IN "
                           "('media_search_document_embeddings', 'shot_asr_embeddings')"),
            0);
}

TEST(SqliteVecExtension, RegistersOnceForEveryConnection) {
  EXPECT_TRUE(ensure_sqlite_vec_extension());
  EXPECT_TRUE(ensure_sqlite_vec_extension());
  Connection any = open_or_die(":memory:", {});
  EXPECT_EQ(query_int(any, "SELECT vec_version() LIKE 'v%'"), 1);
}

// Registration happens once per process, so this test runs its checks in a fresh copy of the test
// program in which nothing registered the extension yet.
TEST(SqliteVecExtension, AMissingLibraryIsNamedAndTheOutcomeKept) {
  if (std::getenv("VELTRA_TEST_FRESH_PROCESS") != nullptr) {
    auto first = ensure_sqlite_vec_extension();
    ASSERT_FALSE(first);
    EXPECT_EQ(first.error().message,
              "The sqlite-vec extension /nonexistent/vec0.so named by VELTRA_SQLITE_VEC_PATH does not exist; point "
              "VELTRA_SQLITE_VEC_PATH at sqlite-vec's vec0.so or unset it");
    ::unsetenv("VELTRA_SQLITE_VEC_PATH");
    auto second = ensure_sqlite_vec_extension();
    ASSERT_FALSE(second) << "the stored outcome is returned, not retried";
    EXPECT_EQ(second.error(), first.error());
    return;
  }
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("VELTRA_TEST_FRESH_PROCESS", "1", 1);
    ::setenv("VELTRA_SQLITE_VEC_PATH", "/nonexistent/vec0.so", 1);
    ::execl("/proc/self/exe", "veltra_core_tests", "--gtest_filter=SqliteVecExtension.AMissingLibraryIsNamedAndTheOutcomeKept",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the checks in the fresh process failed";
}

// Each case arranges rows in a fresh workspace database, then runs one statement that the schema
// must accept or reject.
struct ConstraintCase {
  const char* name;
  const char* statement;
  bool accepted;
};

constexpr const char* constraint_fixture = R"(
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'ws', '/ws');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES (1, 1, '/ws/a.mp4', 'a.mp4', 'video');
INSERT INTO transcripts (id, project_space_id, media_file_id) VALUES (1, 1, 1);
INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) VALUES (1, 1, 0, 0, 1000, 'hi');
INSERT INTO source_videos (id, project_space_id, platform, canonical_url, remote_video_id) VALUES (1, 1, 'youtube', 'u1', 'r1');
INSERT INTO video_notes (id, source_video_id, revision, status, is_current) VALUES (1, 1, 1, 'completed', 1);
INSERT INTO video_note_chapters (id, note_id, chapter_index, title, start_ms, end_ms) VALUES (1, 1, 0, 'c', 0, 10);
)";

TEST_F(DatabasePreparation, SchemaConstraintsAcceptAndReject) {
  const ConstraintCase cases[] = {
      {"vad_ids default", "INSERT INTO transcript_segments (transcript_id, segment_index, start_ms, end_ms, text) VALUES (1, 5, 0, 1, 't')", true},
      {"vad_ids object", "INSERT INTO transcript_segments (transcript_id, segment_index, start_ms, end_ms, text, vad_ids) VALUES (1, 5, 0, 1, 't', '{}')", false},
      {"vad_ids invalid", "INSERT INTO transcript_segments (transcript_id, segment_index, start_ms, end_ms, text, vad_ids) VALUES (1, 5, 0, 1, 't', '[')", false},
      {"vads equal times", "INSERT INTO vads (video_id, segment_index, start_time, end_time) VALUES (1, 0, 1.5, 1.5)", true},
      {"vads end before start", "INSERT INTO vads (video_id, segment_index, start_time, end_time) VALUES (1, 0, 2, 1)", false},
      {"sound event equal times", "INSERT INTO soundevents (video_id, start_time, end_time, event_id, event_index, label, confidence) VALUES (1, 1, 1, 'e', 0, 'l', 0.5)", false},
      {"highlight equal times", "INSERT INTO highlights (video_id, start_time, end_time, score, highlight_type) VALUES (1, 1, 1, 0.5, 'x')", false},
      {"removal type", "INSERT INTO transcript_deleted_text_ranges (transcript_id, segment_id, start_offset, end_offset, text, removal_type) VALUES (1, 1, 0, 1, 'h', 'other')", false},
      {"label category", "INSERT INTO sound_event_labels (model_index, audioset_id, english_name, chinese_name, category) VALUES (1, 'a', 'e', 'c', 'weather')", false},
      {"label threshold", "INSERT INTO sound_event_labels (model_index, audioset_id, english_name, chinese_name, category, threshold) VALUES (1, 'a', 'e', 'c', 'music', 1.5)", false},
      {"tags without workspace share names", "INSERT INTO tags (name) VALUES ('t'), ('t')", true},
      {"tags of one workspace", "INSERT INTO tags (project_space_id, name) VALUES (1, 't'), (1, 't')", false},
      {"speakers of one workspace", "INSERT INTO speakers (project_space_id, display_name) VALUES (1, 's'), (1, 's')", false},
      {"second remote id", "INSERT INTO source_videos (project_space_id, platform, canonical_url, remote_video_id) VALUES (1, 'youtube', 'u2', 'r1')", false},
      {"null remote ids", "INSERT INTO source_videos (project_space_id, platform, canonical_url) VALUES (1, 'youtube', 'u3'), (1, 'youtube', 'u4')", true},
      {"same canonical url", "INSERT INTO source_videos (project_space_id, platform, canonical_url) VALUES (1, 'youtube', 'u1')", false},
      {"second current note", "INSERT INTO video_notes (source_video_id, revision, status, is_current) VALUES (1, 2, 'completed', 1)", false},
      {"current note not completed", "INSERT INTO video_notes (source_video_id, revision, status, is_current) VALUES (1, 3, 'generating', 1)", false},
      {"chapter of no length", "INSERT INTO video_note_chapters (note_id, chapter_index, title, start_ms, end_ms) VALUES (1, 1, 't', 5, 5)", false},
      {"review payload", "INSERT INTO ai_correction_reviews (task_id, workspace_id, media_file_path, source_key, payload_json) VALUES ('t', 1, 'p', 's', 'not json')", false},
      {"review status", "INSERT INTO ai_correction_reviews (task_id, workspace_id, media_file_path, source_key, payload_json, status) VALUES ('t', 1, 'p', 's', '{}', 'lost')", false},
      {"visual details defaults", "INSERT INTO video_note_visual_details (note_id, thoughts_json, frames_json) VALUES (1, '[]', '[]')", true},
      {"visual details need thoughts", "INSERT INTO video_note_visual_details (note_id, frames_json) VALUES (1, '[]')", false},
      {"ai mark from_ai", "INSERT INTO ai_sentence_highlights (transcript_id, chapter_id, segment_id, start, end, from_ai) VALUES (1, 1, 1, 0, 2, 0)", false},
      {"ai mark", "INSERT INTO ai_sentence_highlights (transcript_id, chapter_id, segment_id, start, end) VALUES (1, 1, 1, 0, 2)", true},
      {"task execution millisecond stamps", "INSERT INTO task_executions (task_type) SELECT 'x' WHERE (SELECT unixepoch() * 1000) > 0", true},
  };
  int index = 0;
  for (const ConstraintCase& c : cases) {
    fs::path path = workspace_ / fmt::format("case{}.sqlite", index++);
    ASSERT_TRUE(prepare_database(path, MAIN_SCHEMA_SQL));
    Connection db = open_or_die(path, {});
    run_script(db, constraint_fixture);
    auto result = db.execute_script(c.statement);
    EXPECT_EQ(static_cast<bool>(result), c.accepted) << c.name << (result ? "" : ": " + result.error().message);
  }
}

TEST_F(DatabasePreparation, DeletionsCascadeAndClearReferences) {
  fs::path path = workspace_ / "db.sqlite";
  ASSERT_TRUE(prepare_database(path, MAIN_SCHEMA_SQL));
  Connection db = open_or_die(path, {});
  run_script(db, constraint_fixture);
  run_script(db, R"(
INSERT INTO speakers (id, project_space_id, display_name) VALUES (1, 1, 'ann');
INSERT INTO tags (id, project_space_id, name) VALUES (1, 1, 'tag');
UPDATE transcript_segments SET speaker_id = 1;
INSERT INTO vads (id, video_id, transcript_id, segment_index, start_time, end_time, speaker_id) VALUES (1, 1, 1, 0, 0, 1, 1);
INSERT INTO transcript_highlighted_text_ranges (transcript_id, segment_id, tag_id, start_offset, end_offset, text) VALUES (1, 1, 1, 0, 1, 'h');
INSERT INTO video_note_points (id, chapter_id, point_index, content, anchor_ms) VALUES (1, 1, 0, 'p', 0);
INSERT INTO video_note_evidence (point_id, evidence_type, transcript_segment_id, start_ms, end_ms, evidence_text) VALUES (1, 'transcript', 1, 0, 5, 'e');
INSERT INTO video_paragraphs (id, media_file_id, chapter_id, title, summary, start_ms, end_ms) VALUES (1, 1, 1, 't', 's', 0, 10);
INSERT INTO chapter_keyframes (media_file_id, chapter_id, paragraph_id, position_ms, image_path, description, model_name, task_id) VALUES (1, 1, 1, 0, 'i', 'd', 'm', 't');
UPDATE source_videos SET media_file_id = 1;
)");
  run_script(db, "DELETE FROM speakers; DELETE FROM tags;");
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM transcript_segments WHERE speaker_id IS NULL"), 1);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM vads WHERE speaker_id IS NULL"), 1);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM transcript_highlighted_text_ranges WHERE tag_id IS NULL"), 1);

  run_script(db, "DELETE FROM transcript_segments;");
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM video_note_evidence WHERE transcript_segment_id IS NULL"), 1);

  run_script(db, "DELETE FROM media_files;");
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM source_videos WHERE media_file_id IS NULL"), 1);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM video_notes"), 1) << "notes stay when the media file goes";
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM video_paragraphs"), 0);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM chapter_keyframes"), 0);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM transcripts"), 0);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM vads"), 0);

  run_script(db, "DELETE FROM project_spaces;");
  for (const char* table : {"source_videos", "video_notes", "video_note_chapters", "video_note_points",
                            "video_note_evidence", "tags", "speakers"}) {
    EXPECT_EQ(query_int(db, fmt::format("SELECT COUNT(*) FROM {}", table)), 0) << table;
  }
}

}  // namespace
}  // namespace veltra::base
