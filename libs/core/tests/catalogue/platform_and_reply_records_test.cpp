// Reading registered voiceprints, the remote transcription options, platform entries and session
// cookies, and the vision model's shot and whole-file descriptions.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/core/recognition/dazozo_hotword.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/core/acquisition/platform_session_records.hpp"
#include "veltra/core/remote_transcription/remote_transcription_options.hpp"
#include "veltra/core/speakers/voiceprint_profile.hpp"
#include "veltra/core/indexing/visual_understanding_records.hpp"

namespace veltra::core {
namespace {

using base::testing::expect_reads;
using base::testing::read_ok;

TEST(VoiceprintProfile, ReadingAndUse) {
  expect_reads<GenericSpeakerVoiceprintProfile>({
      {R"({"name":"Ann"})", "missing field `embedding`"},
      {R"({"name":"Ann","embedding":null})", "invalid type: null, expected a sequence"},
      {R"({"name":"Ann","embedding":[1,"2"]})", "invalid type: string \"2\", expected f32"},
      {R"({"name":"Ann","embedding":[0.5,[1]]})", "invalid type: sequence, expected f32"},
  });
  const auto two = read_ok<GenericSpeakerVoiceprintProfile>(R"({"name":"Ann","embedding":[1,1e40]})");
  ASSERT_EQ(two.embedding.size(), 2u);
  EXPECT_TRUE(std::isinf(two.embedding[1]));
  EXPECT_FALSE(voiceprint_usable(two));

  GenericSpeakerVoiceprintProfile profile{"Ann", std::vector<float>(256, 0.5f)};
  EXPECT_TRUE(voiceprint_usable(profile));
  profile.embedding.push_back(0.5f);
  EXPECT_FALSE(voiceprint_usable(profile));  // 257
  profile.embedding.resize(255);
  EXPECT_FALSE(voiceprint_usable(profile));  // 255
  profile.embedding.push_back(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FALSE(voiceprint_usable(profile));  // 256 but not all finite
}

TEST(RemoteTranscriptionOptions, ReadingAndStoreValues) {
  const auto options = read_ok<RemoteTranscriptionOptions>(
      R"({"language":"","maxLineLength":0,"hotwordsEnabled":false,"recognizeSpeakers":true})");
  EXPECT_FALSE(options.start_time.has_value());
  EXPECT_FALSE(options.end_time.has_value());
  expect_reads<RemoteTranscriptionOptions>({
      {R"({"language":"zh","maxLineLength":20,"recognizeSpeakers":false})", "missing field `hotwordsEnabled`"},
      {R"({"language":"zh","maxLineLength":-1,"hotwordsEnabled":true,"recognizeSpeakers":false})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"language":"zh","maxLineLength":4294967296,"hotwordsEnabled":true,"recognizeSpeakers":false})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"language":"zh","maxLineLength":25.0,"hotwordsEnabled":true,"recognizeSpeakers":false})",
       "invalid type: floating point `25.0`, expected u32"},
      {R"(["auto",25,true,false,null])", "invalid length 5, expected struct RemoteTranscriptionOptions with 6 elements"},
      {R"(["auto",25,true,false,null,3])", std::nullopt},
  });

  const RemoteTranscriptionOptions defaults{"auto", 25, true, false, std::nullopt, std::nullopt};
  EXPECT_EQ(parse_remote_transcription_options(nullptr).value(), defaults);
  const base::JsonValue null_value;
  EXPECT_EQ(parse_remote_transcription_options(&null_value).value(), defaults);
  const base::JsonValue stored{{"language", "en"}, {"maxLineLength", 30}, {"hotwordsEnabled", false},
                         {"recognizeSpeakers", true}, {"startTime", 1}};
  const auto parsed = parse_remote_transcription_options(&stored);
  ASSERT_TRUE(parsed.has_value());
  EXPECT_EQ(parsed->start_time, 1.0);
  const base::JsonValue text("auto");
  const auto refused = parse_remote_transcription_options(&text);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().message, "Invalid remote transcription settings");
}

TEST(PlatformSessionRecords, CookiesAndPlatforms) {
  const auto cookie = read_ok<SessionCookie>(
      R"({"domain":".d","path":"/","name":"n","value":"","secure":true,"expires":-1,"sameSite":"Lax"})");
  EXPECT_FALSE(cookie.http_only);
  EXPECT_EQ(cookie.expires, -1);
  expect_reads<SessionCookie>({
      {R"({"domain":".d","path":"/","name":"n","value":"v","expires":1})", "missing field `secure`"},
      {R"({"domain":".d","path":"/","name":"n","value":"v","secure":true,"expires":1.7e9})",
       "invalid type: floating point `1700000000.0`, expected i64"},
      {R"({"domain":".d","path":"/","name":"n","value":"v","secure":true,"http_only":null,"expires":1})",
       "invalid type: null, expected a boolean"},
      {R"([".d","/","n","v",true])", "invalid length 6, expected struct SessionCookie with 7 elements"},
  });
  // The Bilibili client reads the web-login form (its `http_only` skipped) but not a cookie without `secure`.
  const char* written = R"({"domain":".d","path":"/","name":"n","value":"v","secure":false,"http_only":true,"expires":9})";
  EXPECT_EQ(read_ok<BilibiliSessionCookie>(written), (BilibiliSessionCookie{".d", "/", "n", "v", false, 9}));
  expect_reads<BilibiliSessionCookie>({{R"({"domain":".d","path":"/","name":"n","value":"v","expires":9})",
                                        "missing field `secure`"}});
  EXPECT_TRUE(read_ok<std::vector<SessionCookie>>("[]").empty());
  // The writer keeps the seven keys in table order.
  EXPECT_EQ(base::write_json(SessionCookie{".d", "/", "n", "v", true, false, 5}),
            R"({"domain":".d","path":"/","name":"n","value":"v","secure":true,"http_only":false,"expires":5})");

  const auto platforms = read_ok<std::vector<Platform>>(
      R"([{"id":"youtube","domains":["a.example","b.example"],"cookieDomain":null,"labelKey":"videoSources.youtube"},{"id":"x","domains":[]}])");
  ASSERT_EQ(platforms.size(), 2u);
  EXPECT_EQ(platforms[0], (Platform{"youtube", {"a.example", "b.example"}}));
  EXPECT_TRUE(platforms[1].domains.empty());
}

TEST(VisualUnderstandingRecords, ShotReplies) {
  const char* valid = R"({"summary":"s","scene":"spaceship","primary_action":"a","shot_size":"wide","ocr_text":""})";
  EXPECT_EQ(read_ok<VideoUnderstanding>(valid).scene, "spaceship");
  expect_reads<VideoUnderstanding>({
      {R"({"summary":"s","scene":"x","primary_action":"a","shot_size":"w","ocr_text":"","confidence":0.9})",
       "unknown field `confidence`, expected one of `summary`, `scene`, `primary_action`, `shot_size`, `ocr_text`"},
      {R"({"summary":"s","scene":"x","primary_action":"a","shot_size":"w"})", "missing field `ocr_text`"},
  });
}

TEST(VisualUnderstandingRecords, WholeFileReplies) {
  EXPECT_EQ(read_ok<FileVideoUnderstanding>("{}"), FileVideoUnderstanding{});
  EXPECT_EQ(read_ok<FileVideoUnderstanding>("[]"), FileVideoUnderstanding{});
  expect_reads<FileVideoUnderstanding>({{R"({"categories":null})", "invalid type: null, expected a sequence"}});

  struct Cut {
    const char* reply;
    const char* json;
  };
  const Cut cuts[] = {
      {"```json\n{\"summary\":\"s\"}\n```", "{\"summary\":\"s\"}"},
      {"  ```\n{\"a\":1,\n \"b\":2}\n  ```  \n", "{\"a\":1,\n \"b\":2}"},
      {"Here it is: {\"summary\":\"s\"} Hope this helps {x}.", "{\"summary\":\"s\"} Hope this helps {x}"},
      {"no json at all", "no json at all"},
      {"} backwards {", "} backwards {"},
  };
  for (const Cut& c : cuts) EXPECT_EQ(cut_file_video_understanding_json(c.reply), c.json) << c.reply;

  const auto fenced = parse_file_video_understanding(
      "```json\n{\"summary\":\"s\",\"content_type\":\"vlog\",\"categories\":[\"a\"]}\n```");
  ASSERT_TRUE(fenced.has_value());
  EXPECT_EQ(*fenced, (FileVideoUnderstanding{"s", "vlog", {"a"}, {}}));
  const auto prose = parse_file_video_understanding("Sure! {\"scenes\":[\"x\"]} Done.");
  ASSERT_TRUE(prose.has_value());
  EXPECT_EQ(prose->scenes, (std::vector<std::string>{"x"}));
  const auto bad = parse_file_video_understanding("{\"summary\":1}");
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().message.find("invalid type: integer `1`, expected a string at line 1 column 12"),
            std::string::npos)
      << bad.error().message;
}

TEST(DazozoHotword, Entries) {
  EXPECT_EQ(read_ok<DazozoHotword>(R"({"word":"veltra","weight":3})").word, "veltra");
  EXPECT_EQ(read_ok<DazozoHotword>(R"(["veltra"])").word, "veltra");
  expect_reads<DazozoHotword>({
      {R"({"weight":3})", "missing field `word`"},
      {R"({"word":null})", "invalid type: null, expected a string"},
      {"[]", "invalid length 0, expected struct DazozoHotword with 1 element"},
      {R"("veltra")", "invalid type: string \"veltra\", expected struct DazozoHotword"},
  });
}

}  // namespace
}  // namespace veltra::core
