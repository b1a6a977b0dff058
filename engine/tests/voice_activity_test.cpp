// Voice activity with the Silero model on real speech from espeak-ng.
#include <gtest/gtest.h>

#include "test_audio.hpp"
#include "test_fixture.hpp"

namespace tessary::testing {
namespace {

using VoiceActivityTest = EngineModelTest;

struct Interval {
  double start;
  double end;
};

TEST_F(VoiceActivityTest, FindsTheSpokenStretchesBetweenPauses) {
  const std::vector<std::string> sentences = {"The quick brown fox jumps over the lazy dog",
                                              "Seven silver swans swam silently seaward",
                                              "Please call me back tomorrow morning"};
  std::vector<float> audio = silence(1.5);
  std::vector<Interval> spoken;
  for (const std::string& sentence : sentences) {
    const std::vector<float> speech = synthesize_speech(sentence, dir_);
    const double start = static_cast<double>(audio.size()) / sample_rate;
    append(audio, speech);
    spoken.push_back({start, static_cast<double>(audio.size()) / sample_rate});
    append(audio, silence(2.0));
  }

  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("vad", silero_model()))["ok"], true);
  Json r = request("vad", {{"pcm_f32le_bytes", audio.size() * 4}});
  const Json reply = engine.call(r, audio);
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  const Json& regions = reply["result"];
  ASSERT_TRUE(regions.is_array());

  // Every region is a [start, end] pair in order, inside one sentence (espeak's own lead-in and
  // trailing silence aside); every sentence is mostly covered.
  std::vector<double> covered(spoken.size(), 0.0);
  double previous_end = 0.0;
  for (const Json& region : regions) {
    ASSERT_TRUE(region.is_array() && region.size() == 2) << region.dump();
    const double start = region[0].get<double>();
    const double end = region[1].get<double>();
    EXPECT_LT(start, end);
    EXPECT_GE(start, previous_end);
    previous_end = end;
    bool inside = false;
    for (std::size_t i = 0; i < spoken.size(); ++i) {
      if (start >= spoken[i].start - 0.1 && end <= spoken[i].end + 0.1) {
        inside = true;
        covered[i] += end - start;
      }
    }
    EXPECT_TRUE(inside) << "region " << region.dump() << " lies outside the speech";
  }
  for (std::size_t i = 0; i < spoken.size(); ++i) {
    EXPECT_GT(covered[i], 0.7 * (spoken[i].end - spoken[i].start)) << sentences[i];
  }

  // The same audio as a JSON array gives the same regions.
  EXPECT_EQ(engine.call(request("vad", {{"pcm", audio}}))["result"], regions);
  // Silence has no speech.
  EXPECT_EQ(engine.call(request("vad", {{"pcm", silence(3.0)}}))["result"], Json::array());
}

TEST_F(VoiceActivityTest, ThresholdAndDurationsShapeTheRegions) {
  std::vector<float> audio = silence(1.0);
  append(audio, synthesize_speech("one", dir_));
  append(audio, silence(0.5));
  append(audio, synthesize_speech("two", dir_));
  append(audio, silence(1.0));

  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("vad", silero_model()))["ok"], true);
  const Json apart = engine.call(request("vad", {{"pcm", audio}, {"min_silence", 0.2}}))["result"];
  const Json together = engine.call(request("vad", {{"pcm", audio}, {"min_silence", 1.5}}))["result"];
  EXPECT_EQ(apart.size(), 2U) << apart.dump();
  EXPECT_EQ(together.size(), 1U) << together.dump();
  // Nothing is speech at a threshold of 1 or when speech must last longer than the audio.
  EXPECT_EQ(engine.call(request("vad", {{"pcm", audio}, {"threshold", 1.0}}))["result"], Json::array());
  EXPECT_EQ(engine.call(request("vad", {{"pcm", audio}, {"min_speech", 60.0}}))["result"], Json::array());
}

}  // namespace
}  // namespace tessary::testing
