#include "veltra/core/workspace_tree/tree_commands.hpp"

#include <fmt/format.h>

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/core/video_cache/video_cache_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;
using base::testing::open_or_die;
using base::testing::query_strings;
using base::testing::run_script;

void write_file(const fs::path& path, std::string_view text = "x") {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << text;
}

const WorkspaceTreeNode* find_node(const std::vector<WorkspaceTreeNode>& nodes, std::string_view id) {
  for (const WorkspaceTreeNode& node : nodes) {
    if (node.id == id) return &node;
    if (const WorkspaceTreeNode* found = find_node(node.children, id)) return found;
  }
  return nullptr;
}

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// A registered workspace with its database, and the application database holding the task queue.
class TreeCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(dir.path() / "app");
    fs::create_directories(dir.path() / "ws");
    auto workspace = models::register_workspace_folder(app_database(), (dir.path() / "ws").string());
    ASSERT_TRUE(workspace) << workspace.error().message;
    id = static_cast<std::int32_t>(workspace->id);
    root = workspace->local_path;
    context.app_database = app_database();
    context.is_video_link = [](std::string_view link) { return link.starts_with("https://www.youtube.com/watch"); };
    auto connection = open_video_cache(fs::path(root));
    ASSERT_TRUE(connection) << connection.error().message;
    run_script(*connection, fmt::format("INSERT INTO project_spaces (id, name, local_path) VALUES ({}, 'ws', '{}')",
                                        id, root));
  }

  fs::path app_database() const { return dir.path() / "app" / "db.sqlite"; }
  base::Connection workspace_db() const { return open_or_die(*base::workspace_file_db_path(fs::path(root)), {}); }

  // Rows naming paths, one text per row, sorted.
  std::vector<std::string> path_rows() {
    base::Connection db = workspace_db();
    std::vector<std::string> rows = query_strings(
        db,
        "SELECT 'media ' || file_path || ' ' || file_name FROM media_files UNION ALL "
        "SELECT 'meta ' || metadata_value FROM media_file_metadata WHERE metadata_key='relative_path' UNION ALL "
        "SELECT 'source ' || json_extract(metadata_json, '$.relativePath') FROM source_videos UNION ALL "
        "SELECT 'cache ' || relative_path FROM video_cache");
    std::sort(rows.begin(), rows.end());
    return rows;
  }

  base::TempDirectory dir;
  std::int32_t id = 0;
  std::string root;
  TreeCommandContext context;
};

constexpr std::string_view kMediaSql = R"(
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES
  (1, {id}, 'clips/a.mp4', 'a.mp4', 'video'),
  (2, {id}, '{root}/clips/sub/b.mp4', 'b.mp4', 'video'),
  (3, {id}, 'clips2/c.mp4', 'c.mp4', 'video');
INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES
  (1, 'relative_path', 'clips/a.mp4'), (3, 'relative_path', 'clips2/c.mp4');
INSERT INTO source_videos (id, project_space_id, platform, canonical_url, media_file_id, metadata_json) VALUES
  (1, {id}, 'youtube', 'https://www.youtube.com/watch?v=a', 1, '{"relativePath":"clips/a.mp4","title":"A"}');
INSERT OR REPLACE INTO video_cache (relative_path, source_url, downloaded_at) VALUES
  ('clips/a.mp4', 'https://www.youtube.com/watch?v=a', 1000), ('clips/sub/b.mp4', 'https://www.youtube.com/watch?v=b', 2000);
)";

