// The lifecycle of a workspace as the user moves between workspaces: registering a folder (as a new
// workspace or by opening one that already has its hidden directory), renaming, activating (the
// active workspace is the listed one with the greatest `updated_at`; nothing else marks it),
// archiving, and preparing a chosen workspace for work (its `Youtube` folder and both databases).
// Window hand-over, shell scopes and events belong to the program that calls these; the directory
// watcher plugs in through `WorkspaceWatcherHooks`.
//
// Workload: each call opens its own connection on the application database, runs a handful of
// statements and closes it before it returns; registration also creates a few folders and a probe
// file in the workspace, and preparation may create the two workspace databases.
//
// Invariants:
//   - Nothing here deletes a workspace folder, its hidden directory or its databases; archiving only
//     hides the row, and registering the folder again brings it back under its old id and name.
//   - `open_workspace` registers only a folder the user picked in the shell's folder picker or one
//     that is (or was) registered already: a front end cannot have an arbitrary folder it names
//     turned into a workspace, created folders and all.
//   - Every error is the text of the step that failed; a step that succeeded before it stays done.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/base/process/process_runner.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::core {

// Where the directory watcher plugs into the lifecycle: `start` when a workspace is selected for
// work (its error text ends the selection), `stop` once a workspace is archived. Either may be empty
// while no watcher is part of the program; an empty `start` watches nothing and succeeds. The desktop
// application keeps them as a managed state; the watcher installs its own by registering a new value
// at start-up (the commands copy the hooks they call, so a value must not be changed in place).
struct WorkspaceWatcherHooks {
  std::function<base::Result<void>(std::int32_t workspace_id, const std::filesystem::path& root)> start;
  std::function<void(std::int32_t workspace_id)> stop;
};

// A registered workspace and whether the folder already was one (it had a hidden directory).
struct CreatedWorkspace {
  models::WorkspaceRecord workspace;
  bool opened_existing = false;
};

// Registers the folder `parent_path` (no sub-folder is made from `name`). A folder that already has
// a hidden directory (`.veltra` or legacy `.miravo`) is opened as it is: `name` is ignored and the
// workspace keeps its stored name, or the folder's name when it is new to this database. Otherwise
// `name` is validated first and the workspace gets it. Errors: the folder check's texts ("Workspace
// path ..."), the name rules' texts, and those of registration (`register_named_workspace_folder`).
base::Result<CreatedWorkspace> create_workspace(const std::filesystem::path& app_database, std::string_view name,
                                                std::string_view parent_path);

// Tells whether the user picked `folder` (canonical) in the shell's folder picker.
using PickedFolderCheck = std::function<bool(const std::filesystem::path& folder)>;

// Registers the existing folder `local_path` under its last component's name (a folder registered
// before keeps its id, name and creation time and is brought back when archived) and returns its row.
// The folder must have been picked by the user (`was_picked`) or be registered already, archived or
// not. Errors: the folder check's texts, the localised `rust.cli.outside` text with the folder as its
// detail ("Path is outside the allowed project scope: <folder>"), and those of
// `register_workspace_folder`.
base::Result<models::WorkspaceRecord> open_workspace(const std::filesystem::path& app_database,
                                                     std::string_view local_path, const PickedFolderCheck& was_picked);

// Marks the listed workspace `id` as the most recently opened (`updated_at` raised by at least one
// millisecond) and returns the row as stored. Errors: preparation's and the opener's texts, "Failed to
// load workspace <id>: ..." (missing or archived), "Failed to activate workspace: ...", "Workspace <id>
// was not found".
base::Result<models::WorkspaceRecord> activate_workspace(const std::filesystem::path& app_database, std::int32_t id);

// Gives the listed workspace `id` the name `next_name` (validated before the database is opened) and
// returns the row; the folder keeps its name. Errors: preparation's text, the name rules' texts,
// "Failed to rename workspace <id>: ...", "Workspace <id> was not found".
base::Result<models::WorkspaceRecord> rename_workspace(const std::filesystem::path& app_database, std::int32_t id,
                                                       std::string_view next_name);

// Archives the listed workspace `id` and then stops its directory watcher (`hooks.stop`). Nothing on
// disk is removed. Errors: preparation's and the opener's texts, "Failed to delete workspace <id>:
// ...", "Workspace <id> was not found" (no such row, or already archived).
base::Result<void> archive_workspace(const std::filesystem::path& app_database, std::int32_t id,
                                     const WorkspaceWatcherHooks& hooks);

// Gets the listed workspace `id` ready for work, in this order: loads it, makes sure its `Youtube`
// folder exists, prepares its main database and then (with the vector extension registered) its
// vector database. Returns the row, unchanged. The first failure ends it with its step's text: the
// lookup's, `rust.youtube.directory`, the workspace root's ("Failed to resolve workspace directory
// ...", "Failed to inspect workspace directory ...", "Workspace path must point to a directory: ..."),
// the hidden directory's, the extension's or preparation's.
base::Result<models::WorkspaceRecord> prepare_selected_workspace(const std::filesystem::path& app_database,
                                                                 std::int32_t id);

// What the file manager is asked to do: open a folder, or show an entry selected in its folder.
struct FileManagerTarget {
  enum class Action { open, reveal };
  Action action = Action::open;
  std::filesystem::path path;
  bool operator==(const FileManagerTarget&) const = default;
};

// The target for `relative_path` inside the workspace folder `root`: the canonical root when it is
// absent, a folder inside it to open, or an entry that is not a folder (a file or a link, not
// followed) to reveal. Errors: those of `canonical_workspace_root`, "Workspace relative path cannot be
// empty", "Workspace relative path contains invalid segments", "Failed to resolve workspace entry
// <path>: <reason>", "Workspace path escapes the workspace root: <path>", "Failed to inspect workspace
// entry <path>: <reason>".
base::Result<FileManagerTarget> resolve_file_manager_target(std::string_view root,
                                                            std::optional<std::string_view> relative_path);

// Asks the desktop's opener (`xdg-open`, through `runner`) to show `target`; an entry to reveal is
// shown as its containing folder, the closest the freedesktop opener offers. Errors: "Failed to open
// workspace directory: <reason>" or "Failed to reveal workspace item: <reason>", the reason being the
// start failure or the opener's exit status and standard error.
base::Result<void> show_in_file_manager(base::ProcessRunner& runner, const FileManagerTarget& target);

}  // namespace veltra::core
