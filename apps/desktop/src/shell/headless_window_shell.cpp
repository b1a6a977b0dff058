// The headless window shell: window and scope state in memory, actions logged.
#include "shell/headless_window_shell.hpp"

#include <utility>

#include "veltra/base/logging/log.hpp"

namespace veltra::desktop::shell {

namespace {
constexpr std::string_view log_target = "veltra::shell";
}  // namespace

HeadlessWindowShell::HeadlessWindowShell() {
  windows_.emplace(std::string(main_window_label), false);
  windows_.emplace(std::string(workspace_selector_label), true);
}

std::optional<std::string> HeadlessWindowShell::failure_locked(Operation operation) const {
  const auto found = failures_.find(operation);
  if (found == failures_.end()) return std::nullopt;
  return found->second;
}

void HeadlessWindowShell::act_locked(std::string action) {
  VELTRA_LOG_INFO(log_target, "headless shell: " + action);
  actions_.push_back(std::move(action));
}

base::Result<void> HeadlessWindowShell::hide_main_window() {
  std::lock_guard lock(mutex_);
  if (auto failure = failure_locked(Operation::hide_main)) return base::fail("Failed to hide main window: " + *failure);
  const auto main = windows_.find(main_window_label);
  if (main == windows_.end()) return {};
  main->second = false;
  act_locked("hide main");
  return {};
}

base::Result<void> HeadlessWindowShell::create_workspace_selector_window() {
  std::lock_guard lock(mutex_);
  const auto selector = windows_.find(workspace_selector_label);
  if (selector != windows_.end()) {
    if (auto failure = failure_locked(Operation::focus_selector)) {
      return base::fail("Failed to focus workspace selector window: " + *failure);
    }
    selector->second = true;
    act_locked("focus workspace-selector");
    return {};
  }
  if (auto failure = failure_locked(Operation::create_selector)) {
    return base::fail("Failed to create workspace selector window: " + *failure);
  }
  windows_.emplace(std::string(workspace_selector_label), true);
  act_locked("create workspace-selector");
  return {};
}

base::Result<void> HeadlessWindowShell::setup_main_window() {
  std::lock_guard lock(mutex_);
  const auto main = windows_.find(main_window_label);
  if (main == windows_.end()) return base::fail("Main window not found");
  if (auto failure = failure_locked(Operation::show_main)) return base::fail("Failed to show main window: " + *failure);
  main->second = true;
  act_locked("show main");
  if (auto failure = failure_locked(Operation::focus_main)) return base::fail("Failed to focus main window: " + *failure);
  act_locked("focus main");
  return {};
}

base::Result<void> HeadlessWindowShell::close_window_if_open(std::string_view label) {
  std::lock_guard lock(mutex_);
  const auto window = windows_.find(label);
  if (window == windows_.end()) return {};
  if (auto failure = failure_locked(Operation::close_window)) return base::fail(*failure);
  windows_.erase(window);
  act_locked("close " + std::string(label));
  return {};
}

base::Result<void> HeadlessWindowShell::allow_directory_in_fs_scope(const std::filesystem::path& directory) {
  std::lock_guard lock(mutex_);
  if (auto failure = failure_locked(Operation::fs_scope)) return base::fail(*failure);
  fs_scope_.insert(directory);
  return {};
}

base::Result<void> HeadlessWindowShell::allow_directory_in_asset_scope(const std::filesystem::path& directory) {
  std::lock_guard lock(mutex_);
  if (auto failure = failure_locked(Operation::asset_scope)) return base::fail(*failure);
  asset_scope_.insert(directory);
  return {};
}

bool HeadlessWindowShell::was_folder_picked(const std::filesystem::path& folder) const {
  std::lock_guard lock(mutex_);
  return picked_.contains(folder);
}

void HeadlessWindowShell::record_picked_folder(const std::filesystem::path& folder) {
  std::lock_guard lock(mutex_);
  picked_.insert(folder);
}

void HeadlessWindowShell::fail_operation(Operation operation, std::string reason) {
  std::lock_guard lock(mutex_);
  failures_[operation] = std::move(reason);
}

bool HeadlessWindowShell::has_window(std::string_view label) const {
  std::lock_guard lock(mutex_);
  return windows_.contains(label);
}

bool HeadlessWindowShell::is_visible(std::string_view label) const {
  std::lock_guard lock(mutex_);
  const auto window = windows_.find(label);
  return window != windows_.end() && window->second;
}

std::set<std::filesystem::path> HeadlessWindowShell::fs_scope() const {
  std::lock_guard lock(mutex_);
  return fs_scope_;
}

std::set<std::filesystem::path> HeadlessWindowShell::asset_scope() const {
  std::lock_guard lock(mutex_);
  return asset_scope_;
}

std::vector<std::string> HeadlessWindowShell::actions() const {
  std::lock_guard lock(mutex_);
  return actions_;
}

}  // namespace veltra::desktop::shell