TEST_F(TreeCommandsTest, RenameAndMoveCarryEveryRecordWithTheEntry) {
  write_file(fs::path(root) / "clips" / "a.mp4");
  write_file(fs::path(root) / "clips" / "sub" / "b.mp4");
  write_file(fs::path(root) / "clips2" / "c.mp4");
  {
    base::Connection db = workspace_db();
    run_script(db, replace_all(replace_all(std::string(kMediaSql), "{id}", std::to_string(id)), "{root}", root));
  }

  {
    base::Connection app = open_or_die(app_database(), {});
    run_script(app, fmt::format("INSERT INTO ai_correction_reviews (task_id, workspace_id, media_file_path, source_key, "
                                "payload_json) VALUES ('t1', {}, '{}/clips/a.mp4', 'k', '{{}}')",
                                id, root));
  }

  auto renamed = rename_workspace_tree_entry(context, id, "clips", "videos");
  ASSERT_TRUE(renamed) << renamed.error().message;
  {
    base::Connection app = open_or_die(app_database(), {});
    EXPECT_EQ(query_strings(app, "SELECT media_file_path FROM ai_correction_reviews"),
              (std::vector<std::string>{root + "/videos/a.mp4"}));
  }
  EXPECT_TRUE(fs::exists(fs::path(root) / "videos" / "sub" / "b.mp4"));
  EXPECT_FALSE(fs::exists(fs::path(root) / "clips"));
  EXPECT_NE(find_node(renamed->snapshot.nodes, "videos/sub/b.mp4"), nullptr);
  EXPECT_EQ(path_rows(), (std::vector<std::string>{
                             "cache videos/a.mp4", "cache videos/sub/b.mp4", "media " + root + "/videos/sub/b.mp4 b.mp4",
                             "media clips2/c.mp4 c.mp4", "media videos/a.mp4 a.mp4", "meta clips2/c.mp4",
                             "meta videos/a.mp4", "source videos/a.mp4"}));
  ASSERT_EQ(renamed->changes.size(), 2u);
  EXPECT_EQ(renamed->changes[0].change_type, "remove");
  EXPECT_EQ(renamed->changes[0].relative_path, "clips");
  EXPECT_EQ(renamed->changes[1].change_type, "upsert");
  ASSERT_TRUE(renamed->changes[1].node.has_value());
  EXPECT_EQ(renamed->changes[1].node->relative_path, "videos");

  auto moved = move_workspace_tree_entry(context, id, "videos/a.mp4", "videos/sub", std::string_view(" moved.mp4 "));
  ASSERT_TRUE(moved) << moved.error().message;
  EXPECT_TRUE(fs::exists(fs::path(root) / "videos" / "sub" / "moved.mp4"));
  EXPECT_EQ(path_rows(),
            (std::vector<std::string>{"cache videos/sub/b.mp4", "cache videos/sub/moved.mp4",
                                      "media " + root + "/videos/sub/b.mp4 b.mp4", "media clips2/c.mp4 c.mp4",
                                      "media videos/sub/moved.mp4 moved.mp4", "meta clips2/c.mp4",
                                      "meta videos/sub/moved.mp4", "source videos/sub/moved.mp4"}));
  base::Connection db = workspace_db();
  EXPECT_EQ(query_strings(db, "SELECT json_extract(metadata_json, '$.title') FROM source_videos"),
            (std::vector<std::string>{"A"}));
}

TEST_F(TreeCommandsTest, RenamingALinkCarriesOnlyTheLinksRecords) {
  write_file(fs::path(root) / "videos" / "real.mp4");
  fs::create_symlink("videos/real.mp4", fs::path(root) / "alias.mp4");
  {
    base::Connection db = workspace_db();
    run_script(db, fmt::format("INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) "
                               "VALUES (1, {0}, 'videos/real.mp4', 'real.mp4', 'video'), "
                               "(2, {0}, 'alias.mp4', 'alias.mp4', 'video')",
                               id));
  }
  auto renamed = rename_workspace_tree_entry(context, id, "alias.mp4", "other.mp4");
  ASSERT_TRUE(renamed) << renamed.error().message;
  EXPECT_TRUE(fs::is_symlink(fs::path(root) / "other.mp4"));
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(fs::path(root) / "videos" / "real.mp4")));
  EXPECT_EQ(path_rows(), (std::vector<std::string>{"media other.mp4 other.mp4", "media videos/real.mp4 real.mp4"}));
}

