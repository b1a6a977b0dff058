// The workspace lifecycle on real folders and a real application database: registering new and
// existing workspace folders, the guard on opening folders the user did not pick, activation order,
// renaming, archiving with its watcher hook, preparing a chosen workspace, and what the file manager
// is asked to show.
#include "veltra/core/workspace_lifecycle/workspace_lifecycle.hpp"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/fake_process_runner.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr std::string_view no_rows = "no rows returned by a query that expected to return at least one row";

template <class T>
std::string error_of(const base::Result<T>& result) {
  return result ? std::string("<success>") : result.error().message;
}

fs::path sub(const fs::path& folder, std::string_view name) {
  return folder / fs::path(std::u8string(name.begin(), name.end()));
}

std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::int32_t> listed_ids(const fs::path& database) {
  std::vector<std::int32_t> ids;
  auto listed = models::query_workspaces(database);
  EXPECT_TRUE(listed) << error_of(listed);
  if (listed) {
    for (const auto& record : *listed) ids.push_back(record.id);
  }
  return ids;
}

class WorkspaceLifecycle : public ::testing::Test {
 protected:
  fs::path make_folder(std::string_view name) {
    const fs::path folder = sub(temp_.path(), name);
    fs::create_directories(folder);
    return folder;
  }

  models::WorkspaceRecord create_or_die(const fs::path& folder, std::string_view name) {
    auto created = create_workspace(database_, name, folder.string());
    EXPECT_TRUE(created) << error_of(created);
    return created ? created->workspace : models::WorkspaceRecord{};
  }

  base::TempDirectory temp_;
  fs::path database_ = temp_ / "app/db.sqlite";
  base::TestClock clock_;
  base::ScopedClock scoped_clock_{clock_};
};

TEST_F(WorkspaceLifecycle, CreateRegistersNewFoldersAndOpensExistingOnes) {
  const fs::path fresh = make_folder("fresh");
  const fs::path veltra = make_folder("has-veltra");
  fs::create_directory(veltra / ".veltra");
  const fs::path legacy = make_folder("has-miravo");
  fs::create_directory(legacy / ".miravo");
  struct Case {
    fs::path folder;
    std::string name;
    std::string expected_name;
    bool opened_existing;
  };
  const std::vector<Case> cases = {
      {fresh, "  Interviews ", "Interviews", false},
      // A folder that already is a workspace keeps the name it has; `name` is not even validated.
      {veltra, "", "has-veltra", true},
      {legacy, "a/b", "has-miravo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder.string());
    auto created = create_workspace(database_, c.name, c.folder.string());
    ASSERT_TRUE(created) << error_of(created);
    EXPECT_EQ(created->workspace.name, c.expected_name);
    EXPECT_EQ(created->workspace.local_path, c.folder.string());
    EXPECT_EQ(created->opened_existing, c.opened_existing);
    for (std::string_view folder : {"默认", "Youtube", "B 站收藏夹"}) EXPECT_TRUE(fs::is_directory(sub(c.folder, folder)));
  }
  // The legacy hidden directory stays the only one.
  EXPECT_FALSE(fs::exists(legacy / ".veltra"));
  EXPECT_TRUE(fs::is_directory(fresh / ".veltra"));

  // Again under another name: the hidden directory now exists, so the same row comes back unrenamed.
  auto again = create_workspace(database_, "Other", fresh.string());
  ASSERT_TRUE(again) << error_of(again);
  EXPECT_TRUE(again->opened_existing);
  EXPECT_EQ(again->workspace.name, "Interviews");
  EXPECT_EQ(listed_ids(database_).size(), 3u);
}

TEST_F(WorkspaceLifecycle, CreateRefusesBadInputAndLeavesTheFolderUntouched) {
  const fs::path folder = make_folder("untouched");
  const fs::path file = temp_ / "file.txt";
  { std::ofstream(file) << "x"; }
  struct Case {
    std::string name;
    std::string path;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"", folder.string(), "Workspace name cannot be empty"},
      {" \t", folder.string(), "Workspace name cannot be empty"},
      {"a/b", folder.string(), "Workspace name cannot contain path separators"},
      {"Name", "", "Workspace path cannot be empty"},
      {"Name", "relative/dir", "Workspace path must be an absolute path"},
      {"Name", file.string(), "Workspace path must point to a directory"},
  };
  for (const Case& c : cases) {
    auto created = create_workspace(database_, c.name, c.path);
    EXPECT_EQ(error_of(created), c.expected) << c.name << " @ " << c.path;
  }
  EXPECT_TRUE(entries_of(folder).empty()) << "not even the hidden directory";
  EXPECT_TRUE(listed_ids(database_).empty());
}

