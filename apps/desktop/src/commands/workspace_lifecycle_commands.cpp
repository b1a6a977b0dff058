// The workspace lifecycle commands over libs/core/workspace_lifecycle and the window shell.
#include "commands/workspace_lifecycle_commands.hpp"

#include <memory>

#include <nlohmann/json.hpp>

#include "shell/window_shell.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/core/workspace_lifecycle/workspace_lifecycle.hpp"
#include "veltra/models/workspaces/duplicate_workspace_repair.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::desktop::commands {

namespace {

base::Result<std::shared_ptr<shell::WindowShell>> window_shell(bindings::AppContext& context) {
  auto shell = context.states->get<shell::WindowShell>();
  if (!shell) return base::fail("WINDOW_SHELL_UNAVAILABLE: this run of the application has no window shell");
  return shell;
}

core::WorkspaceWatcherHooks watcher_hooks(bindings::AppContext& context) {
  auto hooks = context.states->get<core::WorkspaceWatcherHooks>();
  return hooks ? *hooks : core::WorkspaceWatcherHooks{};
}

}  // namespace

base::Result<std::vector<models::WorkspaceRecord>> list_workspaces() {
  return models::query_workspaces(base::app_database_path());
}

base::Result<std::int32_t> repair_duplicate_workspaces() {
  return models::repair_duplicate_workspaces(base::app_database_path());
}

base::Result<CreateWorkspaceResult> create_workspace(bindings::AppContext& context, const std::string& name,
                                                     const std::string& parent_path) {
  auto shell = window_shell(context);
  if (!shell) return std::unexpected(shell.error());
  auto created = core::create_workspace(base::app_database_path(), name, parent_path);
  if (!created) return std::unexpected(created.error());
  if (auto allowed = shell::allow_workspace_scopes(**shell, created->workspace.local_path); !allowed) {
    return std::unexpected(allowed.error());
  }
  return CreateWorkspaceResult{.workspace = std::move(created->workspace), .opened_existing = created->opened_existing};
}

base::Result<models::WorkspaceRecord> open_workspace(bindings::AppContext& context, const std::string& local_path) {
  auto shell = window_shell(context);
  if (!shell) return std::unexpected(shell.error());
  const std::shared_ptr<shell::WindowShell> picker = *shell;
  auto record = core::open_workspace(base::app_database_path(), local_path,
                                     [&picker](const std::filesystem::path& folder) { return picker->was_folder_picked(folder); });
  if (!record) return record;
  if (auto allowed = shell::allow_workspace_scopes(*picker, record->local_path); !allowed) {
    return std::unexpected(allowed.error());
  }
  return record;
}

base::Result<models::WorkspaceRecord> activate_workspace(bindings::AppContext& context, std::int32_t workspace_id) {
  auto shell = window_shell(context);
  if (!shell) return std::unexpected(shell.error());
  auto record = core::activate_workspace(base::app_database_path(), workspace_id);
  if (!record) return record;
  if (auto allowed = shell::allow_workspace_scopes(**shell, record->local_path); !allowed) {
    return std::unexpected(allowed.error());
  }
  return record;
}

base::Result<models::WorkspaceRecord> rename_workspace(std::int32_t workspace_id, const std::string& next_name) {
  return core::rename_workspace(base::app_database_path(), workspace_id, next_name);
}

base::Result<void> delete_workspace(bindings::AppContext& context, std::int32_t workspace_id) {
  return core::archive_workspace(base::app_database_path(), workspace_id, watcher_hooks(context));
}

base::Result<void> show_workspace_selector(bindings::AppContext& context) {
  auto shell = window_shell(context);
  if (!shell) return std::unexpected(shell.error());
  if (auto hidden = (*shell)->hide_main_window(); !hidden) return hidden;
  return (*shell)->create_workspace_selector_window();
}

base::Result<void> complete_workspace_selection(bindings::AppContext& context, std::int32_t workspace_id) {
  auto shell = window_shell(context);
  if (!shell) return std::unexpected(shell.error());
  auto record = core::prepare_selected_workspace(base::app_database_path(), workspace_id);
  if (!record) return std::unexpected(record.error());
  const core::WorkspaceWatcherHooks hooks = watcher_hooks(context);
  if (hooks.start) {
    if (auto started = hooks.start(workspace_id, std::filesystem::path(record->local_path)); !started) return started;
  }
  if (context.emit_event) {
    context.emit_event(workspace_selection_completed_event, nlohmann::json{{"workspaceId", workspace_id}});
  }
  // The main window is shown before the selector closes: a selector that goes away while the main
  // window is hidden reads as the user leaving the selection, and the application ends.
  if (auto shown = (*shell)->setup_main_window(); !shown) return shown;
  if (auto closed = (*shell)->close_window_if_open(shell::workspace_selector_label); !closed) {
    return base::fail_with("Failed to close workspace selector window: ", closed.error());
  }
  return {};
}

base::Result<void> open_workspace_in_file_manager(base::ProcessRunner& runner, std::int32_t workspace_id,
                                                  const std::optional<std::string>& relative_path) {
  auto record = models::get_workspace_by_id(base::app_database_path(), workspace_id);
  if (!record) return std::unexpected(record.error());
  std::optional<std::string_view> relative;
  if (relative_path) relative = *relative_path;
  auto target = core::resolve_file_manager_target(record->local_path, relative);
  if (!target) return std::unexpected(target.error());
  return core::show_in_file_manager(runner, *target);
}

}  // namespace veltra::desktop::commands
