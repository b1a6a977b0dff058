// The per-video summary configuration (which sections an AI note has), as stored with each note
// revision, kept in the configuration store for favourites processing, carried in the summary task's
// parameters and passed by the summary commands.
//
// Invariants: an absent `selections` is the empty list (null is an error); what an empty list means for
// the summary (its default sections) belongs to the summary. Lives beside the task records because the
// summary task's parameters hold it.
#pragma once

#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::core {

struct VideoSummaryOptions {
  // Each element is one section option (`section`, `enabled`, `prompt`).
  std::vector<JsonValue> selections;  // typed as VideoSummarySectionOption once merged
  bool operator==(const VideoSummaryOptions&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoSummaryOptions>) {
  return record<VideoSummaryOptions>("VideoSummaryOptions")
      .fields(defaulted_field("selections", &VideoSummaryOptions::selections))
      .doc(" The per-video summary configuration chosen in the summary dialog.");
}

// The options a summary task takes when its parameters give none: the sections "overview", "chapters",
// "conclusions" and "questions", in this order, each enabled and without its own prompt.
VideoSummaryOptions default_summary_task_options();

}  // namespace veltra::core
