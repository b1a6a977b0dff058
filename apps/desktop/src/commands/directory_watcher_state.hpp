// The application's directory watchers as a managed state: one `core::DirectoryWatcherState` per
// process, registered at start-up, whose tree changes go to every window as `workspace-tree-changed`.
// The workspace commands that open a workspace or list its tree look it up and start the workspace's
// watcher; archiving a workspace stops it.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "bindings/app_context.hpp"
#include "veltra/core/workspace_watch/directory_watcher.hpp"

namespace veltra::desktop::commands {

// The watcher state whose changes `emit` sends as `workspace-tree-changed` (nothing is sent when
// `emit` is empty). Automatic indexes go to the stand-in queue until the task queue installs its own.
std::shared_ptr<core::DirectoryWatcherState> make_directory_watcher_state(bindings::EventEmitter emit);

// What the workspace commands call, through the registered state. Starting: the watcher of the
// workspace follows `root` afterwards; a watcher that cannot start (or a build without the state) is
// logged at warning level and false returned, so that the command itself (listing the tree, opening
// the workspace) still succeeds.
bool start_workspace_watcher(const bindings::AppContext& context, std::int32_t workspace_id, std::string_view root);
// Stops the workspace's watcher (archiving); false when none was running.
bool stop_workspace_watch(const bindings::AppContext& context, std::int32_t workspace_id);
// Keeps automatic indexing away from a file the application itself is writing (downloads) for ten
// seconds; `relative_path` has "/" separators.
void suppress_watcher_path(const bindings::AppContext& context, std::int32_t workspace_id, std::string_view relative_path);

}  // namespace veltra::desktop::commands
