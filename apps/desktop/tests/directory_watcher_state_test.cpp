// The application's directory watchers deliver `workspace-tree-changed` through the event hub, as a
// window's event stream receives it.
#include "commands/directory_watcher_state.hpp"

#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>

#include "bridge/event_hub.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::desktop::commands {
namespace {

TEST(DirectoryWatcherState, TreeChangesReachTheWindowsAsEvents) {
  base::TempDirectory dir;
  bridge::EventHub hub;
  bridge::SubscriptionOptions subscription;
  subscription.name = "workspace-tree-changed";
  auto stream = hub.open_stream(subscription);
  ASSERT_TRUE(stream.has_value());
  auto state = make_directory_watcher_state(hub.emit_function());
  ASSERT_TRUE(state->start_directory_watcher(5, dir.path().string()).has_value());

  std::filesystem::create_directories(dir / "Youtube");
  base::testing::write_file_text(dir / "Youtube" / "talk.mp4", "video");
  nlohmann::json file_change;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (file_change.is_null() && std::chrono::steady_clock::now() < deadline) {
    bridge::BackendEvent event;
    if ((*stream)->next(std::chrono::milliseconds(200), event) != bridge::EventStream::Next::event) continue;
    // The video comes as its own change, or inside the folder's node when it was written before the
    // new folder was watched.
    const nlohmann::json& payload = event.payload;
    if (payload.value("relativePath", "") == "Youtube/talk.mp4") {
      file_change = payload;
    } else if (payload.value("relativePath", "") == "Youtube" && payload["node"].is_object() &&
               !payload["node"]["children"].empty()) {
      file_change = payload;
      file_change["node"] = payload["node"]["children"][0];
    }
  }
  ASSERT_FALSE(file_change.is_null()) << "no workspace-tree-changed event for the new video";
  EXPECT_EQ(file_change["workspaceId"], 5);
  EXPECT_EQ(file_change["changeType"], "upsert");
  EXPECT_EQ(file_change["node"]["relativePath"], "Youtube/talk.mp4");
  EXPECT_EQ(file_change["node"]["isDirectory"], false);
  EXPECT_TRUE(file_change["generatedAt"].is_number());
  state.reset();
}

TEST(DirectoryWatcherState, WorkspaceCommandsStartAndStopWatchersThroughTheContext) {
  base::TempDirectory dir;
  bindings::AppContext context;
  EXPECT_FALSE(start_workspace_watcher(context, 1, dir.path().string())) << "no state registered";
  EXPECT_FALSE(stop_workspace_watch(context, 1));
  suppress_watcher_path(context, 1, "a.mp4");  // nothing to suppress in; must not fail

  auto state = make_directory_watcher_state({});
  context.states->manage(state);
  EXPECT_TRUE(start_workspace_watcher(context, 1, dir.path().string()));
  EXPECT_TRUE(state->is_watching(1));
  EXPECT_FALSE(start_workspace_watcher(context, 2, (dir / "missing").string())) << "logged, not failed";
  suppress_watcher_path(context, 1, "Youtube/a.mp4");
  EXPECT_TRUE(state->is_watcher_path_suppressed(1, "Youtube/a.mp4"));
  EXPECT_TRUE(stop_workspace_watch(context, 1));
  EXPECT_FALSE(state->is_watching(1));
}

}  // namespace
}  // namespace veltra::desktop::commands
