// Progress records, media types, step budgets and step timings of media indexing.
#include "veltra/core/indexing/media_indexer.hpp"

#include <cmath>
#include <utility>

#include <nlohmann/json.hpp>

VELTRA_INSTANTIATE_RECORD(veltra::core::WorkspaceIndexProgress)

namespace veltra::core {

std::int32_t index_progress_percent(std::int32_t completed, std::int32_t total) {
  if (total < 1) return 0;
  const double percent = std::round(static_cast<double>(completed) / static_cast<double>(total) * 100.0);
  return static_cast<std::int32_t>(std::clamp(percent, 0.0, 100.0));
}

WorkspaceIndexProgress make_workspace_index_progress(std::int32_t workspace_id, std::string phase,
                                                     const IndexProgressCounts& counts,
                                                     std::optional<std::string> current_file_path,
                                                     std::optional<std::string> current_media_type,
                                                     std::optional<std::string> current_step_label,
                                                     std::optional<std::string> message) {
  return {workspace_id,
          std::move(phase),
          counts.discovered,
          counts.indexed,
          counts.failed,
          counts.total_steps,
          counts.completed_steps,
          index_progress_percent(counts.completed_steps, counts.total_steps),
          std::move(current_file_path),
          std::move(current_media_type),
          std::move(current_step_label),
          std::move(message)};
}

std::int32_t index_step_budget(std::string_view media_type, const MediaIndexOptions& options) {
  if (media_type != "video") return 6;
  const std::int32_t base = options.face_pass ? 209 : 107;
  return base + (options.video_understanding ? 24 : 0);
}

void IndexStepTimings::record(IndexStepTiming timing) {
  std::lock_guard lock(mutex_);
  steps_.push_back(std::move(timing));
}

std::string IndexStepTimings::to_json() const {
  nlohmann::ordered_json steps = nlohmann::ordered_json::array();
  std::lock_guard lock(mutex_);
  for (const IndexStepTiming& step : steps_) {
    steps.push_back({{"step", step.step}, {"elapsed_ms", step.elapsed_ms}, {"completed", step.completed}});
  }
  return steps.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

std::string media_indexer_unavailable_error() {
  return "NOT_IMPLEMENTED: media indexing is not available in this build yet";
}

}  // namespace veltra::core
