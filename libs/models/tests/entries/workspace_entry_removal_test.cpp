// Removing a workspace entry against real files: a workspace folder with media files on disk, its
// workspace and vector databases prepared with the real schemas (the vector one attached as
// `entry_vectors`), and an application database holding the task queue. Covers what goes and what
// stays in all three databases, the derived files returned, the busy-task refusal, tasks of other
// workspaces, missing vector tables, entries gone from disk, refused paths and rollback on failure.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/models/entries/workspace_entry_removal.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

namespace fs = std::filesystem;

using base::testing::database_snapshot;
using base::testing::open_or_die;
using base::testing::run_script;

constexpr std::string_view kIoMessage =
    "Could not access the project media or cache. Check the project folder and permissions, then retry.";
constexpr std::string_view kBusyMessage = "Stop tasks for this file before deleting it.";

// The video cache table as the tree command's database opener creates it.
constexpr std::string_view kVideoCacheSql =
    "CREATE TABLE IF NOT EXISTS video_cache (relative_path TEXT PRIMARY KEY, source_url TEXT NOT NULL, "
    "downloaded_at INTEGER NOT NULL DEFAULT (unixepoch() * 1000), opened_at INTEGER);";
// The rollback snapshot table as the transcript rollback records create it on first use.
constexpr std::string_view kSnapshotTableSql =
    "CREATE TABLE IF NOT EXISTS transcript_task_snapshots(task_id INTEGER PRIMARY KEY, media_id INTEGER NOT NULL, "
    "snapshot_json TEXT NOT NULL);";

// Media 1, 2 and 4 lie under clips (4 stored as an absolute path with backslashes), 5 is named by a
// source video under clips, 3 lies in the sibling folder clips2.
constexpr std::string_view kWorkspaceSql = R"(
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'space', '{root}');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type, proxy_video_path) VALUES
  (1, 1, 'clips/a.mp4', 'a.mp4', 'video', '.veltra/proxies/1.mp4'),
  (2, 1, 'clips/sub/b.mp4', 'b.mp4', 'video', NULL),
  (3, 1, 'clips2/c.mp4', 'c.mp4', 'video', '.veltra/proxies/3.mp4'),
  (4, 1, '{backslashed_root}\clips\d.mp4', 'd.mp4', 'video', '{root}/.veltra/proxies/4.mp4'),
  (5, 1, 'elsewhere/e.mp4', 'e.mp4', 'video', NULL);
INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES
  (1, 'derived_audio_path', '.veltra/audio/1.wav'), (1, 'duration', '5'),
  (3, 'derived_audio_path', '.veltra/audio/3.wav'), (5, 'derived_audio_path', NULL);
INSERT INTO transcripts (id, project_space_id, media_file_id) VALUES (10, 1, 1), (30, 1, 3);
INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) VALUES
  (101, 10, 0, 0, 1000, 'a'), (102, 10, 1, 1000, 2000, 'b'), (301, 30, 0, 0, 1000, 'c');
INSERT INTO source_videos (id, project_space_id, platform, canonical_url, media_file_id, metadata_json) VALUES
  (1, 1, 'youtube', 'u1', 1, '{"relativePath":"clips/a.mp4"}'),
  (2, 1, 'youtube', 'u2', 5, '{"relativePath":"clips/e.mp4"}'),
  (3, 1, 'youtube', 'u3', NULL, '{"relativePath":"clips/gone.mp4"}'),
  (4, 1, 'youtube', 'u4', 3, '{"relativePath":"clips2/c.mp4"}'),
  (5, 1, 'local', 'u5', NULL, '{"relativePath":7}'),
  (6, 1, 'local', 'u6', NULL, NULL);
INSERT INTO url_import_batches (id, project_space_id) VALUES (1, 1);
INSERT INTO url_import_batch_items (batch_id, item_index, input_hash, source_video_id) VALUES
  (1, 0, 'h0', 1), (1, 1, 'h1', 3), (1, 2, 'h2', 4), (1, 3, 'h3', NULL);
INSERT INTO transcript_task_snapshots VALUES (1, 1, '{}'), (3, 3, '{}');
INSERT INTO video_cache (relative_path, source_url) VALUES
  ('clips', 'u'), ('clips/a.mp4', 'u'), ('clips2/a.mp4', 'u'), ('clipsx', 'u');
)";

