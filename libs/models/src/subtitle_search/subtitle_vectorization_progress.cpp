// The vectorisation progress payload's reader and writer, and its log line.
#include "veltra/models/subtitle_search/subtitle_vectorization_progress.hpp"

#include "veltra/base/i18n/messages.hpp"

namespace veltra::models {

std::string subtitle_vectorization_progress_line(const SubtitleVectorizationProgress& progress) {
  const std::string completed = std::to_string(progress.completed);
  const std::string total = std::to_string(progress.total);
  const std::string percent = std::to_string(progress.progress_percent);
  return base::translate_with_args("rust.subtitle_vectorization.log.progress", std::nullopt,
                                   {{"completed", completed}, {"total", total}, {"percent", percent}});
}

}  // namespace veltra::models

VELTRA_INSTANTIATE_RECORD(veltra::models::SubtitleVectorizationProgress)
