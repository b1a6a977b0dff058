// Names and log texts of the frame vectorisation phases.
#include "veltra/core/indexing/indexing_progress.hpp"

#include <fmt/format.h>

namespace veltra::core {

std::string_view frame_vectorization_phase_name(FrameVectorizationPhase phase) {
  switch (phase) {
    case FrameVectorizationPhase::collecting_frames: return "CollectingFrames";
    case FrameVectorizationPhase::extracting_frames: return "ExtractingFrames";
    case FrameVectorizationPhase::saving_frames: return "SavingFrames";
    case FrameVectorizationPhase::loading_image_model: return "LoadingImageModel";
    case FrameVectorizationPhase::embedding_frames: return "EmbeddingFrames";
    case FrameVectorizationPhase::completed: return "Completed";
  }
  return "none";
}

std::string vectorization_stopped_message(std::optional<FrameVectorizationPhase> reached, std::string_view file,
                                          std::uint64_t stage_elapsed_ms) {
  const std::string_view stage = reached ? frame_vectorization_phase_name(*reached) : std::string_view("none");
  return fmt::format("Video vectorization stopped before completion: stage={}, file={}, stage_elapsed_ms={}", stage,
                     file, stage_elapsed_ms);
}

}  // namespace veltra::core
