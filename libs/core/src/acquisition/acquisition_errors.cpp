// Constructors of the bare error codes of video acquisition.
#include "veltra/core/acquisition/acquisition_errors.hpp"

namespace veltra::core {

base::Error video_download_failed() { return base::error_from_message(video_download_failed_code); }
base::Error video_download_invalid_url() { return base::error_from_message(video_download_invalid_url_code); }

}  // namespace veltra::core
