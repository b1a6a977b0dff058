// The workspace tree commands driven from outside, as a new user's front end would: `Veltra --invoke`
// with a private HOME, on a workspace folder registered in that user's application database.
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "commands/directory_watcher_state.hpp"
#include "commands/workspace_tree_commands.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::desktop {
namespace {

namespace fs = std::filesystem;
using base::testing::open_or_die;
using base::testing::query_strings;
using base::testing::run_script;

class WorkspaceTreeInvokeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(home / "videos" / "Lectures");
    app_database = home / ".local" / "share" / "app.miravo.desktop" / "db.sqlite";
    fs::create_directories(app_database.parent_path());
    auto workspace = models::register_workspace_folder(app_database, (home / "videos" / "Lectures").string());
    ASSERT_TRUE(workspace) << workspace.error().message;
    id = workspace->id;
    root = workspace->local_path;
  }

  // The envelope of one call.
  nlohmann::json invoke(const std::string& command, const nlohmann::json& arguments) {
    base::RunOptions options;
    options.environment_set["HOME"] = home.path().string();
    options.environment_unset.push_back("XDG_DATA_HOME");
    options.environment_unset.push_back("SENTRY_DSN");
    auto output = base::run_process({VELTRA_DESKTOP_PATH, {"--invoke", command, arguments.dump()}}, options);
    EXPECT_TRUE(output) << (output ? "" : output.error().message);
    if (!output) return {};
    auto envelope = nlohmann::json::parse(output->stdout_text, nullptr, false);
    EXPECT_FALSE(envelope.is_discarded()) << output->stdout_text << output->stderr_text;
    return envelope;
  }

  static std::vector<std::string> top_ids(const nlohmann::json& snapshot) {
    std::vector<std::string> ids;
    for (const auto& node : snapshot["nodes"]) ids.push_back(node["id"].get<std::string>());
    return ids;
  }

  std::vector<std::string> media_paths() {
    base::Connection db = open_or_die(*base::workspace_file_db_path(fs::path(root)), {});
    return query_strings(db,
                         "SELECT file_path FROM media_files UNION ALL SELECT relative_path FROM video_cache "
                         "UNION ALL SELECT json_extract(metadata_json, '$.relativePath') FROM source_videos");
  }

  base::TempDirectory home;
  fs::path app_database;
  std::int64_t id = 0;
  std::string root;
};

TEST_F(WorkspaceTreeInvokeTest, ListCreateRenameMoveSearchDelete) {
  nlohmann::json listed = invoke("list_workspace_tree", {{"workspaceId", id}});
  ASSERT_EQ(listed["status"], "ok") << listed.dump();
  EXPECT_EQ(listed["data"]["rootName"], "Lectures");
  EXPECT_EQ(listed["data"]["rootPath"], fs::canonical(root).string());
  // The default folders of a registered workspace are empty, so they show; the data folder never does.
  EXPECT_EQ(top_ids(listed["data"]), (std::vector<std::string>{"B 站收藏夹", "Youtube", "默认"}));

  nlohmann::json created =
      invoke("create_workspace_directory", {{"workspaceId", id}, {"parentRelativePath", ""}, {"name", " Week 1 "}});
  ASSERT_EQ(created["status"], "ok") << created.dump();
  EXPECT_TRUE(fs::is_directory(fs::path(root) / "Week 1"));
  EXPECT_EQ(top_ids(created["data"]), (std::vector<std::string>{"B 站收藏夹", "Week 1", "Youtube", "默认"}));

  // A lecture recorded in the new folder, known to the workspace database.
  std::ofstream(fs::path(root) / "Week 1" / "intro.mp4") << "video";
  {
    base::Connection db = open_or_die(*base::workspace_file_db_path(fs::path(root)), {});
    run_script(db, "INSERT OR IGNORE INTO project_spaces (id, name, local_path) VALUES (" + std::to_string(id) +
                       ", 'Lectures', '" + root + "');"
                       "INSERT INTO media_files (project_space_id, file_path, file_name, media_type) VALUES (" +
                       std::to_string(id) + ", 'Week 1/intro.mp4', 'intro.mp4', 'video');"
                       "INSERT INTO source_videos (project_space_id, platform, canonical_url, metadata_json) VALUES (" +
                       std::to_string(id) +
                       ", 'youtube', 'https://www.youtube.com/watch?v=x', '{\"relativePath\":\"Week 1/intro.mp4\"}');");
  }

  nlohmann::json renamed = invoke("rename_workspace_tree_entry",
                                  {{"workspaceId", id}, {"relativePath", "Week 1"}, {"nextName", "Week One"}});
  ASSERT_EQ(renamed["status"], "ok") << renamed.dump();
  EXPECT_FALSE(fs::exists(fs::path(root) / "Week 1"));
  EXPECT_TRUE(fs::exists(fs::path(root) / "Week One" / "intro.mp4"));
  EXPECT_EQ(top_ids(renamed["data"]), (std::vector<std::string>{"B 站收藏夹", "Week One", "Youtube", "默认"}));
  EXPECT_EQ(media_paths(),
            (std::vector<std::string>{"Week One/intro.mp4", "Week One/intro.mp4", "Week One/intro.mp4"}));

  nlohmann::json moved = invoke("move_workspace_tree_entry", {{"workspaceId", id},
                                                              {"sourceRelativePath", "Week One/intro.mp4"},
                                                              {"targetDirectoryRelativePath", "Youtube"},
                                                              {"targetName", nullptr}});
  ASSERT_EQ(moved["status"], "ok") << moved.dump();
  EXPECT_TRUE(fs::exists(fs::path(root) / "Youtube" / "intro.mp4"));
  EXPECT_EQ(media_paths(),
            (std::vector<std::string>{"Youtube/intro.mp4", "Youtube/intro.mp4", "Youtube/intro.mp4"}));

  nlohmann::json found = invoke("search_workspace_tree", {{"workspaceId", id}, {"query", "INTRO"}});
  ASSERT_EQ(found["status"], "ok") << found.dump();
  EXPECT_EQ(found["data"]["matchedIds"], nlohmann::json::array({"Youtube/intro.mp4"}));
  EXPECT_EQ(found["data"]["expandedIds"], nlohmann::json::array({"Youtube"}));
  EXPECT_EQ(found["data"]["matchCount"], 1);

  nlohmann::json refused = invoke("move_workspace_tree_entry", {{"workspaceId", id},
                                                                {"sourceRelativePath", "Youtube/intro.mp4"},
                                                                {"targetDirectoryRelativePath", "Missing"}});
  ASSERT_EQ(refused["status"], "error") << refused.dump();
  EXPECT_EQ(refused["error"], base::translate("space.io"));
  EXPECT_TRUE(fs::exists(fs::path(root) / "Youtube" / "intro.mp4"));

  nlohmann::json deleted =
      invoke("delete_workspace_tree_entry", {{"workspaceId", id}, {"relativePath", "Youtube/intro.mp4"}});
  ASSERT_EQ(deleted["status"], "ok") << deleted.dump();
  EXPECT_FALSE(fs::exists(fs::path(root) / "Youtube" / "intro.mp4"));
  EXPECT_TRUE(media_paths().empty());

  nlohmann::json unknown = invoke("list_workspace_tree", {{"workspaceId", id + 100}});
  ASSERT_EQ(unknown["status"], "error");
  EXPECT_TRUE(unknown["error"].get<std::string>().starts_with("Failed to load workspace")) << unknown.dump();
}

