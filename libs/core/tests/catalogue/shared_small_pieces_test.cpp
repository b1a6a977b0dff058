// The small shared pieces used by several subsystems: bare error codes, the SHA-256 check of shared
// data, the built-in platform list, the two address checks, the loop predicates, the indexing progress
// texts and the fixed-length and NUL-free JSON values.
#include <array>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/core/indexing/indexing_progress.hpp"
#include "veltra/base/json/json_extra_codecs.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/crypto/sha256_digest.hpp"
#include "veltra/core/acquisition/video_platforms.hpp"

namespace veltra::core {
namespace {

using namespace base::record_testing;

TEST(Sha256Digest, DigestsAndComparison) {
  struct Case {
    std::string_view text;
    std::string_view digest;
  };
  for (const Case& c : {Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                        Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}}) {
    EXPECT_EQ(base::sha256_hex_digest(c.text), c.digest) << c.text;
  }
  const std::string data = R"({"segments":[{"text":"字幕"}]})";
  const std::string digest = base::sha256_hex_digest(data);
  EXPECT_EQ(digest.size(), 64U);
  EXPECT_TRUE(base::shared_data_digest_matches(data, digest));
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(base::shared_data_digest_matches(data, upper));   // compared byte for byte
  EXPECT_FALSE(base::shared_data_digest_matches(data, std::nullopt));  // missing or non-text digest
  EXPECT_FALSE(base::shared_data_digest_matches(data + " ", digest));
}

TEST(VideoPlatformList, SixEntriesInOrderWithTheirKeys) {
  const std::string_view text = bundled_video_platform_list_json();
  // The back end reads `id` and `domains` of each entry, once, and keeps the list.
  const std::vector<Platform>& platforms = load_video_platforms();
  EXPECT_EQ(&load_video_platforms(), &platforms);
  std::vector<std::string> ids;
  for (const Platform& p : platforms) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"bilibili", "youtube", "douyin", "xiaohongshu", "kuaishou", "xiaoyuzhou"}));
  EXPECT_EQ(platforms[0], (Platform{"bilibili", {"bilibili.com", "b23.tv"}}));
  EXPECT_EQ(platforms[5], (Platform{"xiaoyuzhou", {"xiaoyuzhoufm.com"}}));

  const auto ordered = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(ordered.size(), 6U);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const auto& entry = ordered[i];
    std::vector<std::string> keys;
    for (const auto& item : entry.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "domains", "cookieDomain", "labelKey"}));
    EXPECT_EQ(entry["labelKey"], "videoSources." + entry["id"].get<std::string>());
    const std::size_t domain_count = entry["id"] == "xiaoyuzhou" ? 1 : 2;
    EXPECT_EQ(entry["domains"].size(), domain_count) << entry["id"];
    if (i < 3) {
      EXPECT_EQ(entry["cookieDomain"], entry["domains"][0]) << entry["id"];  // the main web domain
    } else {
      EXPECT_TRUE(entry["cookieDomain"].is_null()) << entry["id"];
    }
  }
  // Two-blank indentation, as the front end reads it too.
  EXPECT_EQ(text.substr(0, 8), "[\n  {\n  ");
  EXPECT_EQ(invalid_bundled_platforms_message, "invalid bundled video platform metadata");
}

TEST(VideoPlatformListDeathTest, AListThatDoesNotReadStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(read_video_platforms_or_stop(R"([{"id":"a","domains":["a.example"],"labelKey":"x"}])"),
            (std::vector<Platform>{{"a", {"a.example"}}}));
  EXPECT_DEATH(read_video_platforms_or_stop(R"([{"id":"a"}])"),
               "invalid bundled video platform metadata: missing field `domains`");
  EXPECT_DEATH(read_video_platforms_or_stop("{}"), "invalid bundled video platform metadata");
}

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

struct Landmarks {
  std::array<float, 3> points{};
  base::NulFreeText label;
  bool operator==(const Landmarks&) const = default;
};
constexpr auto describe_type(std::type_identity<Landmarks>) {
  return base::record<Landmarks>("Landmarks")
      .fields(base::required_field("points", &Landmarks::points), base::required_field("label", &Landmarks::label))
      .read_rules(base::strict_read_rules);
}

TEST(JsonExtraValues, FixedLengthArraysAndNulFreeTexts) {
  expect_outcomes<Landmarks>("Landmarks", {
      {R"({"points":[1,2,3],"label":"a"})", ok, ok},
      {R"({"points":[1,2],"label":"a"})", "invalid length 2, expected an array of length 3",
       "invalid length 2, expected an array of length 3 at line 1 column 15"},
      {R"({"points":[],"label":"a"})", "invalid length 0, expected an array of length 3", ""},
      {R"({"points":[1,2,3,4],"label":"a"})", "invalid length 4, expected fewer elements in array",
       "trailing characters at line 1 column 18"},
      {R"({"points":[1,2,"3"],"label":"a"})", "invalid type: string \"3\", expected f32", ""},
      {R"({"points":null,"label":"a"})", "invalid type: null, expected an array of length 3", ""},
      {R"({"points":[1,2,3],"label":"\u0000"})", "nul byte found in provided data at position: 0", ""},
      {R"({"points":[1,2,3],"label":7})", "invalid type: integer `7`, expected a string", ""},
  });
  expect_round_trip(Landmarks{{1.5F, -2.0F, 3.25F}, base::NulFreeText{"x"}});
  EXPECT_EQ(base::write_json(Landmarks{{1.0F, 2.0F, 3.0F}, base::NulFreeText{"x"}}), R"({"points":[1.0,2.0,3.0],"label":"x"})");
}

}  // namespace
}  // namespace veltra::core