TEST_F(TreeCommandsTest, AFailedRecordUpdateUndoesTheDiskMove) {
  write_file(fs::path(root) / "clips" / "a.mp4");
  {
    base::Connection db = workspace_db();
    run_script(db, replace_all(replace_all(std::string(kMediaSql), "{id}", std::to_string(id)), "{root}", root));
    // A stale media row already claims the destination path: the records cannot follow.
    run_script(db, fmt::format("INSERT INTO media_files (project_space_id, file_path, file_name, media_type) "
                               "VALUES ({}, 'b.mp4', 'b.mp4', 'video')",
                               id));
  }
  const std::vector<std::string> before = path_rows();
  auto moved = move_workspace_tree_entry(context, id, "clips/a.mp4", "", std::string_view("b.mp4"));
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message, base::translate("space.io"));
  EXPECT_TRUE(fs::exists(fs::path(root) / "clips" / "a.mp4"));
  EXPECT_FALSE(fs::exists(fs::path(root) / "b.mp4"));
  EXPECT_EQ(path_rows(), before);
}

TEST_F(TreeCommandsTest, MoveAndRenameWaitForLiveTasksOfTheEntry) {
  write_file(fs::path(root) / "clips" / "a.mp4");
  write_file(fs::path(root) / "other.mp4");
  {
    base::Connection db = workspace_db();
    run_script(db, replace_all(replace_all(std::string(kMediaSql), "{id}", std::to_string(id)), "{root}", root));
    base::Connection tasks = open_or_die(app_database(), {});
    // Task rows refer to media ids of the workspace database, which no foreign key here can check.
    run_script(tasks, fmt::format("PRAGMA foreign_keys = OFF;"
                                  "INSERT INTO task_executions (id, project_space_id, media_file_id, task_type, status) "
                                  "VALUES (1, {0}, 1, 'local_transcription', 'running'), "
                                  "(2, {0}, NULL, 'video_download', 'completed');"
                                  "PRAGMA foreign_keys = ON;",
                                  id));
  }
  const std::vector<std::string> before = path_rows();
  const std::string busy = base::translate("rust.workspace.entryBusyMove");
  auto renamed = rename_workspace_tree_entry(context, id, "clips", "videos");
  ASSERT_FALSE(renamed);
  EXPECT_EQ(renamed.error().message, busy);
  auto moved = move_workspace_tree_entry(context, id, "clips/a.mp4", "", std::nullopt);
  ASSERT_FALSE(moved);
  EXPECT_EQ(moved.error().message, busy);
  EXPECT_TRUE(fs::exists(fs::path(root) / "clips" / "a.mp4"));
  EXPECT_EQ(path_rows(), before);
  // Entries no live task refers to move freely.
  EXPECT_TRUE(move_workspace_tree_entry(context, id, "other.mp4", "clips", std::nullopt));

  {
    base::Connection tasks = open_or_die(app_database(), {});
    run_script(tasks, "UPDATE task_executions SET status='completed' WHERE id=1");
  }
  auto later = rename_workspace_tree_entry(context, id, "clips", "videos");
  ASSERT_TRUE(later) << later.error().message;
  EXPECT_TRUE(fs::exists(fs::path(root) / "videos" / "a.mp4"));
}

TEST_F(TreeCommandsTest, FailuresReachTheUserAsTheirMessages) {
  write_file(fs::path(root) / "a" / "x.mp4");
  struct Case {
    std::string name;
    base::Result<TreeOperationResult> result;
    std::string expected;
  };
  std::vector<Case> cases;
  cases.push_back({"move into itself", move_workspace_tree_entry(context, id, "a", "a", std::nullopt),
                   base::translate("space.io")});
  cases.push_back({"move into a missing folder", move_workspace_tree_entry(context, id, "a/x.mp4", "nope", std::nullopt),
                   base::translate("space.io")});
  cases.push_back({"rename into the data folder", rename_workspace_tree_entry(context, id, "a", ".miravo"),
                   base::translate("space.invalid_path")});
  cases.push_back({"create an existing folder", create_workspace_directory(context, id, "", "a"),
                   base::translate("rust.workspace.createFolderFailed")});
  cases.push_back({"create a bad name", create_workspace_directory(context, id, "", "a:b"),
                   base::translate("rust.workspace.createFolderFailed")});
  cases.push_back({"unknown workspace", rename_workspace_tree_entry(context, 999, "a", "b"), ""});
  for (const Case& c : cases) {
    ASSERT_FALSE(c.result) << c.name;
    if (c.expected.empty()) {
      EXPECT_TRUE(c.result.error().message.starts_with("Failed to load workspace 999")) << c.result.error().message;
    } else {
      EXPECT_EQ(c.result.error().message, c.expected) << c.name;
    }
  }
  EXPECT_TRUE(fs::exists(fs::path(root) / "a" / "x.mp4"));
}

