// The workspace lifecycle commands: list, register (`create_workspace`, `open_workspace`), rename,
// activate, archive (`delete_workspace`) and repair workspaces, move between the selector window and
// the main window, and show a workspace in the file manager. Thin: each reads the application
// database path, calls libs/core (workspace_lifecycle) or libs/models, and drives the window shell
// (shell/window_shell.hpp) and the event emitter of the application context.
//
// The window shell and the directory watcher's hooks are managed states (`shell::WindowShell`,
// `core::WorkspaceWatcherHooks`); without a shell the commands that need one fail with
// "WINDOW_SHELL_UNAVAILABLE", without hooks no watcher is started or stopped.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bindings/app_context.hpp"
#include "commands/command_records.hpp"
#include "veltra/base/errors/result.hpp"
#include "veltra/base/process/process_runner.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::desktop::commands {

// The event that selection completion sends to every window, with the payload {"workspaceId": id}.
inline constexpr std::string_view workspace_selection_completed_event = "workspace-selection-completed";

// The listed workspaces, most recently opened first; empty without an application database.
base::Result<std::vector<models::WorkspaceRecord>> list_workspaces();

// Archives the registrations that name an already listed folder again; returns how many.
base::Result<std::int32_t> repair_duplicate_workspaces();

// Registers `parent_path` (new, under `name`; or an existing workspace folder, `name` ignored) and
// allows it in the shell's scopes; a scope failure is returned although the row stays registered.
base::Result<CreateWorkspaceResult> create_workspace(bindings::AppContext& context, const std::string& name,
                                                     const std::string& parent_path);

// Registers the folder `local_path`, which the user must have picked or which must be registered
// already, and allows it in the shell's scopes.
base::Result<models::WorkspaceRecord> open_workspace(bindings::AppContext& context, const std::string& local_path);

// Makes workspace `workspace_id` the most recently opened one and allows it in the shell's scopes.
base::Result<models::WorkspaceRecord> activate_workspace(bindings::AppContext& context, std::int32_t workspace_id);

// Renames workspace `workspace_id` (the folder keeps its name).
base::Result<models::WorkspaceRecord> rename_workspace(std::int32_t workspace_id, const std::string& next_name);

// Archives workspace `workspace_id` and stops its directory watcher; nothing on disk is removed.
base::Result<void> delete_workspace(bindings::AppContext& context, std::int32_t workspace_id);

// Hides the main window, then creates or focuses the selector window.
base::Result<void> show_workspace_selector(bindings::AppContext& context);

// Prepares workspace `workspace_id` for work (Youtube folder, both databases), starts its watcher,
// emits `workspace-selection-completed`, shows the main window and only then closes the selector.
// Stops at the first failing step; what was done before it stays done.
base::Result<void> complete_workspace_selection(bindings::AppContext& context, std::int32_t workspace_id);

// Opens the workspace folder (no `relative_path`) or a folder inside it in the file manager, or shows
// the folder of a file inside it, through `runner`'s `xdg-open`.
base::Result<void> open_workspace_in_file_manager(base::ProcessRunner& runner, std::int32_t workspace_id,
                                                  const std::optional<std::string>& relative_path);

}  // namespace veltra::desktop::commands
