// The migration pass on files of older layouts, built here by SQL with real rows: each old layout
// reaches the current one with its data intact, a second pass changes nothing, refused legacy rows
// no longer lock a workspace out, and processes migrating one file at once all succeed.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>

#include <gtest/gtest.h>

#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_migrations.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"

namespace veltra::base {
namespace {

namespace fs = std::filesystem;
using testing::database_snapshot;
using testing::open_or_die;
using testing::query_int;
using testing::query_strings;
using testing::run_script;

// A workspace database as an older version wrote it: media files without proxies, word timings in
// their own table, millisecond voice-activity segments, notes without titles, options, paragraphs
// or the later visual sections, deleted ranges without a removal type, highlights without tags.
constexpr std::string_view old_main_database = R"(
CREATE TABLE project_spaces (
    id INTEGER PRIMARY KEY AUTOINCREMENT, name TEXT NOT NULL, local_path TEXT NOT NULL UNIQUE,
    description TEXT, cover_image_path TEXT, color TEXT, is_archived INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()), updated_at INTEGER NOT NULL DEFAULT (unixepoch()));
CREATE TABLE media_files (
    id INTEGER PRIMARY KEY AUTOINCREMENT, project_space_id INTEGER NOT NULL, file_path TEXT NOT NULL UNIQUE,
    file_name TEXT NOT NULL, file_extension TEXT, media_type TEXT NOT NULL, mime_type TEXT,
    file_size_bytes INTEGER, duration_ms INTEGER, summary TEXT, checksum_sha256 TEXT, import_source TEXT,
    imported_at INTEGER NOT NULL DEFAULT (unixepoch()), created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE);
CREATE TABLE transcripts (
    id INTEGER PRIMARY KEY AUTOINCREMENT, project_space_id INTEGER NOT NULL, media_file_id INTEGER NOT NULL,
    language TEXT, task_type TEXT NOT NULL DEFAULT 'transcription', engine_name TEXT, engine_version TEXT,
    status TEXT NOT NULL DEFAULT 'pending', plain_text TEXT, raw_result_json TEXT, started_at INTEGER,
    completed_at INTEGER, created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE,
    FOREIGN KEY (media_file_id) REFERENCES media_files(id) ON DELETE CASCADE);
CREATE TABLE transcript_segments (
    id INTEGER PRIMARY KEY AUTOINCREMENT, transcript_id INTEGER NOT NULL, speaker_id INTEGER,
    segment_index INTEGER NOT NULL, start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL, text TEXT NOT NULL,
    confidence REAL, language TEXT, created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (transcript_id, segment_index),
    FOREIGN KEY (transcript_id) REFERENCES transcripts(id) ON DELETE CASCADE);
CREATE TABLE transcript_words (
    id INTEGER PRIMARY KEY AUTOINCREMENT, segment_id INTEGER, word_index INTEGER NOT NULL, word TEXT,
    start_ms INTEGER, end_ms INTEGER, confidence REAL);
CREATE TABLE transcript_deleted_text_ranges (
    id INTEGER PRIMARY KEY AUTOINCREMENT, transcript_id INTEGER NOT NULL, segment_id INTEGER NOT NULL,
    start_offset INTEGER NOT NULL, end_offset INTEGER NOT NULL, text TEXT NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()), updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (transcript_id, segment_id, start_offset, end_offset));
CREATE TABLE transcript_highlighted_text_ranges (
    id INTEGER PRIMARY KEY AUTOINCREMENT, transcript_id INTEGER NOT NULL, segment_id INTEGER NOT NULL,
    start_offset INTEGER NOT NULL, end_offset INTEGER NOT NULL, text TEXT NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()), updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE (transcript_id, segment_id, start_offset, end_offset));
CREATE TABLE vads (
    id INTEGER PRIMARY KEY, media_file_id INTEGER NOT NULL, transcript_id INTEGER,
    segment_index INTEGER NOT NULL, start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL, confidence REAL,
    channel_index INTEGER, created_at INTEGER NOT NULL DEFAULT (unixepoch()));
CREATE TABLE source_videos (
    id INTEGER PRIMARY KEY AUTOINCREMENT, project_space_id INTEGER NOT NULL, platform TEXT NOT NULL,
    remote_video_id TEXT, canonical_url TEXT NOT NULL, title TEXT, media_file_id INTEGER,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()), updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    FOREIGN KEY (project_space_id) REFERENCES project_spaces(id) ON DELETE CASCADE,
    FOREIGN KEY (media_file_id) REFERENCES media_files(id) ON DELETE SET NULL);
