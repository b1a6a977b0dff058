// The bare error codes of video acquisition. Each is the whole error text, with no detail after it;
// a caller that adds a detail writes "CODE: detail" through Error::with_code.
#pragma once

#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

inline constexpr std::string_view video_download_failed_code = "VIDEO_DOWNLOAD_FAILED";
inline constexpr std::string_view video_download_invalid_url_code = "VIDEO_DOWNLOAD_INVALID_URL";

// A download step failed without a more specific code.
base::Error video_download_failed();
// A link that video acquisition cannot place as a video link.
base::Error video_download_invalid_url();

}  // namespace veltra::core