constexpr std::string_view kVectorSql = R"(
INSERT INTO shots (id, video_id, shot_index, start_pts, end_pts, start_ms, end_ms) VALUES
  (1, 1, 0, 0, 1, 0, 1), (3, 3, 0, 0, 1, 0, 1), (4, 4, 0, 0, 1, 0, 1);
INSERT INTO keyframes (id, video_id, shot_id, sample_position, pts, timestamp_ms, thumbnail_path) VALUES
  (11, 1, 1, 'start', 0, 0, '.veltra/frames/11.jpg'), (12, 1, 1, 'end', 1, 1, '.veltra/frames/12.jpg'),
  (31, 3, 3, 'start', 0, 0, '.veltra/frames/31.jpg'), (41, 4, 4, 'start', 0, 0, '.veltra/frames/41.jpg');
INSERT INTO keyframe_embeddings (rowid, embedding) VALUES
  (11, zeroblob(8192)), (12, zeroblob(8192)), (31, zeroblob(8192));
INSERT INTO keyframe_embeddings_gemma (rowid, embedding) VALUES (11, zeroblob(1024)), (31, zeroblob(1024));
INSERT INTO face_occurrences (id, video_id, shot_id, pts, timestamp_ms, bbox_x, bbox_y, bbox_w, bbox_h,
                              detection_score, thumbnail_path) VALUES
  (21, 1, 1, 0, 0, 0.1, 0.1, 0.5, 0.5, 0.9, '.veltra/faces/21.jpg'),
  (22, 1, NULL, 0, 0, 0.1, 0.1, 0.5, 0.5, 0.9, NULL),
  (32, 3, 3, 0, 0, 0.1, 0.1, 0.5, 0.5, 0.9, '.veltra/faces/32.jpg');
INSERT INTO face_clusters (occurrence_id, video_id, cluster_id) VALUES (21, 1, 0), (22, 1, 1), (32, 3, 0);
INSERT INTO face_embeddings (occurrence_id, embedding) VALUES
  (21, zeroblob(2048)), (22, zeroblob(2048)), (32, zeroblob(2048));
INSERT INTO media_search_documents (id, media_file_id, source_table, source_record_id, document_type, content_text)
  VALUES (51, 1, 'transcripts', 10, 'transcript', 'a b'), (53, 3, 'transcripts', 30, 'transcript', 'c');
INSERT INTO media_search_fts (rowid, title, content_text, summary_text, speaker_name) VALUES
  (51, '', 'a b', '', ''), (53, '', 'c', '', '');
INSERT INTO subtitle_embeddings_gemma (rowid, embedding) VALUES
  (101, zeroblob(1024)), (102, zeroblob(1024)), (301, zeroblob(1024));
)";

// Task rows of the application database refer to media ids of workspace databases, which no
// foreign key there can check.
constexpr std::string_view kTasksSql = R"(
PRAGMA foreign_keys = OFF;
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'space', '{root}'), (2, 'other', '/elsewhere');
INSERT INTO task_executions (id, project_space_id, media_file_id, task_type, status, parameters_json, result_json)
VALUES
  (1, 1, 1, 'local_transcription', 'completed', NULL, NULL),
  (2, 1, 3, 'local_transcription', 'pending', NULL, NULL),
  (3, 1, NULL, 'video_download', 'paused', '{"filePath":"clips/x.mp4"}', NULL),
  (4, 1, NULL, 'ai_correction', 'failed', NULL, '{"mediaFilePath":"{root}/clips/y.mp4"}'),
  (5, 1, NULL, 'url_processing', 'pending', 'not json', '["clips/a.mp4"]'),
  (6, 2, 1, 'local_transcription', 'running', '{"relativePath":"clips/a.mp4"}', NULL),
  (7, 1, NULL, 'video_summary', 'pending', '{"relativePath":5}', NULL),
  (8, 1, NULL, 'clip_composition', 'aborted', '{"relativePath":"clips2/c.mp4"}', NULL),
  (9, 1, 5, 'video_summary', 'whatever', NULL, NULL);
PRAGMA foreign_keys = ON;
)";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

