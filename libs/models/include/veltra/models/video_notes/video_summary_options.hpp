// The per-video summary configuration (which sections an AI note has), as stored with each note
// revision, kept in the configuration store for favourites processing, carried in the summary task's
// parameters and passed by the summary commands.
//
// Invariants: an absent `selections` is the empty list (null is an error); what an empty list means for
// the summary (its default sections) belongs to the summary. Lives beside the task records because the
// summary task's parameters hold it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

// One section choice from the summary dialog: whether it is generated and its prompt override.
struct VideoSummarySectionOption {
  std::string section;
  bool enabled = true;
  std::optional<std::string> prompt;
  bool operator==(const VideoSummarySectionOption&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoSummarySectionOption>) {
  using namespace veltra::base;
  using R = VideoSummarySectionOption;
  return record<R>("VideoSummarySectionOption")
      .fields(required_field("section", &R::section), defaulted_field("enabled", &R::enabled),
              defaulted_field("prompt", &R::prompt))
      .doc("One section choice from the summary dialog: whether it is generated and its prompt override.");
}

// The per-video summary configuration: its section choices, in order.
struct VideoSummaryOptions {
  std::vector<VideoSummarySectionOption> selections;
  bool operator==(const VideoSummaryOptions&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoSummaryOptions>) {
  using namespace veltra::base;
  return record<VideoSummaryOptions>("VideoSummaryOptions")
      .fields(defaulted_field("selections", &VideoSummaryOptions::selections))
      .doc(" The per-video summary configuration chosen in the summary dialog.");
}

// The options a summary task takes when its parameters give none: the sections "overview", "chapters",
// "conclusions" and "questions", in this order, each enabled and without its own prompt.
VideoSummaryOptions default_summary_task_options();

}  // namespace veltra::models

// Built once, in src/video_notes/video_summary_options.cpp.
VELTRA_EXTERN_RECORD(veltra::models::VideoSummarySectionOption)
VELTRA_EXTERN_RECORD(veltra::models::VideoSummaryOptions)
