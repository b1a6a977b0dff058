// The completeness check of stored `url_processing` parameters (see the header).
#include "veltra/core/task_parameters/url_processing_parameters.hpp"

#include <cstdint>
#include <limits>
#include <string>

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

}  // namespace veltra::core
