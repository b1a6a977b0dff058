#include "veltra/models/entries/workspace_entry_relocation.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::open_or_die;
using base::testing::query_strings;
using base::testing::run_script;

TEST(RelocatedEntryPath, RewritesOnlyPathsAtOrBelowTheEntryInTheirOwnForm) {
  const WorkspaceEntryRelocation relocation{{"/ws", "/real/ws"}, "clips", "videos/clips"};
  struct Case {
    std::string stored;
    std::optional<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"clips", "videos/clips"},
      {"clips/a.mp4", "videos/clips/a.mp4"},
      {"clips\\sub\\b.mp4", "videos/clips/sub/b.mp4"},
      {"/ws/clips/a.mp4", "/ws/videos/clips/a.mp4"},
      {"/real/ws/clips", "/real/ws/videos/clips"},
      {"\\ws\\clips\\a.mp4", "/ws/videos/clips/a.mp4"},
      {"clips2/a.mp4", std::nullopt},
      {"other/clips/a.mp4", std::nullopt},
      {"/elsewhere/clips/a.mp4", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(relocated_entry_path(c.stored, relocation), c.expected) << c.stored;
  }
}

class RelocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(base::prepare_database(dir / "db.sqlite", base::MAIN_SCHEMA_SQL));
    db = open_or_die(dir / "db.sqlite", {});
    run_script(db, R"(
      INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'ws', '/ws');
      INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES
        (1, 1, 'a/x.mp4', 'x.mp4', 'video'), (2, 1, '/ws/a/y.mp4', 'y.mp4', 'video'), (3, 1, 'ab/z.mp4', 'z.mp4', 'video');
      INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES
        (1, 'relative_path', 'a/x.mp4'), (1, 'derived_audio_path', 'a/x.wav');
      INSERT INTO source_videos (project_space_id, platform, canonical_url, metadata_json) VALUES
        (1, 'youtube', 'u1', '{"relativePath":"a/x.mp4","n":1}'), (1, 'local', 'u2', NULL),
        (1, 'local', 'u3', '{"relativePath":3}');
    )");
  }
  base::TempDirectory dir;
  base::Connection db = base::testing::open_or_die(dir / "unused.sqlite");
};

TEST_F(RelocationTest, MovesEveryPathInOneTransaction) {
  // video_cache does not exist yet: it is skipped.
  auto counts = relocate_workspace_entry_records(db, {{"/ws"}, "a", "b"});
  ASSERT_TRUE(counts) << counts.error().message;
  EXPECT_EQ(*counts, (RelocatedRecordCounts{2, 1, 1, 0}));
  EXPECT_EQ(query_strings(db, "SELECT file_path || ' ' || file_name FROM media_files ORDER BY id"),
            (std::vector<std::string>{"b/x.mp4 x.mp4", "/ws/b/y.mp4 y.mp4", "ab/z.mp4 z.mp4"}));
  EXPECT_EQ(query_strings(db, "SELECT metadata_value FROM media_file_metadata ORDER BY id"),
            (std::vector<std::string>{"b/x.mp4", "a/x.wav"}));
  EXPECT_EQ(query_strings(db, "SELECT metadata_json FROM source_videos WHERE id=1"),
            (std::vector<std::string>{R"({"relativePath":"b/x.mp4","n":1})"}));

  auto file = relocate_workspace_entry_records(db, {{"/ws"}, "b/x.mp4", "c.mp4"});
  ASSERT_TRUE(file) << file.error().message;
  EXPECT_EQ(query_strings(db, "SELECT file_path || ' ' || file_name FROM media_files WHERE id=1"),
            (std::vector<std::string>{"c.mp4 c.mp4"}));
}

TEST_F(RelocationTest, AConflictChangesNothing) {
  run_script(db, "CREATE TABLE video_cache (relative_path TEXT PRIMARY KEY, source_url TEXT NOT NULL, "
                 "downloaded_at INTEGER NOT NULL DEFAULT 0, opened_at INTEGER);"
                 "INSERT INTO video_cache (relative_path, source_url) VALUES ('a/x.mp4', 'u'), ('b/x.mp4', 'stale');");
  const std::vector<std::string> before = database_snapshot(db);
  auto counts = relocate_workspace_entry_records(db, {{"/ws"}, "a", "b"});
  ASSERT_FALSE(counts);
  EXPECT_NE(counts.error().message.find("UNIQUE constraint failed"), std::string::npos) << counts.error().message;
  EXPECT_EQ(database_snapshot(db), before);
}

TEST(AppRecordRelocation, MovesTheWorkspacesCorrectionReviewsOnly) {
  base::TempDirectory dir;
  ASSERT_TRUE(base::prepare_database(dir / "app.sqlite", base::MAIN_SCHEMA_SQL));
  base::Connection app = open_or_die(dir / "app.sqlite", {});
  run_script(app, R"(
    INSERT INTO ai_correction_reviews (task_id, workspace_id, media_file_path, source_key, payload_json) VALUES
      ('t1', 1, '/ws/a/x.mp4', 'k', '{"mediaFilePath":"/ws/a/x.mp4","relativePath":"a/x.mp4","rows":[1]}'),
      ('t2', 1, '/ws/ab/x.mp4', 'k', '{"mediaFilePath":"/ws/ab/x.mp4","relativePath":7}'),
      ('t3', 2, '/ws/a/x.mp4', 'k', '{}');
    INSERT INTO correction_confirmations (task_id, owner_key_hash, workspace_id, media_file_path, payload_json) VALUES
      ('c1', 'h', 1, 'a/x.mp4', '{}'), ('c2', 'h', 2, 'a/x.mp4', '{}');
  )");
  auto changed = relocate_workspace_entry_app_records(app, 1, {{"/ws"}, "a", "b"});
  ASSERT_TRUE(changed) << changed.error().message;
  EXPECT_EQ(*changed, 2);
  EXPECT_EQ(query_strings(app, "SELECT task_id || ' ' || media_file_path || ' ' || payload_json FROM "
                               "ai_correction_reviews ORDER BY task_id"),
            (std::vector<std::string>{
                R"(t1 /ws/b/x.mp4 {"mediaFilePath":"/ws/b/x.mp4","relativePath":"b/x.mp4","rows":[1]})",
                R"(t2 /ws/ab/x.mp4 {"mediaFilePath":"/ws/ab/x.mp4","relativePath":7})", "t3 /ws/a/x.mp4 {}"}));
  EXPECT_EQ(query_strings(app, "SELECT task_id || ' ' || media_file_path FROM correction_confirmations ORDER BY task_id"),
            (std::vector<std::string>{"c1 b/x.mp4", "c2 a/x.mp4"}));
}

}  // namespace
}  // namespace veltra::models