TEST_F(WorkspaceLifecycle, OpenRegistersOnlyPickedOrKnownFolders) {
  const fs::path picked = make_folder("picked");
  const fs::path named = make_folder("named by the page");
  std::vector<fs::path> asked;
  const PickedFolderCheck picker = [&](const fs::path& folder) {
    asked.push_back(folder);
    return folder == picked;
  };

  // A folder the user never picked and no workspace knows: refused, nothing made, nothing stored.
  auto refused = open_workspace(database_, named.string(), picker);
  EXPECT_EQ(error_of(refused), "Path is outside the allowed project scope: " + named.string());
  EXPECT_TRUE(entries_of(named).empty());
  EXPECT_TRUE(listed_ids(database_).empty());
  EXPECT_EQ(error_of(open_workspace(database_, named.string(), nullptr)), error_of(refused));

  // The picked folder, named with a trailing slash: the check sees the canonical folder.
  auto opened = open_workspace(database_, picked.string() + "/", picker);
  ASSERT_TRUE(opened) << error_of(opened);
  EXPECT_EQ(opened->name, "picked");
  EXPECT_EQ(opened->local_path, picked.string());
  EXPECT_EQ(asked.back(), picked);

  // Renamed, archived, then opened again without the picker: a registered folder may be reopened, and
  // it comes back with its id, its name and its creation time.
  clock_.advance(5ms);
  {
    auto connection = models::open_workspace_database(database_);
    ASSERT_TRUE(connection);
    ASSERT_TRUE(models::rename_workspace_record(*connection, opened->id, "Renamed"));
  }
  ASSERT_TRUE(archive_workspace(database_, opened->id, {}));
  clock_.advance(5ms);
  auto reopened = open_workspace(database_, picked.string(), nullptr);
  ASSERT_TRUE(reopened) << error_of(reopened);
  EXPECT_EQ(reopened->id, opened->id);
  EXPECT_EQ(reopened->name, "Renamed");
  EXPECT_EQ(reopened->created_at, opened->created_at);
  EXPECT_GT(reopened->updated_at, opened->updated_at);
}

TEST_F(WorkspaceLifecycle, OpenThatFailsToRegisterRemovesOnlyTheFoldersItMade) {
  const fs::path folder = make_folder("half");
  fs::create_directory(folder / "Youtube");
  // The application database cannot be made: its directory is a file.
  { std::ofstream(temp_ / "blocked") << "x"; }
  const fs::path blocked_database = temp_ / "blocked/db.sqlite";
  auto opened = open_workspace(blocked_database, folder.string(), [](const fs::path&) { return true; });
  ASSERT_FALSE(opened);
  EXPECT_EQ(entries_of(folder), std::vector<std::string>{"Youtube"});
}

TEST_F(WorkspaceLifecycle, ActivationPutsAWorkspaceFirstAndNeverStandsStill) {
  const auto first = create_or_die(make_folder("one"), "One");
  clock_.advance(10ms);
  const auto second = create_or_die(make_folder("two"), "Two");
  EXPECT_EQ(listed_ids(database_), (std::vector<std::int32_t>{second.id, first.id}));

  clock_.advance(1ms);
  auto activated = activate_workspace(database_, first.id);
  ASSERT_TRUE(activated) << error_of(activated);
  EXPECT_EQ(listed_ids(database_), (std::vector<std::int32_t>{first.id, second.id}));
  // Again within the same millisecond, and once more with the clock set back: still forward by one.
  auto again = activate_workspace(database_, first.id);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->updated_at, activated->updated_at + 1);
  clock_.set_wall_time(base::TestClock::kDefaultWallStart - 24h);
  auto back = activate_workspace(database_, first.id);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->updated_at, again->updated_at + 1);

  ASSERT_TRUE(archive_workspace(database_, second.id, {}));
  for (std::int32_t id : {second.id, 999}) {
    EXPECT_EQ(error_of(activate_workspace(database_, id)), fmt::format("Failed to load workspace {}: {}", id, no_rows));
  }
}

