// The `_cliConfig` and link-task completion readers (see the header).
#include "veltra/core/task_parameters/task_parameter_readers.hpp"

#include <utility>

namespace veltra::core {
namespace {

// The member `key` of `value`, or null when `value` is not an object or lacks it.
const nlohmann::json& member_or_null(const nlohmann::json& value, const char* key) {
  static const nlohmann::json null_value;
  if (!value.is_object()) return null_value;
  const auto it = value.find(key);
  return it == value.end() ? null_value : *it;
}

}  // namespace

std::optional<nlohmann::json> cli_config_of(nlohmann::json parameters) {
  if (!parameters.is_object()) return std::nullopt;
  const auto it = parameters.find("_cliConfig");
  if (it == parameters.end()) return std::nullopt;
  return std::move(*it);
}

nlohmann::ordered_json link_task_completion_fields(const nlohmann::json& parameters,
                                                   const std::optional<std::string>& result_json) {
  nlohmann::json result;  // null: absent or not JSON
  if (result_json) {
    result = nlohmann::json::parse(*result_json, nullptr, /*allow_exceptions=*/false);
    if (result.is_discarded()) result = nullptr;
  }
  const nlohmann::json& relative_path = member_or_null(result, "relativePath");
  const nlohmann::json& notify = member_or_null(parameters, "notifyWhenReady");
  const bool notify_when_ready = notify.is_boolean() && notify.get<bool>() && relative_path.is_string();

  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
  fields["action"] = nlohmann::ordered_json(member_or_null(parameters, "action"));
  fields["relativePath"] = nlohmann::ordered_json(relative_path);
  fields["notifyWhenReady"] = notify_when_ready;
  return fields;
}

}  // namespace veltra::core