void write_file(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "media";
}

class WorkspaceEntryRemovalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::set_process_locale("en");
    auto registered = base::ensure_sqlite_vec_extension();
    ASSERT_TRUE(registered) << registered.error().message;
    fs::create_directories(root_ / ".veltra");
    for (const char* file : {"clips/a.mp4", "clips/sub/b.mp4", "clips2/c.mp4", "clipsx/f.mp4"}) {
      write_file(root_ / file);
    }
    for (const fs::path& file : {workspace_db_, vector_db_, app_db_}) {
      const std::string_view script = file == vector_db_ ? base::VECTOR_SCHEMA_SQL : base::MAIN_SCHEMA_SQL;
      auto prepared = base::prepare_database(file, script);
      ASSERT_TRUE(prepared) << prepared.error().message;
    }
    std::string backslashed_root = replace_all(root_text(), "/", "\\");
    auto fill = [&](std::string_view script) {
      return replace_all(replace_all(std::string(script), "{backslashed_root}", backslashed_root), "{root}",
                         root_text());
    };
    {
      auto workspace = open_or_die(workspace_db_);
      run_script(workspace, std::string(kVideoCacheSql) + std::string(kSnapshotTableSql) + fill(kWorkspaceSql));
      auto vectors = open_or_die(vector_db_);
      run_script(vectors, kVectorSql);
      auto tasks = open_or_die(app_db_);
      run_script(tasks, fill(kTasksSql));
    }
    connection_.emplace(open_or_die(workspace_db_));
  }

  std::string root_text() const { return root_.string(); }

  void attach(const fs::path& vectors) {
    auto attached = connection_->execute("ATTACH DATABASE ? AS entry_vectors", vectors.string());
    ASSERT_TRUE(attached) << attached.error().message;
    attached_ = true;
  }

  WorkspaceEntryRemoval removal(std::string relative) {
    std::error_code ec;
    const bool exists = fs::exists(fs::symlink_status(root_ / relative, ec));
    return WorkspaceEntryRemoval{.workspace_id = 1,
                                 .workspace_root = root_text(),
                                 .relative_path = std::move(relative),
                                 .vectors_attached = attached_,
                                 .entry_exists = exists,
                                 .staging_path = staging_,
                                 .app_database = app_db_};
  }

  base::Result<std::vector<std::string>> remove(const WorkspaceEntryRemoval& request) {
    return delete_workspace_entry_records(*connection_, request);
  }

  // The first column of every row of `sql`, integers written in decimal.
  std::vector<std::string> rows(const fs::path& database, std::string_view sql) {
    auto connection = open_or_die(database);
    auto statement = connection.prepare(sql);
    EXPECT_TRUE(statement) << statement.error().message;
    if (!statement) return {};
    auto values = statement->fetch_all([](const base::Row& row) -> std::string {
      if (auto number = row.get<std::int64_t>(0)) return std::to_string(*number);
      return row.get<std::string>(0).value_or("<unreadable>");
    });
    EXPECT_TRUE(values) << values.error().message;
    return values ? *values : std::vector<std::string>{};
  }
  std::vector<std::string> workspace_rows(std::string_view sql) { return rows(workspace_db_, sql); }
  std::vector<std::string> vector_rows(std::string_view sql) { return rows(vector_db_, sql); }
  std::vector<std::string> task_ids() { return rows(app_db_, "SELECT id FROM task_executions ORDER BY id"); }

  // Every row of the three databases.
  std::vector<std::vector<std::string>> snapshots() {
    std::vector<std::vector<std::string>> all;
    for (const fs::path& file : {workspace_db_, vector_db_, app_db_}) {
      auto connection = open_or_die(file);
      all.push_back(database_snapshot(connection));
    }
    return all;
  }

  base::TempDirectory temp_;
  fs::path root_ = temp_ / "space";
  fs::path workspace_db_ = root_ / ".veltra" / "db.sqlite";
  fs::path vector_db_ = root_ / ".veltra" / "vec.sqlite";
  fs::path app_db_ = temp_ / "app" / "db.sqlite";
  fs::path staging_ = root_ / ".veltra" / "trash" / "entry-1";
  std::optional<base::Connection> connection_;
  bool attached_ = false;
};

