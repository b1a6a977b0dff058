// Stage and percentage mapping of the transcription and summary progress reporters.
#include "veltra/workflows/transcription/progress_stages.hpp"

#include <algorithm>
#include <cmath>

namespace veltra::workflows {

namespace {
std::uint32_t clamp_percent(std::uint32_t p) { return std::min<std::uint32_t>(p, 100); }
}  // namespace

StageProgress remote_recognition_progress(std::uint32_t p) {
  p = clamp_percent(p);
  std::string_view stage = stage_finalizing;
  if (p <= 1) {
    stage = stage_extracting_audio;
  } else if (p <= 5) {
    stage = stage_uploading_audio;
  } else if (p <= 79) {
    stage = stage_transcribing;
  }
  return {stage, p * 85 / 100};
}

StageProgress local_recognition_progress(std::uint32_t p) { return {stage_transcribing, clamp_percent(p) * 85 / 100}; }

StageProgress speaker_pass_progress(std::uint32_t p) { return {stage_recognizing_speakers, 85 + clamp_percent(p) / 20}; }

StageProgress vector_pass_progress(std::uint32_t p) { return {stage_vectorizing, 90 + clamp_percent(p) / 10}; }

std::optional<double> summary_progress_fraction(std::optional<double> x) {
  if (!x) return std::nullopt;
  const double percent = std::isnan(*x) ? 0.0 : std::min(100.0, std::max(0.0, 100.0 * *x));
  return 0.05 + 0.83 * percent / 100.0;
}

}  // namespace veltra::workflows
