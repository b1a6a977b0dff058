// The window shell of a program without windows (the developer entries, tests): it keeps the state a
// windowed shell has (which windows exist and are visible, which folders the scopes allow, which
// folders the user picked) and logs each window action at info level under "veltra::shell" instead
// of performing it. A test can make one operation fail with a given reason to check how callers
// report it.
//
// The application starts with both windows present, `main` hidden and `workspace-selector` visible,
// as a windowed start-up leaves them. Thread-safe: one mutex guards all state.
#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "shell/window_shell.hpp"

namespace veltra::desktop::shell {

class HeadlessWindowShell final : public WindowShell {
 public:
  // The operations a test can make fail.
  enum class Operation { hide_main, create_selector, focus_selector, show_main, focus_main, close_window, fs_scope, asset_scope };

  HeadlessWindowShell();

  base::Result<void> hide_main_window() override;
  base::Result<void> create_workspace_selector_window() override;
  base::Result<void> setup_main_window() override;
  base::Result<void> close_window_if_open(std::string_view label) override;
  base::Result<void> allow_directory_in_fs_scope(const std::filesystem::path& directory) override;
  base::Result<void> allow_directory_in_asset_scope(const std::filesystem::path& directory) override;
  bool was_folder_picked(const std::filesystem::path& folder) const override;

  // Records that the user picked `folder` in the folder picker (what the picker does once it lands).
  void record_picked_folder(const std::filesystem::path& folder);
  // Makes every later call of `operation` fail with `reason` (the window system's text).
  void fail_operation(Operation operation, std::string reason);

  // Whether the window `label` exists, and whether it is visible.
  bool has_window(std::string_view label) const;
  bool is_visible(std::string_view label) const;
  // The directories allowed so far in the file scope and in the asset scope.
  std::set<std::filesystem::path> fs_scope() const;
  std::set<std::filesystem::path> asset_scope() const;
  // Every window action performed so far, in order ("hide main", "create workspace-selector",
  // "focus workspace-selector", "show main", "focus main", "close workspace-selector").
  std::vector<std::string> actions() const;

 private:
  std::optional<std::string> failure_locked(Operation operation) const;
  void act_locked(std::string action);

  mutable std::mutex mutex_;
  std::map<std::string, bool, std::less<>> windows_;  // label -> visible
  std::set<std::filesystem::path> fs_scope_;
  std::set<std::filesystem::path> asset_scope_;
  std::set<std::filesystem::path> picked_;
  std::map<Operation, std::string> failures_;
  std::vector<std::string> actions_;
};

}  // namespace veltra::desktop::shell