CREATE TABLE video_notes (
    id INTEGER PRIMARY KEY AUTOINCREMENT, source_video_id INTEGER NOT NULL, transcript_id INTEGER,
    note_type TEXT NOT NULL DEFAULT 'full_summary', output_language TEXT NOT NULL DEFAULT 'zh',
    revision INTEGER NOT NULL, status TEXT NOT NULL DEFAULT 'generating', overview TEXT,
    is_current INTEGER NOT NULL DEFAULT 0, created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()), completed_at INTEGER,
    FOREIGN KEY (source_video_id) REFERENCES source_videos(id) ON DELETE CASCADE);
CREATE TABLE video_note_chapters (
    id INTEGER PRIMARY KEY AUTOINCREMENT, note_id INTEGER NOT NULL, chapter_index INTEGER NOT NULL,
    title TEXT NOT NULL, start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL,
    FOREIGN KEY (note_id) REFERENCES video_notes(id) ON DELETE CASCADE);
CREATE TABLE video_note_points (
    id INTEGER PRIMARY KEY AUTOINCREMENT, chapter_id INTEGER NOT NULL, point_index INTEGER NOT NULL,
    point_type TEXT NOT NULL DEFAULT 'key_point', content TEXT NOT NULL, anchor_ms INTEGER NOT NULL,
    FOREIGN KEY (chapter_id) REFERENCES video_note_chapters(id) ON DELETE CASCADE);
CREATE TABLE video_note_visual_details (
    note_id INTEGER PRIMARY KEY, thoughts_json TEXT NOT NULL, frames_json TEXT NOT NULL,
    FOREIGN KEY (note_id) REFERENCES video_notes(id) ON DELETE CASCADE);
CREATE TABLE chapter_keyframes (
    id INTEGER PRIMARY KEY AUTOINCREMENT, media_file_id INTEGER NOT NULL, chapter_id INTEGER NOT NULL,
    position_ms INTEGER NOT NULL, image_path TEXT NOT NULL, description TEXT NOT NULL, model_name TEXT NOT NULL,
    task_id TEXT NOT NULL, UNIQUE(chapter_id, position_ms),
    FOREIGN KEY(media_file_id) REFERENCES media_files(id) ON DELETE CASCADE,
    FOREIGN KEY(chapter_id) REFERENCES video_note_chapters(id) ON DELETE CASCADE);

INSERT INTO project_spaces (id, name, local_path, created_at, updated_at) VALUES (1, 'Lectures', '/ws', 100, 200);
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type, duration_ms, created_at)
    VALUES (10, 1, '/ws/a.mp4', 'a.mp4', 'video', 60000, 300), (11, 1, '/ws/b.mp4', 'b.mp4', 'video', 5000, 301);
INSERT INTO transcripts (id, project_space_id, media_file_id, language, plain_text)
    VALUES (1, 1, 10, 'en', 'b a c');
INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text, confidence)
    VALUES (5, 1, 0, 100, 200, 'b', 0.9), (9, 1, 1, 0, 300, 'a c', 0.8), (12, 1, 2, 300, 400, 'silence', NULL);
INSERT INTO transcript_words (id, segment_id, word_index, word, start_ms, end_ms, confidence) VALUES
    (1, 9, 0, 'a', 0, 100, 0.5),
    (2, 5, 1, 'b', 100, 200, NULL),
    (3, 9, 2, 'c', 200, 300, 1.0),
    (4, NULL, 3, 'orphan', 300, 310, 0.1);
INSERT INTO transcript_deleted_text_ranges (transcript_id, segment_id, start_offset, end_offset, text)
    VALUES (1, 9, 0, 1, 'a');
INSERT INTO transcript_highlighted_text_ranges (transcript_id, segment_id, start_offset, end_offset, text)
    VALUES (1, 9, 2, 3, 'c');
INSERT INTO vads (id, media_file_id, transcript_id, segment_index, start_ms, end_ms, confidence, channel_index,
                  created_at)
    VALUES (1, 10, 1, 0, 1500, 2750, 0.75, 0, 1700000000), (2, 10, NULL, 1, 3000, 3000, NULL, 1, 1700000001);
INSERT INTO source_videos (id, project_space_id, platform, canonical_url, media_file_id)
    VALUES (1, 1, 'youtube', 'https://v/1', 10);
INSERT INTO video_notes (id, source_video_id, note_type, revision, status, overview)
    VALUES (1, 1, 'full_summary', 1, 'completed', 'Overview'), (2, 1, 'highlights', 1, 'completed', NULL);
