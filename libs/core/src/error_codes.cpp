// Constructors of the shared bare error codes.
#include "veltra/core/error_codes.hpp"

#include <string>

namespace veltra::core {

Error error_from_message(std::string_view message) { return Error{std::string(message)}; }
Error video_download_failed() { return error_from_message(video_download_failed_code); }
Error video_download_invalid_url() { return error_from_message(video_download_invalid_url_code); }
Error summary_cache_miss() { return error_from_message(summary_cache_miss_code); }

}  // namespace veltra::core