using Rows = std::vector<std::string>;

TEST_F(WorkspaceEntryRemovalTest, AFolderTakesEveryRecordBelowItInAllThreeDatabases) {
  attach(vector_db_);
  auto removed = remove(removal("clips"));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(*removed, (Rows{".veltra/proxies/1.mp4", root_text() + "/.veltra/proxies/4.mp4", ".veltra/audio/1.wav",
                            ".veltra/frames/11.jpg", ".veltra/frames/12.jpg", ".veltra/faces/21.jpg",
                            ".veltra/frames/41.jpg"}));

  EXPECT_EQ(workspace_rows("SELECT id FROM media_files ORDER BY id"), Rows{"3"});
  EXPECT_EQ(workspace_rows("SELECT media_file_id || ':' || metadata_key FROM media_file_metadata ORDER BY id"),
            Rows{"3:derived_audio_path"});
  EXPECT_EQ(workspace_rows("SELECT id FROM transcripts"), Rows{"30"});
  EXPECT_EQ(workspace_rows("SELECT id FROM transcript_segments"), Rows{"301"});
  EXPECT_EQ(workspace_rows("SELECT id FROM source_videos ORDER BY id"), (Rows{"4", "5", "6"}));
  EXPECT_EQ(workspace_rows("SELECT item_index || ':' || quote(source_video_id) FROM url_import_batch_items "
                           "ORDER BY item_index"),
            (Rows{"2:4", "3:NULL"}));
  EXPECT_EQ(workspace_rows("SELECT media_id FROM transcript_task_snapshots"), Rows{"3"});
  EXPECT_EQ(workspace_rows("SELECT relative_path FROM video_cache ORDER BY relative_path"),
            (Rows{"clips2/a.mp4", "clipsx"}));

  EXPECT_EQ(vector_rows("SELECT id FROM shots"), Rows{"3"});
  EXPECT_EQ(vector_rows("SELECT id FROM keyframes"), Rows{"31"});
  EXPECT_EQ(vector_rows("SELECT rowid FROM keyframe_embeddings"), Rows{"31"});
  EXPECT_EQ(vector_rows("SELECT rowid FROM keyframe_embeddings_gemma"), Rows{"31"});
  EXPECT_EQ(vector_rows("SELECT id FROM face_occurrences"), Rows{"32"});
  EXPECT_EQ(vector_rows("SELECT occurrence_id FROM face_clusters"), Rows{"32"});
  EXPECT_EQ(vector_rows("SELECT occurrence_id FROM face_embeddings"), Rows{"32"});
  EXPECT_EQ(vector_rows("SELECT id FROM media_search_documents"), Rows{"53"});
  EXPECT_EQ(vector_rows("SELECT rowid FROM media_search_fts"), Rows{"53"});
  EXPECT_EQ(vector_rows("SELECT rowid FROM subtitle_embeddings_gemma"), Rows{"301"});

  // Deleted: the entry's media by id (1, and 9 through media 5 named by a source video) and by path
  // in the parameters (3) or the result (4). Kept: another file's task, unreadable JSON, a path member
  // that is not text, a sibling folder's path, and the other workspace's live task on its media 1.
  EXPECT_EQ(task_ids(), (Rows{"2", "5", "6", "7", "8"}));

  EXPECT_FALSE(fs::exists(root_ / "clips"));
  EXPECT_TRUE(fs::is_regular_file(staging_ / "a.mp4"));
  EXPECT_TRUE(fs::is_regular_file(staging_ / "sub" / "b.mp4"));
  EXPECT_TRUE(fs::is_regular_file(root_ / "clips2" / "c.mp4"));
}

