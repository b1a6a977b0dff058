// The workspace lifecycle commands through the dispatcher, as the pages call them: a real application
// database in a temporary storage directory, real workspace folders, the headless window shell and
// recorded events and watcher calls. The order of the hand-over from the selector to the main window
// matters (a selector closed while the main window is hidden ends the application), so it is checked.
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "bindings/dispatcher.hpp"
#include "commands/workspace_lifecycle_commands.hpp"
#include "dispatch_support.hpp"
#include "shell/headless_window_shell.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/core/workspace_lifecycle/workspace_lifecycle.hpp"
#include "veltra/test_support/fake_process_runner.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::desktop::bindings {
namespace {

namespace fs = std::filesystem;
using testing::call;
using testing::failed_with;
using json = nlohmann::json;
using Operation = shell::HeadlessWindowShell::Operation;

class WorkspaceLifecycleCommands : public ::testing::Test {
 protected:
  // The application context of the test: the headless shell, recorded events and watcher hooks.
  AppContext make_context() {
    AppContext context;
    context.emit_event = [this](std::string_view name, json payload) {
      std::lock_guard lock(mutex_);
      events_.push_back(json{{"name", name}, {"payload", std::move(payload)}});
      shell_actions_at_event_ = shell_->actions();
    };
    context.states->manage<shell::WindowShell>(shell_);
    hooks_->start = [this](std::int32_t id, const fs::path& root) -> base::Result<void> {
      std::lock_guard lock(mutex_);
      if (watcher_failure_) return base::fail(*watcher_failure_);
      watcher_calls_.push_back(fmt::format("start {} {}", id, root.string()));
      return {};
    };
    hooks_->stop = [this](std::int32_t id) {
      std::lock_guard lock(mutex_);
      watcher_calls_.push_back(fmt::format("stop {}", id));
    };
    context.states->manage(hooks_);
    return context;
  }

  fs::path make_folder(std::string_view name) {
    const fs::path folder = temp_ / name;
    fs::create_directories(folder);
    return folder;
  }

  // Calls `command` and returns its value; fails the test on an error.
  json ok(std::string command, json arguments = json::object()) {
    const auto answer = call(dispatcher_, command, std::move(arguments)).wait();
    EXPECT_TRUE(answer.ok) << command << ": " << answer.value().dump();
    return answer.value();
  }

  base::TempDirectory temp_;
  base::ScopedAppStorageDir storage_{temp_ / "app"};
  base::TestClock clock_;
  base::ScopedClock scoped_clock_{clock_};
  std::shared_ptr<shell::HeadlessWindowShell> shell_ = std::make_shared<shell::HeadlessWindowShell>();
  std::shared_ptr<core::WorkspaceWatcherHooks> hooks_ = std::make_shared<core::WorkspaceWatcherHooks>();
  std::mutex mutex_;
  std::vector<json> events_;
  std::vector<std::string> shell_actions_at_event_;
  std::vector<std::string> watcher_calls_;
  std::optional<std::string> watcher_failure_;
  Dispatcher dispatcher_{make_context()};
};

TEST_F(WorkspaceLifecycleCommands, CreateListRenameActivateAndArchive) {
  EXPECT_EQ(ok("list_workspaces"), json::array()) << "no application database yet";
  EXPECT_FALSE(fs::exists(temp_ / "app/db.sqlite"));

  const fs::path one = make_folder("one");
  const json created = ok("create_workspace", {{"name", "One"}, {"parentPath", one.string()}});
  EXPECT_EQ(created["openedExisting"], false);
  EXPECT_EQ(created["workspace"]["name"], "One");
  EXPECT_EQ(created["workspace"]["localPath"], one.string());
  EXPECT_TRUE(created["workspace"]["description"].is_null());
  const int one_id = created["workspace"]["id"];
  // The root and its hidden directory became readable by the pages.
  const std::set<fs::path> scopes = {one, one / ".veltra"};
  EXPECT_EQ(shell_->fs_scope(), scopes);
  EXPECT_EQ(shell_->asset_scope(), scopes);

  clock_.advance(std::chrono::milliseconds(10));
  const fs::path two = make_folder("two");
  const int two_id = ok("create_workspace", {{"name", "Two"}, {"parentPath", two.string()}})["workspace"]["id"];
  clock_.advance(std::chrono::milliseconds(10));
  const json renamed = ok("rename_workspace", {{"workspaceId", one_id}, {"nextName", "First"}});
  EXPECT_EQ(renamed["name"], "First");
  EXPECT_EQ(renamed["localPath"], one.string());

  // Renaming touches the row too; activating the other puts it first.
  json listed = ok("list_workspaces");
  ASSERT_EQ(listed.size(), 2u);
  EXPECT_EQ(listed[0]["id"], one_id);
  clock_.advance(std::chrono::milliseconds(1));
  const json activated = ok("activate_workspace", {{"workspaceId", two_id}});
  EXPECT_GT(activated["updatedAt"].get<double>(), listed[0]["updatedAt"].get<double>());
  listed = ok("list_workspaces");
  EXPECT_EQ(listed[0]["id"], two_id);
  EXPECT_EQ(listed[0], activated);

  EXPECT_TRUE(ok("delete_workspace", {{"workspaceId", two_id}}).is_null());
  EXPECT_EQ(watcher_calls_, std::vector<std::string>{fmt::format("stop {}", two_id)});
  listed = ok("list_workspaces");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["id"], one_id);
  EXPECT_TRUE(failed_with(call(dispatcher_, "delete_workspace", {{"workspaceId", two_id}}),
                          fmt::format("Workspace {} was not found", two_id)));
  EXPECT_TRUE(fs::is_directory(two / ".veltra")) << "archiving removes nothing on disk";
}