TEST_F(TreeCommandsTest, CreateDirectoryAnswersTheNewTree) {
  auto created = create_workspace_directory(context, id, "", " Fresh ");
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_TRUE(fs::is_directory(fs::path(root) / "Fresh"));
  const WorkspaceTreeNode* node = find_node(created->snapshot.nodes, "Fresh");
  ASSERT_NE(node, nullptr);
  EXPECT_TRUE(node->is_directory);
  ASSERT_EQ(created->changes.size(), 1u);
  EXPECT_EQ(created->changes[0].change_type, "upsert");
  EXPECT_EQ(created->changes[0].relative_path, "Fresh");
  auto nested = create_workspace_directory(context, id, "Fresh", "inner");
  ASSERT_TRUE(nested) << nested.error().message;
  EXPECT_NE(find_node(nested->snapshot.nodes, "Fresh/inner"), nullptr);
  EXPECT_EQ(nested->changes[0].relative_path, "Fresh/inner");
}

TEST_F(TreeCommandsTest, ListingAddsPlaceholdersForCachedVideosThatAreGone) {
  write_file(fs::path(root) / "Youtube" / "here.mp4");
  {
    base::Connection db = workspace_db();
    run_script(db, R"(INSERT INTO video_cache (relative_path, source_url, downloaded_at, opened_at) VALUES
      ('Youtube/here.mp4', 'https://www.youtube.com/watch?v=1', 1000, NULL),
      ('Youtube/gone.mp4', 'https://www.youtube.com/watch?v=2', 2000, 3000),
      ('New/one.mp4', 'https://www.youtube.com/watch?v=3', 4000, NULL),
      ('New/two.mp4', 'https://www.youtube.com/watch?v=4', 5000, NULL),
      ('plain.mp4', 'https://example.com/plain.mp4', 6000, NULL),
      ('../escape.mp4', 'https://www.youtube.com/watch?v=5', 7000, NULL))");
  }
  auto tree = list_workspace_tree(context, id);
  ASSERT_TRUE(tree) << tree.error().message;
  const WorkspaceTreeNode* youtube = find_node(tree->nodes, "Youtube");
  ASSERT_NE(youtube, nullptr);
  ASSERT_EQ(youtube->children.size(), 2u);
  const WorkspaceTreeNode* gone = find_node(tree->nodes, "Youtube/gone.mp4");
  ASSERT_NE(gone, nullptr);
  EXPECT_EQ(gone->created_at, 2000.0);
  EXPECT_EQ(gone->modified_at, 3000.0);
  const WorkspaceTreeNode* folder = find_node(tree->nodes, "New");
  ASSERT_NE(folder, nullptr);
  EXPECT_EQ(folder->children.size(), 2u);
  EXPECT_EQ(find_node(tree->nodes, "plain.mp4"), nullptr);
  EXPECT_EQ(find_node(tree->nodes, "../escape.mp4"), nullptr);

  auto search = search_workspace_tree(context, id, "GONE");
  ASSERT_TRUE(search) << search.error().message;
  EXPECT_EQ(search->matched_ids, (std::vector<std::string>{"Youtube/gone.mp4"}));
  EXPECT_EQ(search->expanded_ids, (std::vector<std::string>{"Youtube"}));
}

