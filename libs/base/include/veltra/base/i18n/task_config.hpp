// The task-local configuration seam.
//
// While a task runs, the `_cliConfig` object of its parameters overrides configuration lookups (the
// message language, configuration-store keys) for the code running inside that task and for no other
// task. The overrides live in a thread-local slot: a `TaskConfigScope` installs them for the current
// thread and restores what was there before when it ends. Work that a task hands to another thread
// takes its overrides along explicitly with `bind_task_config`.
#pragma once

#include <functional>
#include <memory>
#include <string_view>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace veltra::base {

// Shared, immutable overrides; null when no task (or a task without `_cliConfig`) is running.
using TaskConfig = std::shared_ptr<const nlohmann::json>;

// The overrides visible on this thread, or null.
TaskConfig current_task_config();

// The value of `key` in the visible overrides, or null when there are none or the key is absent.
// The pointer stays valid while the overrides it came from are installed.
const nlohmann::json* task_config_value(std::string_view key);

// Installs `config` (null clears) on this thread for the lifetime of the scope.
class TaskConfigScope {
 public:
  explicit TaskConfigScope(TaskConfig config);
  ~TaskConfigScope();
  TaskConfigScope(const TaskConfigScope&) = delete;
  TaskConfigScope& operator=(const TaskConfigScope&) = delete;

 private:
  TaskConfig previous_;
};

// Wraps `work` so that it runs under the overrides visible now, wherever it is called later.
template <class F>
auto bind_task_config(F work) {
  return [config = current_task_config(), work = std::move(work)](auto&&... args) mutable {
    TaskConfigScope scope(config);
    return work(std::forward<decltype(args)>(args)...);
  };
}

}  // namespace veltra::base
