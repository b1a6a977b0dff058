// The plain error texts of the byte-range check of model downloads. Each is the whole error text, with
// no code and no detail (build the error with base::error_from_message).
#pragma once

#include <string_view>

namespace veltra::servers {

inline constexpr std::string_view invalid_range_start_text = "Invalid range start";
inline constexpr std::string_view invalid_range_end_text = "Invalid range end";
inline constexpr std::string_view invalid_model_byte_range_text = "Invalid model byte range";
inline constexpr std::string_view model_range_too_large_text = "Model range is too large";

}  // namespace veltra::servers