TEST(WorkspaceTreeEvents, ChangesAreSentAsWorkspaceTreeChangedEvents) {
  base::TempDirectory dir;
  fs::create_directories(dir / "app");
  fs::create_directories(dir / "ws");
  base::ScopedAppStorageDir storage(dir / "app");
  auto workspace = models::register_workspace_folder(base::app_database_path(), (dir / "ws").string());
  ASSERT_TRUE(workspace) << workspace.error().message;
  const auto id = static_cast<std::int32_t>(workspace->id);

  std::vector<std::pair<std::string, nlohmann::json>> events;
  bindings::AppContext context;
  context.emit_event = [&events](std::string_view name, nlohmann::json payload) {
    events.emplace_back(std::string(name), std::move(payload));
  };
  ASSERT_TRUE(commands::create_workspace_directory(context, id, "", "Draft"));
  auto renamed = commands::rename_workspace_tree_entry(context, id, "Draft", "Final");
  ASSERT_TRUE(renamed) << renamed.error().message;
  auto refused = commands::rename_workspace_tree_entry(context, id, "Missing", "Other");
  ASSERT_FALSE(refused);

  ASSERT_EQ(events.size(), 3u);
  for (const auto& [name, payload] : events) {
    EXPECT_EQ(name, "workspace-tree-changed");
    EXPECT_EQ(payload["workspaceId"], id);
    EXPECT_GT(payload["generatedAt"].get<double>(), 0.0);
  }
  EXPECT_EQ(events[0].second["changeType"], "upsert");
  EXPECT_EQ(events[0].second["relativePath"], "Draft");
  EXPECT_EQ(events[0].second["node"]["isDirectory"], true);
  EXPECT_EQ(events[1].second["changeType"], "remove");
  EXPECT_EQ(events[1].second["relativePath"], "Draft");
  EXPECT_TRUE(events[1].second["node"].is_null());
  EXPECT_EQ(events[2].second["changeType"], "upsert");
  EXPECT_EQ(events[2].second["node"]["relativePath"], "Final");
}

TEST(WorkspaceTreeEvents, ListingStartsTheWorkspacesWatcher) {
  base::TempDirectory dir;
  fs::create_directories(dir / "app");
  fs::create_directories(dir / "ws");
  base::ScopedAppStorageDir storage(dir / "app");
  auto workspace = models::register_workspace_folder(base::app_database_path(), (dir / "ws").string());
  ASSERT_TRUE(workspace) << workspace.error().message;
  const auto id = static_cast<std::int32_t>(workspace->id);
  bindings::AppContext context;
  auto watchers = commands::make_directory_watcher_state({});
  context.states->manage(watchers);
  ASSERT_FALSE(watchers->is_watching(id));
  auto listed = commands::list_workspace_tree(context, id);
  ASSERT_TRUE(listed) << listed.error().message;
  EXPECT_TRUE(watchers->is_watching(id));
}

}  // namespace
}  // namespace veltra::desktop
