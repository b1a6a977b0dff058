// The narrowing of stored ids to the front end's 32 bits.
#include "veltra/models/identifiers/checked_ids.hpp"

#include <string>
#include <utility>

namespace veltra::models {

base::Result<std::int32_t> checked_i32_id(std::string_view label, std::int64_t value) {
  if (!std::in_range<std::int32_t>(value)) {
    return base::fail(std::string(label) + " is out of i32 range: " + std::to_string(value));
  }
  return static_cast<std::int32_t>(value);
}

}  // namespace veltra::models
