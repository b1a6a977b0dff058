// Result-returning entry of the generic value parser.
#include "veltra/base/json/json_reader.hpp"

namespace veltra::base {

JsonResult<nlohmann::json> parse_json_value(std::string_view text) {
  nlohmann::json value;
  JsonReadError error;
  if (!parse_json_value_into(text, value, error)) return std::unexpected(std::move(error));
  return value;
}

}  // namespace veltra::base