TEST_F(WorkspaceLifecycle, RenameChangesOnlyTheListedRow) {
  const fs::path folder = make_folder("clips");
  const auto record = create_or_die(folder, "Clips");
  auto renamed = rename_workspace(database_, record.id, "  Best clips ");
  ASSERT_TRUE(renamed) << error_of(renamed);
  EXPECT_EQ(renamed->name, "Best clips");
  EXPECT_EQ(renamed->local_path, folder.string());
  EXPECT_TRUE(fs::is_directory(folder)) << "the folder keeps its name";

  EXPECT_EQ(error_of(rename_workspace(database_, record.id, "a/b")), "Workspace name cannot contain path separators");
  EXPECT_EQ(error_of(rename_workspace(database_, record.id, "")), "Workspace name cannot be empty");
  EXPECT_EQ(error_of(rename_workspace(database_, 77, "x")), "Workspace 77 was not found");
  ASSERT_TRUE(archive_workspace(database_, record.id, {}));
  EXPECT_EQ(error_of(rename_workspace(database_, record.id, "x")), fmt::format("Workspace {} was not found", record.id));
}

TEST_F(WorkspaceLifecycle, ArchiveHidesTheRowKeepsTheFilesAndStopsTheWatcher) {
  const fs::path folder = make_folder("archive me");
  const auto record = create_or_die(folder, "Archive me");
  ASSERT_TRUE(prepare_selected_workspace(database_, record.id));
  std::vector<std::int32_t> stopped;
  const WorkspaceWatcherHooks hooks{.start = {}, .stop = [&](std::int32_t id) { stopped.push_back(id); }};

  ASSERT_TRUE(archive_workspace(database_, record.id, hooks));
  EXPECT_EQ(stopped, std::vector<std::int32_t>{record.id});
  EXPECT_TRUE(listed_ids(database_).empty());
  EXPECT_TRUE(fs::exists(folder / ".veltra/db.sqlite"));
  EXPECT_TRUE(fs::exists(folder / ".veltra/vec.sqlite"));

  // Twice, or an id that never was: not found, and no watcher is touched.
  EXPECT_EQ(error_of(archive_workspace(database_, record.id, hooks)), fmt::format("Workspace {} was not found", record.id));
  EXPECT_EQ(error_of(archive_workspace(database_, 4242, hooks)), "Workspace 4242 was not found");
  EXPECT_EQ(stopped.size(), 1u);

  // Registering the folder again brings the same workspace back.
  auto back = create_workspace(database_, "Ignored", folder.string());
  ASSERT_TRUE(back) << error_of(back);
  EXPECT_EQ(back->workspace.id, record.id);
  EXPECT_EQ(back->workspace.name, "Archive me");
}

TEST_F(WorkspaceLifecycle, PreparingASelectedWorkspaceMakesItsFolderAndDatabases) {
  const fs::path folder = make_folder("selected");
  const auto record = create_or_die(folder, "Selected");
  fs::remove(folder / "Youtube");
  clock_.advance(1s);
  auto prepared = prepare_selected_workspace(database_, record.id);
  ASSERT_TRUE(prepared) << error_of(prepared);
  EXPECT_EQ(*prepared, record) << "the row is read, not changed";
  EXPECT_TRUE(fs::is_directory(folder / "Youtube"));
  EXPECT_TRUE(fs::is_regular_file(folder / ".veltra/db.sqlite"));
  EXPECT_TRUE(fs::is_regular_file(folder / ".veltra/vec.sqlite"));

  ASSERT_TRUE(archive_workspace(database_, record.id, {}));
  EXPECT_EQ(error_of(prepare_selected_workspace(database_, record.id)),
            fmt::format("Failed to load workspace {}: {}", record.id, no_rows));

}

