// Constructors of the shared bare error codes.
#include "veltra/core/acquisition/error_codes.hpp"

#include <string>

namespace veltra::core {

base::Error error_from_message(std::string_view message) { return base::Error{std::string(message)}; }
base::Error video_download_failed() { return error_from_message(video_download_failed_code); }
base::Error video_download_invalid_url() { return error_from_message(video_download_invalid_url_code); }
base::Error summary_cache_miss() { return error_from_message(summary_cache_miss_code); }

}  // namespace veltra::core
