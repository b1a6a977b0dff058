// Progress pieces of media indexing: the phases of a frame vectorisation run with their diagnostic
// names and the log line of a run that stopped early, and the file percentage reported while the
// visual model understands a video. Pure functions; the reporting itself is the indexing run's.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace veltra::core {

// Phases of a frame vectorisation run, in the order a run moves through them.
enum class FrameVectorizationPhase : std::uint8_t {
  collecting_frames, extracting_frames, saving_frames, loading_image_model, embedding_frames, completed
};

// "CollectingFrames", "ExtractingFrames", "SavingFrames", "LoadingImageModel", "EmbeddingFrames",
// "Completed".
std::string_view frame_vectorization_phase_name(FrameVectorizationPhase phase);

// "Video vectorization stopped before completion: stage=<phase or none>, file=<file>,
// stage_elapsed_ms=<ms>", logged when a run ends before completion.
std::string vectorization_stopped_message(std::optional<FrameVectorizationPhase> reached, std::string_view file,
                                          std::uint64_t stage_elapsed_ms);

// The file's progress while the visual model reports q percent: base + q x 24 / 100 (integer division).
constexpr std::uint32_t understanding_video_percent(std::uint32_t base, std::uint8_t q) {
  return base + static_cast<std::uint32_t>(q) * 24U / 100U;
}

}  // namespace veltra::core
