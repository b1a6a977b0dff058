// Checks and filters over parsed JSON values (see the header).
#include "veltra/core/task_parameters/json_checks.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string_view>

namespace veltra::core {
namespace {

const nlohmann::json& value_at(const nlohmann::json& value, const char* key) {
  static const nlohmann::json null_value;
  if (!value.is_object()) return null_value;
  const auto it = value.find(key);
  return it == value.end() ? null_value : *it;
}

bool fits_signed_64(const nlohmann::json& value) {
  if (value.is_number_unsigned()) {
    return value.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  }
  return value.is_number_integer();
}

}  // namespace

bool url_processing_parameters_complete(const base::JsonResult<nlohmann::json>& parsed) {
  if (!parsed) return false;
  if (!fits_signed_64(value_at(*parsed, "workspaceId"))) return false;
  if (!value_at(*parsed, "url").is_string()) return false;
  const nlohmann::json& action = value_at(*parsed, "action");
  if (!action.is_string()) return false;
  const std::string& text = action.get_ref<const std::string&>();
  return text == "transcribe" || text == "summarize" || text == "download";
}

void drop_keyframe_selections(std::vector<nlohmann::json>& selections) {
  std::erase_if(selections, [](const nlohmann::json& entry) {
    const nlohmann::json& section = value_at(entry, "section");
    return section.is_string() && section.get_ref<const std::string&>() == "identify_keyframes";
  });
}

std::vector<std::pair<std::string, std::string>> public_env_entries(
    const std::vector<std::pair<std::string, std::string>>& entries) {
  std::vector<std::pair<std::string, std::string>> out;
  for (const auto& entry : entries) {
    if (std::string_view(entry.first).starts_with("PUBLIC_")) out.push_back(entry);
  }
  return out;
}

}  // namespace veltra::core
