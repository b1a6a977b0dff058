// Bare error codes shared by several subsystems, each the whole error text with no detail after it
// (where a caller adds a detail it writes "CODE: detail" through Error::with_code), and the plain
// texts of the model download range check.
#pragma once

#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

inline constexpr std::string_view video_download_failed_code = "VIDEO_DOWNLOAD_FAILED";
inline constexpr std::string_view video_download_invalid_url_code = "VIDEO_DOWNLOAD_INVALID_URL";
inline constexpr std::string_view summary_cache_miss_code = "SUMMARY_CACHE_MISS";

inline constexpr std::string_view invalid_range_start_text = "Invalid range start";
inline constexpr std::string_view invalid_range_end_text = "Invalid range end";
inline constexpr std::string_view invalid_model_byte_range_text = "Invalid model byte range";
inline constexpr std::string_view model_range_too_large_text = "Model range is too large";

// A download step failed without a more specific code.
base::Error video_download_failed();
// A link that video acquisition cannot place as a video link.
base::Error video_download_invalid_url();
// The shared-summary path found no shared summary.
base::Error summary_cache_miss();
// An error whose whole text is the given fixed message (the range texts above, or a code).
base::Error error_from_message(std::string_view message);

}  // namespace veltra::core
