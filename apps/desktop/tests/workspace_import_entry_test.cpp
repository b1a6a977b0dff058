// `import_workspace_files` driven from outside, as a new user would: a registered workspace, two picked
// files, and the program run with `--invoke` under a temporary home and data directory.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::desktop {
namespace {

namespace fs = std::filesystem;
using base::testing::read_file_text;
using base::testing::write_file_text;

class WorkspaceImportEntryTest : public ::testing::Test {
 protected:
  WorkspaceImportEntryTest() {
    fs::create_directories(home);
    fs::create_directories(workspace);
    auto registered = models::register_workspace_folder(data / std::string(base::kAppIdentifier) / "db.sqlite",
                                                        workspace.string());
    EXPECT_TRUE(registered) << registered.error().message;
    if (registered) workspace_id = registered->id;
    write_file_text(picked / "a.mp4", "first video");
    write_file_text(picked / "b.mp4", "second video");
  }

  // The envelope of one `Veltra --invoke` run.
  nlohmann::json invoke(const std::vector<std::string>& paths, const std::vector<std::string>& selected) {
    std::vector<std::string> arguments = {"--invoke", "import_workspace_files",
                                          nlohmann::json{{"workspaceId", workspace_id}, {"paths", paths}}.dump()};
    for (const std::string& path : selected) {
      arguments.push_back("--select");
      arguments.push_back(path);
    }
    base::RunOptions options;
    options.environment_set["HOME"] = home.string();
    options.environment_set["XDG_DATA_HOME"] = data.string();
    options.environment_unset.push_back("SENTRY_DSN");
    auto run = base::run_process({VELTRA_DESKTOP_PATH, arguments}, options);
    EXPECT_TRUE(run) << (run ? "" : run.error().message);
    if (!run) return nullptr;
    return nlohmann::json::parse(run->stdout_text, nullptr, false);
  }

  base::TempDirectory dir;
  fs::path home = dir / "home";
  fs::path data = dir / "data";
  fs::path workspace = dir / "workspace";
  fs::path picked = dir / "picked";
  fs::path imported = workspace / "导入";
  std::int64_t workspace_id = 0;
};

TEST_F(WorkspaceImportEntryTest, PickedFilesAreCopiedIntoTheImportFolder) {
  const std::vector<std::string> paths = {(picked / "a.mp4").string(), (picked / "b.mp4").string()};
  const nlohmann::json answer = invoke(paths, {picked.string()});
  const nlohmann::json expected = {
      {"status", "ok"},
      {"data",
       {{{"source", (picked / "a.mp4").string()}, {"relativePath", "导入/a.mp4"}, {"copied", true}},
        {{"source", (picked / "b.mp4").string()}, {"relativePath", "导入/b.mp4"}, {"copied", true}}}}};
  EXPECT_EQ(answer, expected);
  EXPECT_EQ(read_file_text(imported / "a.mp4"), "first video");
  EXPECT_EQ(read_file_text(imported / "b.mp4"), "second video");

  // The same import again: refused as a whole, the first copies untouched.
  write_file_text(picked / "a.mp4", "changed");
  const nlohmann::json again = invoke(paths, {picked.string()});
  EXPECT_EQ(again, (nlohmann::json{{"status", "error"},
                                   {"error", "Import destination already exists: " + (imported / "a.mp4").string()}}));
  EXPECT_EQ(read_file_text(imported / "a.mp4"), "first video");
}

TEST_F(WorkspaceImportEntryTest, PathsTheUserDidNotPickAreRefusedBeforeAnyCopy) {
  write_file_text(dir / "other" / "c.mp4", "not picked");
  // A path that starts with the workspace folder but climbs out of it counts as outside.
  const std::string climbing = (workspace / ".." / "other" / "c.mp4").string();
  struct Case {
    std::vector<std::string> paths;
    std::vector<std::string> selected;
    std::string refused;
  };
  const std::vector<Case> cases = {
      {{(picked / "a.mp4").string()}, {}, (picked / "a.mp4").string()},
      {{(picked / "a.mp4").string(), climbing}, {picked.string()}, climbing},
      {{(picked / "a.mp4").string(), (dir / "other" / "c.mp4").string()}, {(picked / "a.mp4").string()},
       (dir / "other" / "c.mp4").string()},
  };
  for (const Case& c : cases) {
    const nlohmann::json answer = invoke(c.paths, c.selected);
    EXPECT_EQ(answer, (nlohmann::json{{"status", "error"},
                                     {"error", "Import path " + c.refused + " was not selected by the user"}}))
        << c.refused;
    EXPECT_FALSE(fs::exists(imported / "a.mp4")) << c.refused;
  }

  // A file that already lies in the workspace needs no pick and stays where it is.
  write_file_text(workspace / "clips" / "d.mp4", "inside");
  const nlohmann::json inside = invoke({(workspace / "clips" / "d.mp4").string()}, {});
  EXPECT_EQ(inside, (nlohmann::json{{"status", "ok"},
                                    {"data",
                                     {{{"source", (workspace / "clips" / "d.mp4").string()},
                                       {"relativePath", "clips/d.mp4"},
                                       {"copied", false}}}}}));
}

}  // namespace
}  // namespace veltra::desktop
