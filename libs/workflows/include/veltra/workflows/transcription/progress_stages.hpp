// The stage names that long tasks report in the `stage` of their progress detail, and how a stage's
// own progress maps onto the task's percentage: recognition fills 0 to 85, the speaker pass 85 to 90,
// the subtitle vector pass 90 to 100, and a summary run moves the bar from 5 % to 88 %.
//
// Engine progress is an unsigned percentage; values above 100 count as 100. Divisions are integer
// divisions that drop the remainder. Pure functions; the reporters that emit the values are built with
// the task handlers.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace veltra::workflows {

inline constexpr std::string_view stage_extracting_audio = "extractingAudio";
inline constexpr std::string_view stage_uploading_audio = "uploadingAudio";
inline constexpr std::string_view stage_transcribing = "transcribing";
inline constexpr std::string_view stage_finalizing = "finalizing";
inline constexpr std::string_view stage_recognizing_speakers = "recognizingSpeakers";
inline constexpr std::string_view stage_vectorizing = "vectorizing";
inline constexpr std::string_view stage_generating = "generating";

// A stage and the task percentage (0 to 100) that one engine progress value gives.
struct StageProgress {
  std::string_view stage;
  std::uint32_t task_percent = 0;

  // The progress fraction sent with the stage: task_percent / 100.
  double fraction() const { return static_cast<double>(task_percent) / 100.0; }
  bool operator==(const StageProgress&) const = default;
};

// Hosted recognition: "extractingAudio" (p 0-1), "uploadingAudio" (2-5), "transcribing" (6-79),
// "finalizing" (80 and up); p x 85 / 100.
StageProgress remote_recognition_progress(std::uint32_t p);
// Local recognition: "transcribing"; p x 85 / 100.
StageProgress local_recognition_progress(std::uint32_t p);
// Speaker pass of either recognition: "recognizingSpeakers"; 85 + p / 20.
StageProgress speaker_pass_progress(std::uint32_t p);
// Subtitle vector pass of either recognition: "vectorizing"; 90 + p / 10.
StageProgress vector_pass_progress(std::uint32_t p);

// The progress a summary run sends for the generation fraction x ("generating"): none without x,
// otherwise 0.05 + 0.83 x min(100, max(0, 100 x)) / 100 (a fraction that is not a number counts as 0).
std::optional<double> summary_progress_fraction(std::optional<double> x);

}  // namespace veltra::workflows
