// The desktop shell as the workspace commands see it: the two windows they move between (`main`, the
// editor, and `workspace-selector`), the access scopes through which the front end may read folders
// on disk, and the folders the user picked in the shell's folder picker.
//
// The program runs a `WindowShell` registered as a managed state (looked up by this type). Until the
// windowed shell is part of the build, `HeadlessWindowShell` stands in: it keeps the same state the
// windows and scopes would have and logs what a window system would have been asked to do, so the
// commands run and their effects can be checked.
//
// Contract for implementations: thread-safe (commands run on worker threads); each operation either
// does what it says or returns the window system's error text, which callers wrap.
#pragma once

#include <filesystem>
#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::desktop::shell {

// The labels of the application's windows.
inline constexpr std::string_view main_window_label = "main";
inline constexpr std::string_view workspace_selector_label = "workspace-selector";

class WindowShell {
 public:
  virtual ~WindowShell() = default;

  // Hides the window `main`. Error: "Failed to hide main window: <reason>".
  virtual base::Result<void> hide_main_window() = 0;
  // Creates the window `workspace-selector`, or focuses it when it exists. Errors: "Failed to create
  // workspace selector window: <reason>", "Failed to focus workspace selector window: <reason>".
  virtual base::Result<void> create_workspace_selector_window() = 0;
  // Styles, sizes and centres the window `main`, then shows and focuses it. Errors: "Main window not
  // found", "Failed to show main window: <reason>", "Failed to focus main window: <reason>".
  virtual base::Result<void> setup_main_window() = 0;
  // Closes the window labelled `label` when it exists (no window is no error). Error: the window
  // system's text.
  virtual base::Result<void> close_window_if_open(std::string_view label) = 0;

  // Lets the front end's file access, and then its asset access, read `directory` and everything below
  // it. Errors: the scope's text.
  virtual base::Result<void> allow_directory_in_fs_scope(const std::filesystem::path& directory) = 0;
  virtual base::Result<void> allow_directory_in_asset_scope(const std::filesystem::path& directory) = 0;

  // Whether the user picked the folder `folder` (canonical) in the shell's folder picker during this run.
  virtual bool was_folder_picked(const std::filesystem::path& folder) const = 0;
};

// Allows the workspace folder `folder` and its hidden directory in the file and asset scopes, the
// root first, each in the file scope and then the asset scope. Errors: "Failed to resolve workspace
// directory <folder> for scope permissions: <reason>", the hidden directory's check, "Failed to allow
// directory <dir> in fs scope: <reason>", "Failed to allow directory <dir> in asset scope: <reason>".
base::Result<void> allow_workspace_scopes(WindowShell& shell, std::string_view folder);

}  // namespace veltra::desktop::shell