TEST_F(TreeCommandsTest, DeleteRemovesRecordsAndDiskTogetherUnlessATaskIsLive) {
  write_file(fs::path(root) / "clips" / "a.mp4");
  write_file(fs::path(root) / "clips" / "sub" / "b.mp4");
  write_file(fs::path(root) / "clips2" / "c.mp4");
  {
    base::Connection db = workspace_db();
    run_script(db, replace_all(replace_all(std::string(kMediaSql), "{id}", std::to_string(id)), "{root}", root));
  }
  {
    base::Connection tasks = open_or_die(app_database(), {});
    run_script(tasks, fmt::format("INSERT INTO task_executions (id, project_space_id, task_type, status, "
                                  "parameters_json) VALUES (1, {0}, 'local_transcription', 'pending', "
                                  "'{{\"relativePath\":\"clips/a.mp4\"}}'), (2, {0}, 'video_summary', 'completed', "
                                  "'{{\"relativePath\":\"clips/sub/b.mp4\"}}')",
                                  id));
  }
  const std::vector<std::string> before = path_rows();
  auto busy = delete_workspace_tree_entry(context, id, "clips");
  ASSERT_FALSE(busy);
  EXPECT_EQ(busy.error().message, base::translate("rust.workspace.entryBusy"));
  EXPECT_TRUE(fs::exists(fs::path(root) / "clips" / "a.mp4"));
  EXPECT_EQ(path_rows(), before);

  {
    base::Connection tasks = open_or_die(app_database(), {});
    run_script(tasks, "UPDATE task_executions SET status='failed' WHERE id=1");
  }
  auto deleted = delete_workspace_tree_entry(context, id, "clips");
  ASSERT_TRUE(deleted) << deleted.error().message;
  EXPECT_FALSE(fs::exists(fs::path(root) / "clips"));
  EXPECT_EQ(find_node(deleted->snapshot.nodes, "clips"), nullptr);
  EXPECT_EQ(path_rows(), (std::vector<std::string>{"media clips2/c.mp4 c.mp4", "meta clips2/c.mp4"}));
  base::Connection tasks = open_or_die(app_database(), {});
  EXPECT_EQ(query_strings(tasks, "SELECT CAST(COUNT(*) AS TEXT) FROM task_executions"), (std::vector<std::string>{"0"}));
  const fs::path staging = *base::workspace_hidden_dir(fs::path(root)) / "deleted";
  EXPECT_TRUE(!fs::exists(staging) || fs::is_empty(staging));
}

TEST_F(TreeCommandsTest, DeleteMatchesRecordsWhateverSpellingNamesTheEntry) {
  fs::create_directories(fs::path(root) / "clips");
  fs::create_directory_symlink("clips", fs::path(root) / "lnk");
  for (std::string_view spelling : {"lnk/a.mp4", "clips//a.mp4", "clips/./a.mp4", "clips/"}) {
    SCOPED_TRACE(spelling);
    write_file(fs::path(root) / "clips" / "a.mp4");
    {
      base::Connection db = workspace_db();
      run_script(db, fmt::format(R"(
        INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES
          (1, {0}, 'clips/a.mp4', 'a.mp4', 'video');
        INSERT INTO source_videos (id, project_space_id, platform, canonical_url, media_file_id, metadata_json)
          VALUES (1, {0}, 'youtube', 'https://www.youtube.com/watch?v=a', 1, '{{"relativePath":"clips/a.mp4"}}');
        INSERT OR REPLACE INTO video_cache (relative_path, source_url, downloaded_at) VALUES
          ('clips/a.mp4', 'https://www.youtube.com/watch?v=a', 1000);)",
                                 id));
      base::Connection tasks = open_or_die(app_database(), {});
      run_script(tasks, fmt::format("INSERT INTO task_executions (id, project_space_id, task_type, status, "
                                    "parameters_json) VALUES (1, {}, 'local_transcription', 'pending', "
                                    "'{{\"relativePath\":\"clips/a.mp4\"}}')",
                                    id));
    }
    const std::vector<std::string> before = path_rows();
    auto busy = delete_workspace_tree_entry(context, id, spelling);
    ASSERT_FALSE(busy);
    EXPECT_EQ(busy.error().message, base::translate("rust.workspace.entryBusy"));
    EXPECT_TRUE(fs::exists(fs::path(root) / "clips" / "a.mp4"));
    EXPECT_EQ(path_rows(), before);

    {
      base::Connection tasks = open_or_die(app_database(), {});
      run_script(tasks, "UPDATE task_executions SET status='failed' WHERE id=1");
    }
    auto deleted = delete_workspace_tree_entry(context, id, spelling);
    ASSERT_TRUE(deleted) << deleted.error().message;
    EXPECT_FALSE(fs::exists(fs::path(root) / "clips" / "a.mp4"));
    EXPECT_TRUE(path_rows().empty());
    base::Connection tasks = open_or_die(app_database(), {});
    EXPECT_EQ(query_strings(tasks, "SELECT CAST(COUNT(*) AS TEXT) FROM task_executions"),
              (std::vector<std::string>{"0"}));
  }
  // The link itself is an entry: deleting it leaves the folder it leads to.
  write_file(fs::path(root) / "clips" / "a.mp4");
  auto unlinked = delete_workspace_tree_entry(context, id, "lnk/");
  ASSERT_TRUE(unlinked) << unlinked.error().message;
  EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(root) / "lnk")));
  EXPECT_TRUE(fs::exists(fs::path(root) / "clips" / "a.mp4"));
}