TEST_F(WorkspaceEntryRemovalTest, ALiveTaskOnTheEntryRefusesAndChangesNothing) {
  struct Case {
    std::string status;
    std::string task;  // how the task names the entry
  };
  const std::vector<Case> cases = {
      {"pending", "media_file_id = 1"},
      {"queued", "media_file_id = 2"},
      {"running", "parameters_json = '{\"relativePath\":\"clips/sub\"}'"},
      {"processing", "result_json = '{\"filePath\":\"{root}/clips/a.mp4\"}'"},
      {"running", "media_file_id = 5"},  // media named by a source video under the entry
  };
  attach(vector_db_);
  const auto before = snapshots();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status + " with " + c.task);
    auto tasks = open_or_die(app_db_);
    run_script(tasks, "PRAGMA foreign_keys = OFF; UPDATE task_executions SET status = '" + c.status + "', " +
                          replace_all(c.task, "{root}", root_text()) + " WHERE id = 3;");
    const auto with_task = snapshots();
    auto removed = remove(removal("clips"));
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message, kBusyMessage);
    EXPECT_EQ(snapshots(), with_task);
    EXPECT_TRUE(fs::is_regular_file(root_ / "clips" / "a.mp4"));
    EXPECT_FALSE(fs::exists(staging_.parent_path()));
    run_script(tasks, "UPDATE task_executions SET status = 'paused', media_file_id = NULL, "
                      "parameters_json = '{\"filePath\":\"clips/x.mp4\"}', result_json = NULL WHERE id = 3;");
  }
  EXPECT_EQ(snapshots(), before);
}

TEST_F(WorkspaceEntryRemovalTest, ASingleFileTakesOnlyItsOwnRecords) {
  attach(vector_db_);
  auto removed = remove(removal("clips/a.mp4"));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(*removed, (Rows{".veltra/proxies/1.mp4", ".veltra/audio/1.wav", ".veltra/frames/11.jpg",
                            ".veltra/frames/12.jpg", ".veltra/faces/21.jpg"}));
  EXPECT_EQ(workspace_rows("SELECT id FROM media_files ORDER BY id"), (Rows{"2", "3", "4", "5"}));
  EXPECT_EQ(workspace_rows("SELECT id FROM source_videos ORDER BY id"), (Rows{"2", "3", "4", "5", "6"}));
  EXPECT_EQ(workspace_rows("SELECT relative_path FROM video_cache ORDER BY relative_path"),
            (Rows{"clips", "clips2/a.mp4", "clipsx"}));
  EXPECT_EQ(vector_rows("SELECT id FROM shots ORDER BY id"), (Rows{"3", "4"}));
  EXPECT_EQ(task_ids(), (Rows{"2", "3", "4", "5", "6", "7", "8", "9"}));
  EXPECT_FALSE(fs::exists(root_ / "clips" / "a.mp4"));
  EXPECT_TRUE(fs::is_regular_file(staging_));
  EXPECT_TRUE(fs::is_regular_file(root_ / "clips" / "sub" / "b.mp4"));
}

TEST_F(WorkspaceEntryRemovalTest, WithoutAVectorDatabaseNoVectorRowIsTouched) {
  const auto vectors_before = snapshots()[1];
  auto removed = remove(removal("clips"));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(*removed, (Rows{".veltra/proxies/1.mp4", root_text() + "/.veltra/proxies/4.mp4", ".veltra/audio/1.wav"}));
  EXPECT_EQ(workspace_rows("SELECT id FROM media_files ORDER BY id"), Rows{"3"});
  EXPECT_EQ(snapshots()[1], vectors_before);
  EXPECT_EQ(vector_rows("SELECT count(*) FROM subtitle_embeddings_gemma"), Rows{"3"});
}

TEST_F(WorkspaceEntryRemovalTest, OnlyTheVectorTablesPresentWithTheirParentsAreTouched) {
  // A vector database of an older layout: face vectors without their occurrence table, keyframes
  // without the second model's vectors, no shots and no search tables.
  const fs::path partial = temp_ / "partial.sqlite";
  {
    auto vectors = open_or_die(partial);
    run_script(vectors,
               "CREATE TABLE keyframes (id INTEGER PRIMARY KEY, video_id INTEGER NOT NULL, thumbnail_path TEXT);"
               "CREATE VIRTUAL TABLE keyframe_embeddings USING vec0(embedding float[4]);"
               "CREATE VIRTUAL TABLE face_embeddings USING vec0(occurrence_id INTEGER PRIMARY KEY, embedding float[4]);"
               "INSERT INTO keyframes VALUES (11, 1, 't11'), (31, 3, 't31');"
               "INSERT INTO keyframe_embeddings (rowid, embedding) VALUES (11, '[1,2,3,4]'), (31, '[1,2,3,4]');"
               "INSERT INTO face_embeddings (occurrence_id, embedding) VALUES (21, '[1,2,3,4]');");
  }
  attach(partial);
  auto removed = remove(removal("clips"));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(*removed, (Rows{".veltra/proxies/1.mp4", root_text() + "/.veltra/proxies/4.mp4", ".veltra/audio/1.wav",
                            "t11"}));
  EXPECT_EQ(rows(partial, "SELECT id FROM keyframes"), Rows{"31"});
  EXPECT_EQ(rows(partial, "SELECT rowid FROM keyframe_embeddings"), Rows{"31"});
  EXPECT_EQ(rows(partial, "SELECT occurrence_id FROM face_embeddings"), Rows{"21"});
}

