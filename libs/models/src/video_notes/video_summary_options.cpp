// Default summary options of a summary task (video_summary_options.hpp).
#include "veltra/models/video_notes/video_summary_options.hpp"

namespace veltra::models {

VideoSummaryOptions default_summary_task_options() {
  VideoSummaryOptions options;
  for (const char* section : {"overview", "chapters", "conclusions", "questions"}) {
    options.selections.push_back(VideoSummarySectionOption{section, true, std::nullopt});
  }
  return options;
}

}  // namespace veltra::models

VELTRA_INSTANTIATE_RECORD(veltra::models::VideoSummarySectionOption)
VELTRA_INSTANTIATE_RECORD(veltra::models::VideoSummaryOptions)
