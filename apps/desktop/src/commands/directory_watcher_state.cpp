// The directory watchers' managed state and its event emitter.
#include "commands/directory_watcher_state.hpp"

#include <nlohmann/json.hpp>

#include "veltra/base/json/record.hpp"

namespace veltra::desktop::commands {

std::shared_ptr<core::DirectoryWatcherState> make_directory_watcher_state(bindings::EventEmitter emit) {
  core::DirectoryWatcherOptions options;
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

}  // namespace veltra::desktop::commands
