// The indexing progress texts: phase names, the understanding percent and the stop message.
#include "veltra/core/indexing/indexing_progress.hpp"

#include <string_view>
#include <vector>

#include <gtest/gtest.h>

namespace veltra::core {
namespace {

TEST(IndexingProgress, PhasesAndUnderstandingPercent) {
  EXPECT_EQ(understanding_video_percent(40, 50), 52U);
  EXPECT_EQ(understanding_video_percent(40, 100), 64U);
  EXPECT_EQ(understanding_video_percent(40, 0), 40U);
  EXPECT_EQ(understanding_video_percent(0, 255), 61U);
  std::vector<std::string_view> names;
  for (auto phase : {FrameVectorizationPhase::collecting_frames, FrameVectorizationPhase::extracting_frames,
                     FrameVectorizationPhase::saving_frames, FrameVectorizationPhase::loading_image_model,
                     FrameVectorizationPhase::embedding_frames, FrameVectorizationPhase::completed}) {
    names.push_back(frame_vectorization_phase_name(phase));
  }
  EXPECT_EQ(names, (std::vector<std::string_view>{"CollectingFrames", "ExtractingFrames", "SavingFrames",
                                                  "LoadingImageModel", "EmbeddingFrames", "Completed"}));
  EXPECT_EQ(vectorization_stopped_message(FrameVectorizationPhase::saving_frames, "/w/a.mp4", 1500),
            "Video vectorization stopped before completion: stage=SavingFrames, file=/w/a.mp4, stage_elapsed_ms=1500");
  EXPECT_EQ(vectorization_stopped_message(std::nullopt, "a.mp4", 0),
            "Video vectorization stopped before completion: stage=none, file=a.mp4, stage_elapsed_ms=0");
}

}  // namespace
}  // namespace veltra::core