INSERT INTO video_note_chapters (id, note_id, chapter_index, title, start_ms, end_ms)
    VALUES (1, 1, 0, 'Intro', 0, 1000), (2, 1, 1, 'Body', 1000, 2000), (3, 2, 0, 'Best bits', 0, 500);
INSERT INTO video_note_points (chapter_id, point_index, point_type, content, anchor_ms) VALUES
    (1, 1, 'key_point', 'second point', 10), (1, 0, 'key_point', 'first point', 5),
    (1, 2, 'highlight', 'a highlight', 7), (2, 0, 'highlight', 'only a highlight', 1100);
INSERT INTO video_note_visual_details (note_id, thoughts_json, frames_json) VALUES (1, '["t"]', '[{"f":1}]');
INSERT INTO chapter_keyframes (id, media_file_id, chapter_id, position_ms, image_path, description, model_name, task_id)
    VALUES (1, 10, 1, 500, '/ws/.veltra/k1.jpg', 'slide', 'vlm', 'task-1'),
           (2, 11, 1, 600, '/ws/.veltra/k2.jpg', 'other file', 'vlm', 'task-2');
)";

// A vector database as an older version wrote it: shots with a JSON description and the retired
// columns, the retired shot tables, keyframe vectors of another model, the WeMM vector table.
constexpr std::string_view old_vector_database = R"(
CREATE TABLE shots (
    id INTEGER PRIMARY KEY AUTOINCREMENT, video_id INTEGER NOT NULL, shot_index INTEGER NOT NULL,
    start_pts INTEGER NOT NULL, end_pts INTEGER NOT NULL, start_ms INTEGER NOT NULL, end_ms INTEGER NOT NULL,
    asr_text TEXT, visual_json TEXT, description TEXT, narrative_role TEXT, subject_count INTEGER,
    camera_angle TEXT, camera_view TEXT, tags_text TEXT, content_type TEXT, UNIQUE (video_id, shot_index));
CREATE TABLE keyframes (
    id INTEGER PRIMARY KEY AUTOINCREMENT, video_id INTEGER NOT NULL, shot_id INTEGER NOT NULL,
    sample_position TEXT NOT NULL, pts INTEGER NOT NULL, timestamp_ms INTEGER NOT NULL,
    thumbnail_path TEXT NOT NULL, UNIQUE (shot_id, sample_position),
    FOREIGN KEY (shot_id) REFERENCES shots(id) ON DELETE CASCADE);
CREATE TABLE shot_actions (shot_id INTEGER, action TEXT);
CREATE TABLE shot_objects (shot_id INTEGER, object TEXT);
CREATE TABLE shot_subjects (shot_id INTEGER, subject TEXT);
CREATE VIRTUAL TABLE keyframe_embeddings USING vec0(embedding float[4]);
CREATE VIRTUAL TABLE keyframe_embeddings_wemm USING vec0(embedding float[4]);
CREATE TABLE media_search_document_embeddings (id INTEGER PRIMARY KEY, embedding BLOB);

INSERT INTO shots (id, video_id, shot_index, start_pts, end_pts, start_ms, end_ms, asr_text, visual_json,
                   description, narrative_role, subject_count, camera_angle, camera_view, tags_text, content_type)
    VALUES (1, 10, 0, 0, 9000, 0, 100, 'hello', '{"v":1}', 'a desk', 'opening', 1, 'low', 'wide', 'desk', 'talk'),
           (2, 10, 1, 9000, 18000, 100, 200, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);
INSERT INTO keyframes (id, video_id, shot_id, sample_position, pts, timestamp_ms, thumbnail_path)
    VALUES (1, 10, 1, 'middle', 4500, 50, '/ws/.veltra/f1.jpg');
INSERT INTO shot_actions VALUES (1, 'talking');
INSERT INTO keyframe_embeddings(rowid, embedding) VALUES (1, '[1, 0, 0, 0]');
INSERT INTO keyframe_embeddings_wemm(rowid, embedding) VALUES (1, '[0, 1, 0, 0]');
)";

class SchemaMigrations : public ::testing::Test {
 protected:
  void SetUp() override {
    auto registered = ensure_sqlite_vec_extension();
    ASSERT_TRUE(registered) << registered.error().message;
  }

  // Writes `script` into a new file at `name` and returns its path.
  fs::path make_database(std::string_view name, std::string_view script) {
    fs::path path = dir_ / name;
    Connection db = open_or_die(path);
    run_script(db, script);
    return path;
  }

