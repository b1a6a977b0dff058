// The application's directory watchers as a managed state: one `core::DirectoryWatcherState` per
// process, registered at start-up, whose tree changes go to every window as `workspace-tree-changed`.
// The workspace commands that open a workspace or list its tree look it up and start the workspace's
// watcher; archiving a workspace stops it.
#pragma once

#include <memory>

#include "bindings/app_context.hpp"
#include "veltra/core/workspace_watch/directory_watcher.hpp"

namespace veltra::desktop::commands {

// The watcher state whose changes `emit` sends as `workspace-tree-changed` (nothing is sent when
// `emit` is empty). Automatic indexes go to the stand-in queue until the task queue installs its own.
std::shared_ptr<core::DirectoryWatcherState> make_directory_watcher_state(bindings::EventEmitter emit);

}  // namespace veltra::desktop::commands
