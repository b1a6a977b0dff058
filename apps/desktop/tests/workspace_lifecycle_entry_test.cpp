// The workspace lifecycle as a new user meets it from outside: `Veltra --invoke` runs with a fresh
// HOME, one call per process, so every step reads back what the previous process stored.
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "veltra/base/process/child_process.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::desktop {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class WorkspaceLifecycleEntry : public ::testing::Test {
 protected:
  // The envelope of one `--invoke` call with `arguments`; the exit status must match its outcome.
  json invoke(const std::string& command, const json& arguments = json::object()) {
    base::RunOptions options;
    options.environment_set["HOME"] = home_.string();
    options.environment_unset = {"XDG_DATA_HOME", "SENTRY_DSN"};
    auto run = base::run_process({VELTRA_DESKTOP_PATH, {"--invoke", command, arguments.dump()}}, options);
    EXPECT_TRUE(run) << (run ? "" : run.error().message);
    if (!run) return json();
    const json envelope = json::parse(run->stdout_text, nullptr, false);
    EXPECT_FALSE(envelope.is_discarded()) << run->stdout_text << run->stderr_text;
    EXPECT_EQ(run->status.exit_code, envelope.value("status", "") == "ok" ? 0 : 1) << run->stdout_text;
    return envelope;
  }
  json data(const std::string& command, const json& arguments = json::object()) {
    const json envelope = invoke(command, arguments);
    EXPECT_EQ(envelope.value("status", ""), "ok") << command << ": " << envelope.dump();
    return envelope.value("data", json());
  }

  base::TempDirectory temp_;
  fs::path home_ = temp_ / "home";
  fs::path folder_ = temp_ / "My Videos";
};

TEST_F(WorkspaceLifecycleEntry, CreateListRenameArchive) {
  fs::create_directories(home_);
  fs::create_directories(folder_);
  EXPECT_EQ(data("list_workspaces"), json::array());

  const json created = data("create_workspace", {{"name", "Lectures"}, {"parentPath", folder_.string()}});
  EXPECT_EQ(created["openedExisting"], false);
  const json workspace = created["workspace"];
  EXPECT_EQ(workspace["name"], "Lectures");
  EXPECT_EQ(workspace["localPath"], folder_.string());
  for (const char* sub : {".veltra", "Youtube", "默认", "B 站收藏夹"}) {
    EXPECT_TRUE(fs::is_directory(folder_ / fs::path(reinterpret_cast<const char8_t*>(sub)))) << sub;
  }
  // The application database lives in the user's local data directory.
  EXPECT_TRUE(fs::exists(home_ / ".local/share/app.miravo.desktop/db.sqlite"));
  const int id = workspace["id"];

  EXPECT_EQ(data("list_workspaces"), json::array({workspace}));

  const json bad = invoke("rename_workspace", {{"workspaceId", id}, {"nextName", "a/b"}});
  EXPECT_EQ(bad, json({{"status", "error"}, {"error", "Workspace name cannot contain path separators"}}));
  const json renamed = data("rename_workspace", {{"workspaceId", id}, {"nextName", "Lectures 2024"}});
  EXPECT_EQ(renamed["name"], "Lectures 2024");
  EXPECT_EQ(data("list_workspaces")[0]["name"], "Lectures 2024");

  EXPECT_EQ(data("delete_workspace", {{"workspaceId", id}}), json());
  EXPECT_EQ(data("list_workspaces"), json::array());
  EXPECT_EQ(invoke("delete_workspace", {{"workspaceId", id}}),
            json({{"status", "error"}, {"error", "Workspace " + std::to_string(id) + " was not found"}}));
  EXPECT_TRUE(fs::is_directory(folder_ / ".veltra")) << "archiving keeps the folder as it was";

  // The archived workspace is still known, so opening its folder brings it back as it was.
  const json reopened = data("open_workspace", {{"localPath", folder_.string()}});
  EXPECT_EQ(reopened["id"], id);
  EXPECT_EQ(reopened["name"], "Lectures 2024");
  EXPECT_EQ(data("list_workspaces").size(), 1u);

  // A folder nobody picked cannot be opened by naming it.
  const fs::path stranger = temp_ / "stranger";
  fs::create_directories(stranger);
  const json refused = invoke("open_workspace", {{"localPath", stranger.string()}});
  EXPECT_EQ(refused.value("status", ""), "error");
  EXPECT_TRUE(fs::is_empty(stranger));

  // Selection from the command line: the databases are prepared and the hand-over is logged only.
  EXPECT_EQ(data("activate_workspace", {{"workspaceId", id}})["id"], id);
  EXPECT_EQ(data("complete_workspace_selection", {{"workspaceId", id}}), json());
  EXPECT_TRUE(fs::is_regular_file(folder_ / ".veltra/vec.sqlite"));
}

}  // namespace
}  // namespace veltra::desktop
