// Stage names and task percentages of the transcription and summary progress reporters.
#include <vector>

#include <gtest/gtest.h>

#include "veltra/workflows/transcription/progress_stages.hpp"

namespace veltra::workflows {
namespace {

TEST(ProgressStages, RemoteRecognition) {
  struct Case {
    std::uint32_t p;
    std::string_view stage;
    std::uint32_t percent;
  };
  for (const Case& c : {Case{0, "extractingAudio", 0}, Case{1, "extractingAudio", 0}, Case{2, "uploadingAudio", 1},
                        Case{5, "uploadingAudio", 4}, Case{6, "transcribing", 5}, Case{79, "transcribing", 67},
                        Case{80, "finalizing", 68}, Case{100, "finalizing", 85}, Case{150, "finalizing", 85}}) {
    EXPECT_EQ(remote_recognition_progress(c.p), (StageProgress{c.stage, c.percent})) << c.p;
  }
  EXPECT_DOUBLE_EQ(remote_recognition_progress(50).fraction(), 0.42);
}

TEST(ProgressStages, LocalSpeakerAndVectorPasses) {
  EXPECT_EQ(local_recognition_progress(0), (StageProgress{"transcribing", 0}));
  EXPECT_EQ(local_recognition_progress(50), (StageProgress{"transcribing", 42}));
  EXPECT_EQ(local_recognition_progress(1000), (StageProgress{"transcribing", 85}));
  EXPECT_EQ(speaker_pass_progress(0), (StageProgress{"recognizingSpeakers", 85}));
  EXPECT_EQ(speaker_pass_progress(39), (StageProgress{"recognizingSpeakers", 86}));
  EXPECT_DOUBLE_EQ(speaker_pass_progress(39).fraction(), 0.86);
  EXPECT_EQ(speaker_pass_progress(100), (StageProgress{"recognizingSpeakers", 90}));
  EXPECT_EQ(vector_pass_progress(99), (StageProgress{"vectorizing", 99}));
  EXPECT_EQ(vector_pass_progress(100), (StageProgress{"vectorizing", 100}));
  EXPECT_EQ(vector_pass_progress(400), (StageProgress{"vectorizing", 100}));
}

TEST(ProgressStages, Summary) {
  struct Case {
    std::optional<double> x;
    std::optional<double> sent;
  };
  for (const Case& c : {Case{0.5, 0.465}, Case{1.7, 0.88}, Case{-0.2, 0.05}, Case{0.0, 0.05}, Case{1.0, 0.88},
                        Case{std::numeric_limits<double>::quiet_NaN(), 0.05},
                        Case{std::numeric_limits<double>::infinity(), 0.88}, Case{std::nullopt, std::nullopt}}) {
    const auto sent = summary_progress_fraction(c.x);
    ASSERT_EQ(sent.has_value(), c.sent.has_value());
    if (sent) {
      EXPECT_NEAR(*sent, *c.sent, 1e-12) << (c.x ? *c.x : -1);
    }
  }
  EXPECT_EQ(stage_generating, "generating");
}

}  // namespace
}  // namespace veltra::workflows
