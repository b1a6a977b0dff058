// Thread-local slot behind the task configuration seam.
#include "veltra/base/i18n/task_config.hpp"

#include <nlohmann/json.hpp>

namespace veltra::base {

namespace {
thread_local TaskConfig installed;
}

TaskConfig current_task_config() { return installed; }

const nlohmann::json* task_config_value(std::string_view key) {
  if (!installed || !installed->is_object()) return nullptr;
  auto it = installed->find(key);
  return it == installed->end() ? nullptr : &*it;
}

TaskConfigScope::TaskConfigScope(TaskConfig config) : previous_(std::move(installed)) {
  installed = std::move(config);
}

TaskConfigScope::~TaskConfigScope() { installed = std::move(previous_); }

}  // namespace veltra::base
