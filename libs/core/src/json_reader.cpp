// Result-returning entry of the generic value parser.
#include "veltra/core/json_reader.hpp"

namespace veltra::core {

JsonResult<nlohmann::json> parse_json_value(std::string_view text) {
  nlohmann::json value;
  JsonReadError error;
  if (!parse_json_value_into(text, value, error)) return std::unexpected(std::move(error));
  return value;
}

}  // namespace veltra::core