  // Runs the pass a second time and checks that nothing changed.
  void expect_second_pass_changes_nothing(const fs::path& path) {
    Connection db = open_or_die(path, {});
    auto before = database_snapshot(db);
    auto migrated = migrate_schema(db);
    ASSERT_TRUE(migrated) << migrated.error().message;
    auto after = database_snapshot(db);
    std::vector<std::string> changed;
    std::set_symmetric_difference(before.begin(), before.end(), after.begin(), after.end(),
                                  std::back_inserter(changed));
    EXPECT_EQ(changed, std::vector<std::string>{}) << "lines that differ after the second pass";
  }

  TempDirectory dir_;
};

TEST_F(SchemaMigrations, AnOldWorkspaceDatabaseReachesTheCurrentLayoutWithItsData) {
  fs::path path = make_database("db.sqlite", old_main_database);
  auto prepared = prepare_database(path, MAIN_SCHEMA_SQL);
  ASSERT_TRUE(prepared) << prepared.error().message;
  Connection db = open_or_die(path, {});

  // Data that was there is still there.
  EXPECT_EQ(query_strings(db, "SELECT name || ' ' || local_path || ' ' || created_at || ' ' || updated_at "
                              "FROM project_spaces"),
            std::vector<std::string>{"Lectures /ws 100 200"});
  EXPECT_EQ(query_strings(db, "SELECT id || ' ' || file_path || ' ' || duration_ms || ' ' || "
                              "quote(proxy_video_path) FROM media_files ORDER BY id"),
            (std::vector<std::string>{"10 /ws/a.mp4 60000 NULL", "11 /ws/b.mp4 5000 NULL"}));
  EXPECT_EQ(query_strings(db, "SELECT id || ' ' || text || ' ' || quote(confidence) || ' ' || vad_ids FROM "
                              "transcript_segments ORDER BY id"),
            (std::vector<std::string>{"5 b 0.9 []", "9 a c 0.8 []", "12 silence NULL []"}));

  // Word timings moved into their segments, in loading order, and the legacy table is gone.
  EXPECT_EQ(query_strings(db, "SELECT id || ' ' || COALESCE(words_json, 'NULL') FROM transcript_segments ORDER BY id"),
            (std::vector<std::string>{
                R"(5 [{"confidence":null,"endMs":200,"id":2,"startMs":100,"word":"b"}])",
                R"(9 [{"confidence":0.5,"endMs":100,"id":1,"startMs":0,"word":"a"},)"
                R"({"confidence":1.0,"endMs":300,"id":3,"startMs":200,"word":"c"}])",
                "12 NULL",
            }));
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'transcript_words'"), 0);

  EXPECT_EQ(query_strings(db, "SELECT text || ' ' || removal_type FROM transcript_deleted_text_ranges"),
            std::vector<std::string>{"a manual"});
  EXPECT_EQ(query_strings(db, "SELECT text || ' ' || quote(tag_id) FROM transcript_highlighted_text_ranges"),
            std::vector<std::string>{"c NULL"});

  // Voice-activity segments in seconds, with the media file as video and the newer columns empty.
  EXPECT_EQ(query_strings(db, "SELECT id || ' ' || video_id || ' ' || quote(transcript_id) || ' ' || segment_index "
                              "|| ' ' || start_time || ' ' || end_time || ' ' || quote(confidence) || ' ' || "
                              "channel_index || ' ' || created_at || ' ' || quote(speaker_id) || quote(emotion) || "
                              "quote(emotion_confidence) || quote(valence) || quote(arousal) || quote(dominance) "
                              "FROM vads ORDER BY id"),
            (std::vector<std::string>{"1 10 1 0 1.5 2.75 0.75 0 1700000000 NULLNULLNULLNULLNULLNULL",
                                      "2 10 NULL 1 3.0 3.0 NULL 1 1700000001 NULLNULLNULLNULLNULLNULL"}));
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('vads_legacy')"), 0);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM pragma_table_info('vads') WHERE name IN ('start_ms', 'end_ms', "
                          "'media_file_id')"),
            0);

  // Notes gain their later columns; visual sections read as empty.
  EXPECT_EQ(query_strings(db, "SELECT id || ' ' || quote(title) || ' ' || quote(options_json) || ' ' || "
                              "COALESCE(overview, '-') FROM video_notes ORDER BY id"),
            (std::vector<std::string>{"1 NULL NULL Overview", "2 NULL NULL -"}));
  EXPECT_EQ(query_strings(db, "SELECT thoughts_json || frames_json || '|' || article || '|' || quotes_json || "
                              "conclusions_json || questions_json || stats_json || steps_json || comparisons_json || "
                              "risks_json || corrections_json || resources_json FROM video_note_visual_details"),
            std::vector<std::string>{R"(["t"][{"f":1}]||[][][][][][][][][])"});

  // One paragraph per full-summary chapter, summarised by its first key point; keyframes linked.
  EXPECT_EQ(query_strings(db, "SELECT chapter_id || ' ' || media_file_id || ' ' || title || ' [' || summary || '] ' "
                              "|| start_ms || '-' || end_ms FROM video_paragraphs ORDER BY chapter_id"),
            (std::vector<std::string>{"1 10 Intro [first point] 0-1000", "2 10 Body [] 1000-2000"}));
  EXPECT_EQ(query_strings(db, "SELECT k.id || ' ' || COALESCE(p.chapter_id, 'none') FROM chapter_keyframes k "
                              "LEFT JOIN video_paragraphs p ON p.id = k.paragraph_id ORDER BY k.id"),
            (std::vector<std::string>{"1 1", "2 none"}));

  EXPECT_EQ(query_strings(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
  for (const char* index : {"idx_vads_video_id", "idx_vads_speaker_id", "idx_vads_emotion",
                            "idx_chapter_keyframes_paragraph"}) {
    EXPECT_EQ(query_int(db, fmt::format("SELECT COUNT(*) FROM sqlite_master WHERE name = '{}'", index)), 1) << index;
  }
  expect_second_pass_changes_nothing(path);
}

TEST_F(SchemaMigrations, AnOldVectorDatabaseReachesTheCurrentLayoutWithItsData) {
  fs::path path = make_database("vec.sqlite", old_vector_database);
  auto prepared = prepare_database(path, VECTOR_SCHEMA_SQL);
  ASSERT_TRUE(prepared) << prepared.error().message;
  Connection db = open_or_die(path, {});

  auto columns = query_strings(db, "SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('shots') "
                                   "ORDER BY cid)");
  EXPECT_EQ(columns, std::vector<std::string>{
                         "id,video_id,shot_index,start_pts,end_pts,start_ms,end_ms,asr_text,segment_source,"
                         "is_highlighted,summary,scene_primary,primary_subject_type,primary_action,primary_emotion,"
                         "people_count,shot_size,ocr_text,schema_version,visual_model"});
  EXPECT_EQ(query_strings(db, "SELECT id || ' ' || video_id || ' ' || start_pts || '-' || end_pts || ' ' || "
                              "quote(asr_text) || ' ' || segment_source || ' ' || is_highlighted || ' ' || "
                              "people_count FROM shots ORDER BY id"),
            (std::vector<std::string>{"1 10 0-9000 'hello' scene 0 0", "2 10 9000-18000 NULL scene 0 0"}));
  EXPECT_EQ(query_strings(db, "SELECT thumbnail_path FROM keyframes"), std::vector<std::string>{"/ws/.veltra/f1.jpg"});

  // Vectors of another model are dropped with their table, which now takes 2048 floats.
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM keyframe_embeddings"), 0);
  std::vector<float> vector(2048, 0.5f);
  EXPECT_TRUE(db.execute("INSERT INTO keyframe_embeddings(rowid, embedding) VALUES (1, ?)", vector));
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name IN ('keyframe_embeddings_wemm', "
                          "'shot_actions', 'shot_objects', 'shot_subjects', 'media_search_document_embeddings')"),
            0);
  // A vector database gets an empty voice-activity table with its indexes.
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM vads"), 0);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'idx_vads_%'"), 3);
  EXPECT_EQ(query_strings(db, "PRAGMA integrity_check"), std::vector<std::string>{"ok"});
  expect_second_pass_changes_nothing(path);
}

