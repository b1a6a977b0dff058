// A new user's first minutes with a workspace, from outside: `Veltra --invoke` under a fresh HOME,
// one process per step, so each step reads what the previous one stored. Create a workspace in a
// temporary folder, import two picked videos, list the tree, rename the folder they landed in, and
// see the workspace database follow the rename.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::desktop {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;

class WorkspaceJourneyEntry : public ::testing::Test {
 protected:
  // The `data` of one successful `--invoke` call; `picked` are the paths the user chose in the dialog.
  json data(const std::string& command, const json& arguments, const std::vector<fs::path>& picked = {}) {
    std::vector<std::string> call = {"--invoke", command, arguments.dump()};
    for (const fs::path& path : picked) {
      call.push_back("--select");
      call.push_back(path.string());
    }
    base::RunOptions options;
    options.environment_set["HOME"] = home_.string();
    options.environment_unset = {"XDG_DATA_HOME", "SENTRY_DSN"};
    auto run = base::run_process({VELTRA_DESKTOP_PATH, call}, options);
    EXPECT_TRUE(run) << (run ? "" : run.error().message);
    if (!run) return json();
    const json envelope = json::parse(run->stdout_text, nullptr, false);
    EXPECT_EQ(envelope.value("status", ""), "ok") << command << ": " << run->stdout_text << run->stderr_text;
    return envelope.value("data", json());
  }

  // The relative paths of the tree's nodes at every depth, in listed order.
  static std::vector<std::string> tree_paths(const json& nodes) {
    std::vector<std::string> paths;
    for (const json& node : nodes) {
      paths.push_back(node["relativePath"]);
      for (std::string& child : tree_paths(node["children"])) paths.push_back(std::move(child));
    }
    return paths;
  }

  // `file_path` of every media row of the workspace database, by id.
  std::vector<std::string> media_paths() {
    base::Connection db = base::testing::open_or_die(*base::workspace_file_db_path(fs::canonical(folder_)), {});
    return base::testing::query_strings(db, "SELECT file_path FROM media_files ORDER BY id");
  }

  base::TempDirectory temp_;
  fs::path home_ = temp_ / "home";
  fs::path folder_ = temp_ / "Course";
  fs::path downloads_ = temp_ / "Downloads";
};

TEST_F(WorkspaceJourneyEntry, CreateImportListRenameAndTheDatabaseFollows) {
  fs::create_directories(home_);
  fs::create_directories(folder_);
  base::testing::write_file_text(downloads_ / "week1.mp4", "first lecture");
  base::testing::write_file_text(downloads_ / "week2.mp4", "second lecture");

  const json created = data("create_workspace", {{"name", "Course"}, {"parentPath", folder_.string()}});
  const int id = created["workspace"]["id"];

  const json imported =
      data("import_workspace_files",
           {{"workspaceId", id}, {"paths", {(downloads_ / "week1.mp4").string(), (downloads_ / "week2.mp4").string()}}},
           {downloads_ / "week1.mp4", downloads_ / "week2.mp4"});
  ASSERT_EQ(imported.size(), 2u) << imported.dump();
  EXPECT_EQ(imported[0]["relativePath"], "导入/week1.mp4");
  EXPECT_EQ(imported[1]["relativePath"], "导入/week2.mp4");
  EXPECT_EQ(base::testing::read_file_text(folder_ / "导入" / "week2.mp4"), "second lecture");
  EXPECT_TRUE(fs::exists(downloads_ / "week1.mp4")) << "an import copies; the picked file stays";

  const json tree = data("list_workspace_tree", {{"workspaceId", id}});
  const std::vector<std::string> listed = tree_paths(tree["nodes"]);
  for (const char* expected : {"导入", "导入/week1.mp4", "导入/week2.mp4"}) {
    EXPECT_NE(std::find(listed.begin(), listed.end(), expected), listed.end()) << expected << " in " << tree.dump();
  }

  // Indexing is what records imported media in the workspace database; it is not part of this build,
  // so the two rows it would write go in through the records library.
  {
    auto db = models::open_media_files_database(*base::workspace_file_db_path(fs::canonical(folder_)));
    ASSERT_TRUE(db) << db.error().message;
    auto workspace_row = db->execute("INSERT OR IGNORE INTO project_spaces (id, name, local_path) VALUES (?, ?, ?)", id,
                                     "Course", folder_.string());
    ASSERT_TRUE(workspace_row) << workspace_row.error().message;
    for (const char* name : {"week1.mp4", "week2.mp4"}) {
      models::MediaFileUpsert file;
      file.project_space_id = id;
      file.file_path = std::string("导入/") + name;
      file.file_name = name;
      file.media_type = "video";
      file.import_source = "workspace_batch_index";
      file.timestamp = 1'700'000'000;
      auto row = models::upsert_media_file(*db, file);
      ASSERT_TRUE(row) << row.error().message;
    }
  }

  const json renamed =
      data("rename_workspace_tree_entry", {{"workspaceId", id}, {"relativePath", "导入"}, {"nextName", "Lectures"}});
  const std::vector<std::string> after = tree_paths(renamed["nodes"]);
  EXPECT_NE(std::find(after.begin(), after.end(), "Lectures/week1.mp4"), after.end()) << renamed.dump();
  EXPECT_FALSE(fs::exists(folder_ / "导入"));
  EXPECT_EQ(base::testing::read_file_text(folder_ / "Lectures" / "week1.mp4"), "first lecture");
  EXPECT_EQ(media_paths(), (std::vector<std::string>{"Lectures/week1.mp4", "Lectures/week2.mp4"}));
}

}  // namespace
}  // namespace veltra::desktop
