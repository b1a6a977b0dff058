// The progress of a subtitle vectorisation run as the front end receives it (the payload of the
// event "subtitle-vectorization-progress") and the localised log line that goes with each report.
// Emitting the event and the log line is the business of the caller that holds the application.
//
// Invariants: the payload's keys are written in the order completed, total, progressPercent,
// elapsedMs; the log line fills `completed`, `total` and `percent` in decimal.
#pragma once

#include <cstdint>
#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

// How far a vectorisation run has come: passages done and in all, the percentage, and the
// milliseconds since the run started.
struct SubtitleVectorizationProgress {
  std::uint32_t completed = 0;
  std::uint32_t total = 0;
  std::uint8_t progress_percent = 0;
  std::uint32_t elapsed_ms = 0;
  bool operator==(const SubtitleVectorizationProgress&) const = default;
};
constexpr auto describe_type(std::type_identity<SubtitleVectorizationProgress>) {
  using namespace veltra::base;
  using R = SubtitleVectorizationProgress;
  return record<R>("SubtitleVectorizationProgress")
      .fields(required_field("completed", &R::completed), required_field("total", &R::total),
              required_field("progressPercent", &R::progress_percent), required_field("elapsedMs", &R::elapsed_ms));
}

// The event that carries a `SubtitleVectorizationProgress`.
inline constexpr std::string_view kSubtitleVectorizationProgressEvent = "subtitle-vectorization-progress";

// The info-level log line of one report: `rust.subtitle_vectorization.log.progress` in the current
// language ("Vectorized subtitle 3/12 (25%)").
std::string subtitle_vectorization_progress_line(const SubtitleVectorizationProgress& progress);

}  // namespace veltra::models

// Built once, in src/subtitle_search/subtitle_vectorization_progress.cpp.
VELTRA_EXTERN_RECORD(veltra::models::SubtitleVectorizationProgress)