TEST_F(WorkspaceLifecycleCommands, OpenTakesPickedFoldersAndRegisteredOnesOnly) {
  const fs::path folder = make_folder("picked");
  EXPECT_TRUE(failed_with(call(dispatcher_, "open_workspace", {{"localPath", folder.string()}}),
                          "Path is outside the allowed project scope: " + folder.string()));
  EXPECT_TRUE(fs::is_empty(folder));

  shell_->record_picked_folder(folder);
  const json opened = ok("open_workspace", {{"localPath", folder.string()}});
  EXPECT_EQ(opened["name"], "picked");
  EXPECT_TRUE(shell_->fs_scope().contains(folder / ".veltra"));
}

TEST_F(WorkspaceLifecycleCommands, ScopeFailuresAreReportedButTheRowStays) {
  shell_->fail_operation(Operation::asset_scope, "scope is read-only");
  const fs::path folder = make_folder("scoped");
  EXPECT_TRUE(failed_with(call(dispatcher_, "create_workspace", {{"name", "S"}, {"parentPath", folder.string()}}),
                          "Failed to allow directory " + folder.string() + " in asset scope: scope is read-only"));
  EXPECT_EQ(ok("list_workspaces").size(), 1u);
}

TEST_F(WorkspaceLifecycleCommands, SelectionPreparesWatchesAnnouncesThenHandsOverToTheMainWindow) {
  const fs::path folder = make_folder("chosen");
  const int id = ok("create_workspace", {{"name", "Chosen"}, {"parentPath", folder.string()}})["workspace"]["id"];
  fs::remove(folder / "Youtube");
  const json before = ok("list_workspaces")[0];

  EXPECT_TRUE(ok("complete_workspace_selection", {{"workspaceId", id}}).is_null());
  EXPECT_TRUE(fs::is_directory(folder / "Youtube"));
  EXPECT_TRUE(fs::is_regular_file(folder / ".veltra/db.sqlite"));
  EXPECT_TRUE(fs::is_regular_file(folder / ".veltra/vec.sqlite"));
  EXPECT_EQ(watcher_calls_, std::vector<std::string>{fmt::format("start {} {}", id, folder.string())});
  ASSERT_EQ(events_.size(), 1u);
  EXPECT_EQ(events_[0], json({{"name", "workspace-selection-completed"}, {"payload", {{"workspaceId", id}}}}));
  EXPECT_TRUE(shell_actions_at_event_.empty()) << "the event goes out before any window moves";
  EXPECT_EQ(shell_->actions(), (std::vector<std::string>{"show main", "focus main", "close workspace-selector"}));
  EXPECT_TRUE(shell_->is_visible("main"));
  EXPECT_FALSE(shell_->has_window("workspace-selector"));
  EXPECT_EQ(ok("list_workspaces")[0], before) << "selection does not touch the row";

  // Without a selector window (the external open request) it just shows the main window.
  EXPECT_TRUE(ok("complete_workspace_selection", {{"workspaceId", id}}).is_null());
  EXPECT_EQ(shell_->actions().back(), "focus main");

  // Back to the selector: the main window hides and the selector comes back; again, it is focused.
  EXPECT_TRUE(ok("show_workspace_selector").is_null());
  EXPECT_FALSE(shell_->is_visible("main"));
  EXPECT_TRUE(shell_->is_visible("workspace-selector"));
  EXPECT_TRUE(ok("show_workspace_selector").is_null());
  const auto actions = shell_->actions();
  EXPECT_EQ(std::vector<std::string>(actions.end() - 4, actions.end()),
            (std::vector<std::string>{"hide main", "create workspace-selector", "hide main", "focus workspace-selector"}));
}