TEST_F(WorkspaceLifecycle, FileManagerTargetsStayInsideTheWorkspace) {
  const fs::path root = make_folder("root");
  const fs::path outside = make_folder("outside");
  fs::create_directories(root / "videos/2024");
  { std::ofstream(root / "videos/talk.mp4") << "x"; }
  { std::ofstream(outside / "secret.txt") << "x"; }
  fs::create_symlink(outside / "secret.txt", root / "secret-link");
  fs::create_directory_symlink(outside, root / "outside-link");
  using Action = FileManagerTarget::Action;
  struct Case {
    std::optional<std::string> relative;
    std::string expected;  // "open <path>", "reveal <path>" or the error text
  };
  const std::string r = root.string();
  const std::vector<Case> cases = {
      {std::nullopt, "open " + r},
      {"videos", "open " + r + "/videos"},
      {" /videos/2024/ ", "open " + r + "/videos/2024"},
      {"videos/talk.mp4", "reveal " + r + "/videos/talk.mp4"},
      // A link is revealed where it lies, never followed out of the workspace.
      {"secret-link", "reveal " + r + "/secret-link"},
      {"outside-link", "reveal " + r + "/outside-link"},
      {"outside-link/secret.txt", "Workspace path escapes the workspace root: " + outside.string() + "/secret.txt"},
      {"", "Workspace relative path cannot be empty"},
      {"../outside", "Workspace relative path contains invalid segments"},
      {"videos/../../outside", "Workspace relative path contains invalid segments"},
      // Slashes at the ends are trimmed: "/etc" names the entry "etc" of the workspace.
      {"/etc", "Failed to inspect workspace entry " + r + "/etc: No such file or directory"},
      {"missing.mp4", "Failed to inspect workspace entry " + r + "/missing.mp4: No such file or directory"},
      {"missing/x.mp4", "Failed to resolve workspace entry " + r + "/missing/x.mp4: No such file or directory"},
  };
  for (const Case& c : cases) {
    std::optional<std::string_view> relative;
    if (c.relative) relative = *c.relative;
    auto target = resolve_file_manager_target(r, relative);
    std::string got = error_of(target);
    if (target) got = (target->action == Action::open ? "open " : "reveal ") + target->path.string();
    EXPECT_EQ(got, c.expected) << (c.relative ? *c.relative : "<none>");
  }
  EXPECT_EQ(error_of(resolve_file_manager_target((temp_ / "nope").string(), std::nullopt)),
            "Failed to resolve workspace directory " + (temp_ / "nope").string() + ": No such file or directory");
  EXPECT_EQ(error_of(resolve_file_manager_target((root / "videos/talk.mp4").string(), std::nullopt)),
            "Workspace path must point to a directory: " + r + "/videos/talk.mp4");
}

TEST(FileManager, AsksTheOpenerAndReportsItsFailures) {
  using Runner = base::FakeProcessRunner;
  const FileManagerTarget folder{.action = FileManagerTarget::Action::open, .path = "/w/videos"};
  const FileManagerTarget file{.action = FileManagerTarget::Action::reveal, .path = "/w/videos/talk.mp4"};
  struct Case {
    FileManagerTarget target;
    Runner::Reply reply;
    std::string expected;  // "" for success
  };
  const std::vector<Case> cases = {
      {folder, Runner::exits(0), ""},
      {file, Runner::exits(0), ""},
      {folder, Runner::exits(4, "", "no handler for inode/directory\n"),
       "Failed to open workspace directory: xdg-open exited with status 4: no handler for inode/directory"},
      {file, Runner::exits(3), "Failed to reveal workspace item: xdg-open exited with status 3"},
      {file, Runner::fails("failed to start xdg-open: No such file or directory"),
       "Failed to reveal workspace item: failed to start xdg-open: No such file or directory"},
  };
  for (const Case& c : cases) {
    Runner runner;
    runner.script_run("xdg-open", c.reply);
    auto shown = show_in_file_manager(runner, c.target);
    EXPECT_EQ(shown ? std::string() : shown.error().message, c.expected);
    const auto calls = runner.calls();
    ASSERT_EQ(calls.size(), 1u);
    // A file is shown through its folder.
    EXPECT_EQ(calls[0].command.arguments, std::vector<std::string>{"/w/videos"});
  }
}

}  // namespace
}  // namespace veltra::core
