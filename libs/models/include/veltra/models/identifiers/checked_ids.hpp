// Identifiers at the front-end boundary are signed 32-bit; SQLite keeps them as 64-bit integers. Every
// record reader narrows a row id through this one check, so an out-of-range id is an error naming its
// column rather than a silently wrapped number.
#pragma once

#include <cstdint>
#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::models {

// `value` as a signed 32-bit id, or the error "<label> is out of i32 range: <value>".
base::Result<std::int32_t> checked_i32_id(std::string_view label, std::int64_t value);

}  // namespace veltra::models