TEST_F(TreeCommandsTest, DeleteClearsTheVectorRowsOfTheEntry) {
  write_file(fs::path(root) / "clips" / "a.mp4");
  {
    base::Connection db = workspace_db();
    run_script(db, replace_all(replace_all(std::string(kMediaSql), "{id}", std::to_string(id)), "{root}", root));
  }
  ASSERT_TRUE(base::ensure_sqlite_vec_extension());
  const fs::path vectors = *base::workspace_vector_db_path(fs::path(root));
  ASSERT_TRUE(base::prepare_database(vectors, base::VECTOR_SCHEMA_SQL));
  {
    base::Connection vec = open_or_die(vectors, {});
    run_script(vec, "INSERT INTO shots (id, video_id, shot_index, start_pts, end_pts, start_ms, end_ms) VALUES "
                    "(1, 1, 0, 0, 1, 0, 1), (3, 3, 0, 0, 1, 0, 1)");
  }
  auto deleted = delete_workspace_tree_entry(context, id, "clips/a.mp4");
  ASSERT_TRUE(deleted) << deleted.error().message;
  base::Connection vec = open_or_die(vectors, {});
  EXPECT_EQ(query_strings(vec, "SELECT CAST(video_id AS TEXT) FROM shots"), (std::vector<std::string>{"3"}));
  EXPECT_FALSE(fs::exists(fs::path(root) / "clips" / "a.mp4"));
}

TEST_F(TreeCommandsTest, AFailedDeletePutsTheEntryBack) {
  write_file(fs::path(root) / "clips" / "a.mp4", "keep me");
  {
    base::Connection db = workspace_db();
    run_script(db, replace_all(replace_all(std::string(kMediaSql), "{id}", std::to_string(id)), "{root}", root));
    // The last statement of the removal, after the entry was parked, fails.
    run_script(db, "CREATE TRIGGER refuse_cache_delete BEFORE DELETE ON video_cache "
                   "BEGIN SELECT RAISE(ABORT, 'cache is read-only'); END;");
  }
  const std::vector<std::string> before = path_rows();
  auto deleted = delete_workspace_tree_entry(context, id, "clips");
  ASSERT_FALSE(deleted);
  EXPECT_EQ(deleted.error().message, base::translate("space.io"));
  std::ifstream kept(fs::path(root) / "clips" / "a.mp4");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "keep me");
  EXPECT_EQ(path_rows(), before);
  const fs::path staging = *base::workspace_hidden_dir(fs::path(root)) / "deleted";
  EXPECT_TRUE(!fs::exists(staging) || fs::is_empty(staging));
}

TEST_F(TreeCommandsTest, DeletingAGoneCachedVideoRemovesOnlyItsRecords) {
  {
    base::Connection db = workspace_db();
    run_script(db, "INSERT INTO video_cache (relative_path, source_url) VALUES "
                   "('Youtube/gone.mp4', 'https://www.youtube.com/watch?v=2')");
  }
  auto deleted = delete_workspace_tree_entry(context, id, "Youtube/gone.mp4");
  ASSERT_TRUE(deleted) << deleted.error().message;
  EXPECT_EQ(find_node(deleted->snapshot.nodes, "Youtube/gone.mp4"), nullptr);
  EXPECT_TRUE(path_rows().empty());
  EXPECT_TRUE(fs::is_directory(fs::path(root) / "Youtube"));
}

}  // namespace
}  // namespace veltra::core