TEST_F(WorkspaceEntryRemovalTest, AMissingSnapshotTableIsSkipped) {
  auto workspace = open_or_die(workspace_db_);
  run_script(workspace, "DROP TABLE transcript_task_snapshots;");
  attach(vector_db_);
  auto removed = remove(removal("clips"));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(workspace_rows("SELECT id FROM media_files ORDER BY id"), Rows{"3"});
}

TEST_F(WorkspaceEntryRemovalTest, AnEntryGoneFromDiskStillLosesItsRecordsAndNothingMoves) {
  fs::remove_all(root_ / "clips");
  attach(vector_db_);
  const WorkspaceEntryRemoval request = removal("clips");
  ASSERT_FALSE(request.entry_exists);
  auto removed = remove(request);
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(removed->size(), 7u);
  EXPECT_EQ(workspace_rows("SELECT id FROM media_files ORDER BY id"), Rows{"3"});
  EXPECT_FALSE(fs::exists(staging_.parent_path()));
}

TEST_F(WorkspaceEntryRemovalTest, AnEntryWithoutRecordsLosesItsCacheRowsAndMoves) {
  attach(vector_db_);
  const auto tasks_before = task_ids();
  auto removed = remove(removal("clipsx"));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_TRUE(removed->empty());
  EXPECT_EQ(workspace_rows("SELECT relative_path FROM video_cache ORDER BY relative_path"),
            (Rows{"clips", "clips/a.mp4", "clips2/a.mp4"}));
  EXPECT_EQ(workspace_rows("SELECT count(*) FROM media_files"), Rows{"5"});
  EXPECT_EQ(task_ids(), tasks_before);
  EXPECT_TRUE(fs::is_regular_file(staging_ / "f.mp4"));
  EXPECT_FALSE(fs::exists(root_ / "clipsx"));
}

TEST_F(WorkspaceEntryRemovalTest, PathsThatLeaveTheWorkspaceOrNameItsDataAreRefused) {
  attach(vector_db_);
  const auto before = snapshots();
  const std::string invalid = base::translate("space.invalid_path");
  const std::vector<std::string> refused = {"",        "../space2", "clips/../../x", ".veltra", ".veltra/db.sqlite",
                                             ".git/x", "/etc",      "./clips"};
  for (const std::string& relative : refused) {
    SCOPED_TRACE(relative);
    auto removed = remove(removal(relative));
    ASSERT_FALSE(removed);
    EXPECT_EQ(removed.error().message, invalid);
  }
  EXPECT_EQ(snapshots(), before);
  EXPECT_TRUE(fs::is_regular_file(root_ / ".veltra" / "db.sqlite"));
  EXPECT_FALSE(fs::exists(staging_.parent_path()));
}

TEST_F(WorkspaceEntryRemovalTest, AFailedMoveReportsTheSystemTextAndChangesNothing) {
  attach(vector_db_);
  write_file(staging_ / "occupied");
  const auto before = snapshots();
  auto removed = remove(removal("clips"));
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message, std::make_error_code(std::errc::directory_not_empty).message());
  EXPECT_EQ(snapshots(), before);
  EXPECT_TRUE(fs::is_regular_file(root_ / "clips" / "a.mp4"));
}

