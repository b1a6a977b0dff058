// Voice profile selection against a real speakers directory: which stored rows give a usable profile
// for the workspace speaker model, and in which order.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/models/speakers/voice_profile_selection.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

namespace fs = std::filesystem;

class VoiceProfileSelection : public ::testing::Test {
 protected:
  void SetUp() override {
    speakers_ = root_ / "speakers";
    fs::create_directories(speakers_ / "nested");
    for (const char* name : {"a.spkr", "b.wav", "c.WAV", "d.txt", "nested/e.spkr"}) touch(speakers_ / name);
    touch(root_ / "outside.spkr");
  }
  static void touch(const fs::path& p) { std::ofstream(p) << "x"; }
  std::string profile(const std::string& model, const std::string& path) const {
    return R"({"speakerModel":")" + model + R"(","sampleAudioPath":"s.wav","profilePath":")" + path + R"("})";
  }

  base::TempDirectory temp_;
  fs::path root_ = temp_.path();
  fs::path speakers_;
};

TEST_F(VoiceProfileSelection, RowsThatServeTheWorkspaceModel) {
  const std::string lm = "wespeaker-resnet34-lm.gguf";
  const std::string a = (speakers_ / "a.spkr").string();
  struct Case {
    std::string json;
    bool usable;
  };
  const std::vector<Case> cases = {
      {profile(lm, a), true},
      {profile("WeSpeaker-ResNet34-LM.GGUF", a), true},
      {profile("/models/speaker/" + lm, a), true},
      {profile(lm, "b.wav"), true},  // relative to the speakers directory
      {profile("wespeaker-resnet34-voxceleb", a), false},
      {profile(lm, (speakers_ / "c.WAV").string()), false},
      {profile(lm, (speakers_ / "d.txt").string()), false},
      {profile(lm, (speakers_ / "nested" / "e.spkr").string()), false},
      {profile(lm, (root_ / "outside.spkr").string()), false},
      {profile(lm, (speakers_ / "deleted.spkr").string()), false},
      {profile(lm, (speakers_ / "nested" / ".." / "a.spkr").string()), true},
      {R"({"speakerModel":"wespeaker-resnet34-lm.gguf","sampleAudioPath":"s.wav"})", false},
      {R"({"speakerModel":"wespeaker-resnet34-lm.gguf"})", false},
      {R"(["wespeaker-resnet34-lm.gguf"])", false},
      {R"("text")", false},
      {"not json", false},
  };
  for (const Case& c : cases) {
    auto usable = select_voice_profiles_for_builtin_model(speakers_, {"Name", c.json});
    EXPECT_EQ(usable.has_value(), c.usable) << c.json;
  }
}

TEST_F(VoiceProfileSelection, KeepsInputOrderAndCanonicalPaths) {
  const std::string lm = "wespeaker-resnet34-lm.gguf";
  const std::vector<StoredVoiceProfileRow> rows = {
      {"alice", profile(lm, (speakers_ / "b.wav").string())},
      {"Bob", profile("other", (speakers_ / "a.spkr").string())},
      {"carol", profile(lm, (speakers_ / "nested" / ".." / "a.spkr").string())},
  };
  const auto usable = select_usable_voice_profiles(speakers_, rows);
  ASSERT_EQ(usable.size(), 2u);
  EXPECT_EQ(usable[0].display_name, "alice");
  EXPECT_EQ(usable[0].profile_path, fs::canonical(speakers_ / "b.wav"));
  EXPECT_EQ(usable[1].display_name, "carol");
  EXPECT_EQ(usable[1].profile_path, fs::canonical(speakers_ / "a.spkr"));
  EXPECT_TRUE(select_usable_voice_profiles(root_ / "missing", rows).empty());
}

TEST(SpeakerModelId, LowerCaseFileStem) {
  EXPECT_EQ(speaker_model_id("wespeaker-resnet34-lm.gguf"), "wespeaker-resnet34-lm");
  EXPECT_EQ(speaker_model_id_from_path("/x/Y/WeSpeaker-ResNet34-LM.gguf"), "wespeaker-resnet34-lm");
  EXPECT_EQ(speaker_model_id_from_path("wespeaker-resnet34-voxceleb"), "wespeaker-resnet34-voxceleb");
}

}  // namespace
}  // namespace veltra::models