TEST_F(WorkspaceLifecycleCommands, SelectionStopsAtTheFirstFailingStep) {
  const fs::path folder = make_folder("stubborn");
  const int id = ok("create_workspace", {{"name", "Stubborn"}, {"parentPath", folder.string()}})["workspace"]["id"];

  // The watcher refuses: no event, no window moves.
  watcher_failure_ = "Failed to watch directory: too many watches";
  EXPECT_TRUE(failed_with(call(dispatcher_, "complete_workspace_selection", {{"workspaceId", id}}),
                          "Failed to watch directory: too many watches"));
  EXPECT_TRUE(events_.empty());
  EXPECT_TRUE(shell_->actions().empty());
  EXPECT_TRUE(fs::is_regular_file(folder / ".veltra/vec.sqlite")) << "the databases prepared before stay";

  // Closing the selector fails: the main window is already shown, so the application keeps running.
  watcher_failure_.reset();
  shell_->fail_operation(Operation::close_window, "window is busy");
  EXPECT_TRUE(failed_with(call(dispatcher_, "complete_workspace_selection", {{"workspaceId", id}}),
                          "Failed to close workspace selector window: window is busy"));
  EXPECT_EQ(events_.size(), 1u);
  EXPECT_TRUE(shell_->is_visible("main"));
  EXPECT_TRUE(shell_->has_window("workspace-selector"));

  ASSERT_TRUE(call(dispatcher_, "delete_workspace", {{"workspaceId", id}}).wait().ok);
  EXPECT_TRUE(failed_with(call(dispatcher_, "complete_workspace_selection", {{"workspaceId", id}}),
                          fmt::format("Failed to load workspace {}: no rows returned by a query that expected to "
                                      "return at least one row", id)));
}

TEST_F(WorkspaceLifecycleCommands, WithoutAWindowShellNothingIsRegistered) {
  AppContext bare;
  Dispatcher dispatcher{bare};
  const fs::path folder = make_folder("bare");
  EXPECT_TRUE(failed_with(call(dispatcher, "create_workspace", {{"name", "B"}, {"parentPath", folder.string()}}),
                          "WINDOW_SHELL_UNAVAILABLE: this run of the application has no window shell"));
  EXPECT_TRUE(fs::is_empty(folder));
  EXPECT_TRUE(ok("list_workspaces").empty());
}

TEST_F(WorkspaceLifecycleCommands, FileManagerOpensTheRootAFolderOrRevealsAFile) {
  const fs::path folder = make_folder("browse");
  const int id = ok("create_workspace", {{"name", "Browse"}, {"parentPath", folder.string()}})["workspace"]["id"];
  { std::ofstream(folder / "Youtube/clip.mp4") << "x"; }
  base::FakeProcessRunner runner;
  for (int i = 0; i < 3; ++i) runner.script_run("xdg-open", base::FakeProcessRunner::exits(0));
  ASSERT_TRUE(commands::open_workspace_in_file_manager(runner, id, std::nullopt));
  ASSERT_TRUE(commands::open_workspace_in_file_manager(runner, id, "Youtube"));
  ASSERT_TRUE(commands::open_workspace_in_file_manager(runner, id, "Youtube/clip.mp4"));
  std::vector<std::string> shown;
  for (const auto& c : runner.calls()) shown.push_back(c.command.program + " " + c.command.arguments.at(0));
  EXPECT_EQ(shown, (std::vector<std::string>{"xdg-open " + folder.string(), "xdg-open " + (folder / "Youtube").string(),
                                             "xdg-open " + (folder / "Youtube").string()}));
  auto empty = commands::open_workspace_in_file_manager(runner, id, "");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().message, "Workspace relative path cannot be empty");
  EXPECT_EQ(runner.calls().size(), 3u);
}

TEST_F(WorkspaceLifecycleCommands, RepairArchivesDuplicateRegistrations) {
  EXPECT_EQ(ok("repair_duplicate_workspaces"), 0) << "no application database yet";
  const fs::path folder = make_folder("twice");
  const int id = ok("create_workspace", {{"name", "Twice"}, {"parentPath", folder.string()}})["workspace"]["id"];
  {
    auto connection = base::Connection::open(temp_ / "app/db.sqlite");
    ASSERT_TRUE(connection);
    ASSERT_TRUE(connection->execute(
        "INSERT INTO project_spaces (name, local_path, is_archived, created_at, updated_at) VALUES ('Again', ?, 0, 1, 1)",
        folder.string() + "/"));
  }
  EXPECT_EQ(ok("list_workspaces").size(), 2u);
  EXPECT_EQ(ok("repair_duplicate_workspaces"), 1);
  const json listed = ok("list_workspaces");
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["id"], id);
}

}  // namespace
}  // namespace veltra::desktop::bindings