TEST_F(SchemaMigrations, FreshFilesPassUnchanged) {
  fs::path main_path = dir_ / "db.sqlite";
  fs::path vector_path = dir_ / "vec.sqlite";
  ASSERT_TRUE(prepare_database(main_path, MAIN_SCHEMA_SQL));
  ASSERT_TRUE(prepare_database(vector_path, VECTOR_SCHEMA_SQL));
  expect_second_pass_changes_nothing(main_path);
  expect_second_pass_changes_nothing(vector_path);
}

TEST_F(SchemaMigrations, KeyframeVectorsAreKeptOnlyUnderThe2048Declaration) {
  struct Case {
    const char* declaration;
    bool kept;
  };
  const Case cases[] = {
      {"vec0(embedding float[1024])", false},
      {"vec0(embedding float[512] distance_metric=cosine)", false},
      {"vec0( EMBEDDING   FLOAT[2048] )", true},
      {"vec0(embedding float[2048] distance_metric=cosine)", true},
  };
  int index = 0;
  for (const Case& c : cases) {
    fs::path path = dir_ / fmt::format("vec{}.sqlite", index++);
    {
      Connection db = open_or_die(path);
      run_script(db, fmt::format("CREATE VIRTUAL TABLE keyframe_embeddings USING {};", c.declaration));
      int dimensions = c.kept ? 2048 : (std::string_view(c.declaration).find("512") != std::string_view::npos ? 512 : 1024);
      ASSERT_TRUE(db.execute("INSERT INTO keyframe_embeddings(rowid, embedding) VALUES (7, ?)",
                             std::vector<float>(static_cast<std::size_t>(dimensions), 0.25f)));
    }
    ASSERT_TRUE(prepare_database(path, VECTOR_SCHEMA_SQL)) << c.declaration;
    Connection db = open_or_die(path, {});
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM keyframe_embeddings"), c.kept ? 1 : 0) << c.declaration;
    EXPECT_TRUE(db.execute("INSERT OR REPLACE INTO keyframe_embeddings(rowid, embedding) VALUES (8, ?)",
                           std::vector<float>(2048, 1.0f)))
        << c.declaration;
  }
  // A main database has no such table; the pass only drops the retired one.
  fs::path main_path = dir_ / "db.sqlite";
  ASSERT_TRUE(prepare_database(main_path, MAIN_SCHEMA_SQL));
  Connection db = open_or_die(main_path, {});
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'keyframe_embeddings%'"), 0);
}