TEST_F(WorkspaceEntryRemovalTest, ADatabaseFailureRollsBackEveryDatabaseAndLeavesTheEntryStaged) {
  auto workspace = open_or_die(workspace_db_);
  run_script(workspace, "DROP TABLE video_cache;");
  attach(vector_db_);
  const auto before = snapshots();
  auto removed = remove(removal("clips"));
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message, kIoMessage);
  EXPECT_EQ(snapshots(), before);
  EXPECT_FALSE(fs::exists(root_ / "clips"));
  EXPECT_TRUE(fs::is_regular_file(staging_ / "a.mp4"));
}

// A deferred reference fails only at COMMIT, after every statement of the removal has run.
constexpr std::string_view kPinCacheRowsSql =
    "CREATE TABLE cache_pin (path TEXT REFERENCES video_cache(relative_path) DEFERRABLE INITIALLY DEFERRED);"
    "INSERT INTO cache_pin SELECT relative_path FROM video_cache;";
constexpr std::string_view kPinTaskRowsSql =
    "CREATE TABLE task_pin (task_id INTEGER REFERENCES task_executions(id) DEFERRABLE INITIALLY DEFERRED);"
    "INSERT INTO task_pin SELECT id FROM task_executions;";

TEST_F(WorkspaceEntryRemovalTest, AFailedWorkspaceCommitKeepsTheTaskHistory) {
  {
    auto workspace = open_or_die(workspace_db_);
    run_script(workspace, kPinCacheRowsSql);
  }
  attach(vector_db_);
  const auto before = snapshots();
  auto removed = remove(removal("clips"));
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message, kIoMessage);
  EXPECT_EQ(snapshots(), before);
  EXPECT_TRUE(fs::is_regular_file(staging_ / "a.mp4"));
}

TEST_F(WorkspaceEntryRemovalTest, AFailedTaskCommitLeavesTheRemovalInPlace) {
  {
    auto tasks = open_or_die(app_db_);
    run_script(tasks, kPinTaskRowsSql);
  }
  attach(vector_db_);
  const Rows tasks_before = task_ids();
  auto removed = remove(removal("clips"));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(workspace_rows("SELECT id FROM media_files ORDER BY id"), Rows{"3"});
  EXPECT_EQ(task_ids(), tasks_before);
  EXPECT_FALSE(fs::exists(root_ / "clips"));
  EXPECT_TRUE(fs::is_regular_file(staging_ / "a.mp4"));
}

TEST_F(WorkspaceEntryRemovalTest, EverySpellingOfTheEntryTakesTheSameRecords) {
  fs::create_directory_symlink("clips", root_ / "lnk");
  attach(vector_db_);
  auto removed = remove(removal("lnk//sub/"));
  ASSERT_TRUE(removed) << removed.error().message;
  EXPECT_EQ(workspace_rows("SELECT id FROM media_files ORDER BY id"), (Rows{"1", "3", "4", "5"}));
  EXPECT_FALSE(fs::exists(root_ / "clips" / "sub"));
  EXPECT_TRUE(fs::is_regular_file(staging_ / "b.mp4"));
  EXPECT_TRUE(fs::is_symlink(root_ / "lnk"));
}

TEST_F(WorkspaceEntryRemovalTest, AnUnusableTaskDatabaseIsAStorageFailure) {
  attach(vector_db_);
  const auto before = snapshots();
  WorkspaceEntryRemoval request = removal("clips");
  request.app_database = root_ / "clips" / "a.mp4" / "db.sqlite";  // under a regular file
  auto removed = remove(request);
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message, kIoMessage);
  EXPECT_EQ(snapshots(), before);
  EXPECT_TRUE(fs::is_regular_file(root_ / "clips" / "a.mp4"));
}

TEST_F(WorkspaceEntryRemovalTest, ATaskQueueHeldByAnotherWriterIsAStorageFailure) {
  attach(vector_db_);
  base::testing::HeldWriteLock held(app_db_);
  // The removal waits for the lock up to its connection's busy timeout, then gives up.
  auto removed = remove(removal("clips"));
  ASSERT_FALSE(removed);
  EXPECT_EQ(removed.error().message, kIoMessage);
  EXPECT_TRUE(fs::is_regular_file(root_ / "clips" / "a.mp4"));
  ASSERT_TRUE(held.release());
  EXPECT_EQ(workspace_rows("SELECT count(*) FROM media_files"), Rows{"5"});
}

}  // namespace
}  // namespace veltra::models
