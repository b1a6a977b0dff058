// The directory watchers' managed state, its event emitter and the calls of the workspace commands.
#include "commands/directory_watcher_state.hpp"

#include <nlohmann/json.hpp>

#include "veltra/base/json/record.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/core/workspace_tree/file_tree.hpp"

namespace veltra::desktop::commands {

namespace {

constexpr std::string_view kTarget = "veltra::desktop::commands::directory_watcher";

}  // namespace

std::shared_ptr<core::DirectoryWatcherState> make_directory_watcher_state(bindings::EventEmitter emit) {
  core::DirectoryWatcherOptions options;
  options.node_for_path = core::tree_node_for_path;
  if (emit) {
    options.emit = [emit = std::move(emit)](const core::WorkspaceTreeChange& change) -> base::Result<void> {
      nlohmann::json payload = nlohmann::json::parse(base::write_json(change), nullptr, false);
      if (payload.is_discarded()) return base::fail("the change could not be written as JSON");
      emit(core::kWorkspaceTreeChangedEvent, std::move(payload));
      return {};
    };
  }
  return std::make_shared<core::DirectoryWatcherState>(std::move(options));
}

bool start_workspace_watcher(const bindings::AppContext& context, std::int32_t workspace_id, std::string_view root) {
  auto state = context.states->get<core::DirectoryWatcherState>();
  if (!state) {
    VELTRA_LOG_WARN(kTarget, "Directory watcher state is not registered; workspace " + std::to_string(workspace_id) +
                                 " is not watched");
    return false;
  }
  return state->try_start_directory_watcher(workspace_id, root);
}

bool stop_workspace_watch(const bindings::AppContext& context, std::int32_t workspace_id) {
  auto state = context.states->get<core::DirectoryWatcherState>();
  return state && state->stop_workspace_watch(workspace_id);
}

void suppress_watcher_path(const bindings::AppContext& context, std::int32_t workspace_id, std::string_view relative_path) {
  if (auto state = context.states->get<core::DirectoryWatcherState>()) state->suppress_watcher_path(workspace_id, relative_path);
}

}  // namespace veltra::desktop::commands