TEST_F(SchemaMigrations, WordTimingsEdgeCases) {
  // Without a segments table the legacy words are left alone.
  fs::path no_segments = make_database("a.sqlite", "CREATE TABLE transcript_words (id INTEGER PRIMARY KEY, "
                                                   "segment_id INTEGER, word_index INTEGER, word TEXT, start_ms "
                                                   "INTEGER, end_ms INTEGER, confidence REAL);"
                                                   "INSERT INTO transcript_words VALUES (1, 1, 0, 'w', 0, 1, 0.5);");
  {
    Connection db = open_or_die(no_segments);
    ASSERT_TRUE(migrate_schema(db));
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM transcript_words"), 1);
  }
  // An empty legacy table is dropped; unreadable words are skipped, the others kept; invalid UTF-8
  // in a word does not block the move.
  fs::path path = make_database("b.sqlite", R"(
CREATE TABLE transcript_segments (id INTEGER PRIMARY KEY, text TEXT, words_json TEXT);
INSERT INTO transcript_segments VALUES (1, 'x', '["old"]'), (2, 'y', NULL);
CREATE TABLE transcript_words (id INTEGER PRIMARY KEY, segment_id INTEGER, word_index INTEGER, word TEXT,
                               start_ms INTEGER, end_ms INTEGER, confidence REAL);
INSERT INTO transcript_words VALUES (1, 1, 0, 'ok', 0, 10, 2.0), (2, 1, 1, NULL, 10, 20, 0.5),
                                    (3, 1, 2, 'late', 20, NULL, 0.5), (4, 2, 0, CAST(x'ff41' AS TEXT), 0, 5, NULL),
                                    (5, 77, 0, 'no such segment', 0, 1, NULL);
)");
  Connection db = open_or_die(path);
  auto migrated = migrate_schema(db);
  ASSERT_TRUE(migrated) << migrated.error().message;
  EXPECT_EQ(query_strings(db, "SELECT words_json FROM transcript_segments ORDER BY id"),
            (std::vector<std::string>{R"([{"confidence":2.0,"endMs":10,"id":1,"startMs":0,"word":"ok"}])",
                                      "[{\"confidence\":null,\"endMs\":5,\"id\":4,\"startMs\":0,\"word\":\"\xEF\xBF\xBD"
                                      "A\"}]"}));
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'transcript_words'"), 0);

  fs::path empty = make_database("c.sqlite",
                                 "CREATE TABLE transcript_segments (id INTEGER PRIMARY KEY, text TEXT);"
                                 "CREATE TABLE transcript_words (id INTEGER PRIMARY KEY, segment_id INTEGER, word_index "
                                 "INTEGER, word TEXT, start_ms INTEGER, end_ms INTEGER, confidence REAL);");
  Connection empty_db = open_or_die(empty);
  ASSERT_TRUE(migrate_schema(empty_db));
  EXPECT_EQ(query_int(empty_db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'transcript_words'"), 0);
  EXPECT_EQ(query_int(empty_db, "SELECT COUNT(*) FROM pragma_table_info('transcript_segments') WHERE name = "
                                "'words_json'"),
            1);
}

TEST_F(SchemaMigrations, LegacyVoiceActivityRowsThatBreakTheLayoutDoNotLockTheFileOut) {
  fs::path path = make_database("db.sqlite", std::string(old_main_database) + R"(
DELETE FROM vads;
INSERT INTO vads (id, media_file_id, transcript_id, segment_index, start_ms, end_ms, confidence) VALUES
    (1, 10, 1, 0, 0, 1000, 0.5),      -- valid
    (2, 10, 1, 1, 2000, 1000, 0.5),   -- ends before it starts
    (3, 10, 1, 2, 0, 100, 1.5),       -- confidence above 1
    (4, 10, 1, 0, 5000, 6000, 0.5),   -- repeats segment index 0 of media file 10
    (5, 99, NULL, 0, 0, 100, 0.5),    -- media file 99 does not exist
    (6, 11, 42, 0, 0, 100, 0.5),      -- transcript 42 does not exist: kept without it
    (7, 11, 1, 1, 100, 200, NULL);    -- valid
)");
  auto prepared = prepare_database(path, MAIN_SCHEMA_SQL);
  ASSERT_TRUE(prepared) << prepared.error().message;
  Connection db = open_or_die(path, {});
  EXPECT_EQ(query_strings(db, "SELECT id || ' ' || video_id || ' ' || quote(transcript_id) || ' ' || start_time || "
                              "'-' || end_time FROM vads ORDER BY id"),
            (std::vector<std::string>{"1 10 1 0.0-1.0", "6 11 NULL 0.0-0.1", "7 11 1 0.1-0.2"}));
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'vads_legacy'"), 0);
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM pragma_foreign_key_check"), 0);
  expect_second_pass_changes_nothing(path);
}

TEST_F(SchemaMigrations, ACurrentVoiceActivityTableGainsMissingColumnsAndIndexes) {
  fs::path path = make_database("db.sqlite", R"(
CREATE TABLE vads (id INTEGER PRIMARY KEY, video_id INTEGER NOT NULL, transcript_id INTEGER,
                   segment_index INTEGER NOT NULL, start_time REAL NOT NULL, end_time REAL NOT NULL,
                   speaker_id INTEGER, confidence REAL, channel_index INTEGER, emotion TEXT, valence REAL,
                   arousal REAL, dominance REAL, created_at INTEGER NOT NULL DEFAULT (unixepoch()));
INSERT INTO vads (id, video_id, segment_index, start_time, end_time, emotion) VALUES (1, 10, 0, 0.5, 1.0, 'calm');
)");
  Connection db = open_or_die(path);
  ASSERT_TRUE(migrate_schema(db));
  EXPECT_EQ(query_strings(db, "SELECT emotion || ' ' || quote(emotion_confidence) FROM vads"),
            std::vector<std::string>{"calm NULL"});
  EXPECT_EQ(query_strings(db, "SELECT type FROM pragma_table_info('vads') WHERE name = 'emotion_confidence'"),
            std::vector<std::string>{"REAL"});
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name LIKE 'idx_vads_%'"), 3);
}

TEST_F(SchemaMigrations, TheRebuiltVoiceActivityTableMatchesTheScript) {
  fs::path scripted = dir_ / "scripted.sqlite";
  ASSERT_TRUE(prepare_database(scripted, MAIN_SCHEMA_SQL));
  fs::path migrated = make_database("migrated.sqlite", old_main_database);
  ASSERT_TRUE(prepare_database(migrated, MAIN_SCHEMA_SQL));
  constexpr std::string_view layout =
      "SELECT (SELECT group_concat(name || ' ' || type || ' ' || \"notnull\" || ' ' || quote(dflt_value) || ' ' || pk, "
      "'; ') FROM pragma_table_xinfo('vads')) || ' | ' || (SELECT group_concat(\"table\" || ' ' || \"from\" || ' ' || "
      "on_delete, '; ') FROM pragma_foreign_key_list('vads')) || ' | ' || (SELECT replace(replace(replace(sql, "
      "'IF NOT EXISTS ', ''), char(10), ''), ' ', '') FROM sqlite_master WHERE name = 'vads')";
  Connection a = open_or_die(scripted, {});
  Connection b = open_or_die(migrated, {});
  EXPECT_EQ(query_strings(a, layout), query_strings(b, layout));
}

TEST_F(SchemaMigrations, ParagraphBackfillAddsOnlyNewChapters) {
  fs::path path = make_database("db.sqlite", old_main_database);
  ASSERT_TRUE(prepare_database(path, MAIN_SCHEMA_SQL));
  Connection db = open_or_die(path, {});
  run_script(db,
             "UPDATE video_paragraphs SET summary = 'edited by the user' WHERE chapter_id = 1;"
             "INSERT INTO video_note_chapters (id, note_id, chapter_index, title, start_ms, end_ms) "
             "VALUES (4, 1, 2, 'Outro', 2000, 3000);");
  ASSERT_TRUE(migrate_schema(db));
  EXPECT_EQ(query_strings(db, "SELECT chapter_id || ' ' || summary FROM video_paragraphs ORDER BY chapter_id"),
            (std::vector<std::string>{"1 edited by the user", "2 ", "4 "}));
}

TEST_F(SchemaMigrations, ColumnsAddedOrDroppedByAnotherConnectionCountAsDone) {
  fs::path path = make_database("db.sqlite", "CREATE TABLE t (a INTEGER, b TEXT); INSERT INTO t VALUES (1, 'x');");
  Connection db = open_or_die(path);
  // What a slower process sees after its inspection: the column it is about to add is there.
  EXPECT_TRUE(add_column(db, "t", "b", "TEXT"));
  EXPECT_TRUE(add_column(db, "t", "B", "TEXT")) << "column names compare without case in SQLite";
  EXPECT_TRUE(drop_column(db, "t", "gone"));
  // Other failures are reported with SQLite's text.
  auto missing = add_column(db, "nope", "c", "TEXT");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "no such table: nope");
  auto not_null = add_column(db, "t", "c", "TEXT NOT NULL");
  ASSERT_FALSE(not_null);
  EXPECT_EQ(not_null.error().message, "Cannot add a NOT NULL column with default value NULL");
  EXPECT_EQ(query_strings(db, "SELECT a || b FROM t"), std::vector<std::string>{"1x"});
}

TEST_F(SchemaMigrations, AFailingStepStopsThePassWithItsText) {
  fs::path path = make_database("db.sqlite", R"(
CREATE TABLE media_files (id INTEGER PRIMARY KEY, file_path TEXT);
CREATE TABLE transcript_segments (id INTEGER PRIMARY KEY, text TEXT);
CREATE TABLE transcript_words (id INTEGER PRIMARY KEY, segment_id INTEGER, word_index INTEGER, word TEXT,
                               start_ms INTEGER, end_ms INTEGER, confidence REAL);
)");
  Connection db = open_or_die(path);
  run_script(db, "PRAGMA query_only = 1;");
  auto migrated = migrate_schema(db);
  ASSERT_FALSE(migrated);
  EXPECT_EQ(migrated.error().message,
            "Failed to add media_files.proxy_video_path column: attempt to write a readonly database");
  run_script(db, "PRAGMA query_only = 0;");
  EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM sqlite_master WHERE name = 'transcript_words'"), 1)
      << "later steps did not run";
}

// Several processes prepare the same old files at the same moment, as the desktop application and
// the command-line program may: every one succeeds and the data is migrated once.
TEST_F(SchemaMigrations, ProcessesMigratingOneFileAtOnceAllSucceed) {
  constexpr int rounds = 4;
  constexpr int processes = 6;
  for (int round = 0; round < rounds; ++round) {
    fs::path main_path = make_database(fmt::format("db{}.sqlite", round), old_main_database);
    fs::path vector_path = make_database(fmt::format("vec{}.sqlite", round), old_vector_database);
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int i = 0; i < processes; ++i) {
      pid_t child = ::fork();
      ASSERT_GE(child, 0);
      if (child == 0) {
        ::close(gate[1]);
        char byte;
        (void)!::read(gate[0], &byte, 1);  // returns when the parent closes the gate
        auto main_prepared = prepare_database(main_path, MAIN_SCHEMA_SQL);
        auto vector_prepared = prepare_database(vector_path, VECTOR_SCHEMA_SQL);
        if (!main_prepared) fmt::print(stderr, "child {}: {}\n", i, main_prepared.error().message);
        if (!vector_prepared) fmt::print(stderr, "child {}: {}\n", i, vector_prepared.error().message);
        ::_exit(main_prepared && vector_prepared ? 0 : 1);
      }
      children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);
    for (pid_t child : children) {
      int status = 0;
      ASSERT_EQ(::waitpid(child, &status, 0), child);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
    }
    Connection db = open_or_die(main_path, {});
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM vads"), 2);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM video_paragraphs"), 2);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM transcript_segments WHERE words_json IS NOT NULL"), 2);
    EXPECT_EQ(query_int(db, "SELECT COUNT(*) FROM pragma_table_info('video_note_visual_details')"), 13);
    Connection vec = open_or_die(vector_path, {});
    EXPECT_EQ(query_int(vec, "SELECT COUNT(*) FROM pragma_table_info('shots')"), 20);
  }
}

}  // namespace
}  // namespace veltra::base
