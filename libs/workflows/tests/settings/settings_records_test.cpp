// Settings records and their built-in defaults, which replace a stored value only as a whole.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/workflows/settings/settings_records.hpp"

namespace veltra::workflows {
namespace {

std::optional<base::JsonValue> stored(const char* text) { return nlohmann::json::parse(text); }

TEST(SettingsRecords, DefaultsReplaceAbsentOrUnreadableValuesAsAWhole) {
  const SpeakerRecognitionSettings speaker = speaker_recognition_settings_or_default(std::nullopt);
  EXPECT_EQ(speaker.speaker_model, "wespeaker-resnet34-voxceleb");
  EXPECT_EQ(speaker.auto_speaker_count, true);
  EXPECT_EQ(speaker.speaker_count, 3);
  EXPECT_EQ(speaker.enable_voiceprint, true);
  EXPECT_EQ(speaker_recognition_settings_or_default(stored(R"({"speakerCount":"3"})")), speaker);
  EXPECT_EQ(speaker_recognition_settings_or_default(stored("null")), speaker);
  const SpeakerRecognitionSettings only_count = speaker_recognition_settings_or_default(stored(R"({"speakerCount":3})"));
  EXPECT_EQ(only_count.speaker_count, 3);
  EXPECT_FALSE(only_count.speaker_model || only_count.auto_speaker_count || only_count.enable_voiceprint);

  const LocalTranscriptionSettings local = local_transcription_settings_or_default(stored(R"("qwen")"));
  EXPECT_EQ(local.model, "qwen3-asr-0.6b-q8_0");
  EXPECT_EQ(local.language, "auto");
  EXPECT_EQ(local.max_subtitle_length, 25u);
  EXPECT_EQ(local.hotwords_enabled, true);
  ASSERT_TRUE(local.hotwords);
  EXPECT_TRUE(local.hotwords->empty());
  EXPECT_FALSE(local.recognize_speakers);
  EXPECT_EQ(local_transcription_settings_or_default(std::nullopt), local);

  const LocalTranscriptionSettings language_only = local_transcription_settings_or_default(stored(R"({"language":"ja"})"));
  EXPECT_EQ(language_only, (LocalTranscriptionSettings{std::nullopt, "ja", std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(local_transcription_settings_or_default(stored("{}")), LocalTranscriptionSettings{});
}

TEST(SettingsRecords, ReadingRules) {
  auto bad_length = base::read_record_from_value<LocalTranscriptionSettings>(stored(R"({"maxSubtitleLength":-1})").value());
  ASSERT_FALSE(bad_length);
  EXPECT_EQ(bad_length.error().message, "invalid value: integer `-1`, expected usize");
  auto array = base::read_record_from_value<SpeakerRecognitionSettings>(stored(R"(["m",false,2,true])").value());
  ASSERT_TRUE(array);
  EXPECT_EQ(*array, (SpeakerRecognitionSettings{"m", false, 2, true}));
  auto fraction = base::read_record_from_value<SpeakerRecognitionSettings>(stored(R"({"speakerCount":2.5})").value());
  ASSERT_FALSE(fraction);
  EXPECT_EQ(fraction.error().message, "invalid type: floating point `2.5`, expected i32");

  auto actions = base::read_record_from_value<StoredActionModelSettings>(
      stored(R"({"video_summary":{},"subtitle_translation":null,"ai_detect_duplicate":{"supplierId":"x","supplier_id":"s"}})").value());
  ASSERT_TRUE(actions);
  EXPECT_EQ(actions->video_summary, ActionModelSelection{});
  EXPECT_FALSE(actions->subtitle_translation);
  EXPECT_EQ(actions->ai_detect_duplicate->supplier_id, "s");

  auto supplier = base::read_record_from_value<StoredModelSupplierConfig>(
      stored(R"({"supplier_id":"x","enabled":true,"api_url":"u"})").value());
  ASSERT_FALSE(supplier);
  EXPECT_EQ(supplier.error().message, "missing field `api_key`");
  auto suppliers = base::read_record_from_value<std::vector<StoredModelSupplierConfig>>(
      stored(R"([{"supplier_id":"x","enabled":true,"api_url":"u","api_key":"k","extra":1},{"supplier_id":"y"}])").value());
  ASSERT_FALSE(suppliers);
  EXPECT_EQ(suppliers.error().message, "missing field `enabled`");

  StoredModelSupplierConfig full{"x", true, "u", "k", "m", std::vector<std::string>{"m", "n"}};
  auto again = base::read_record_from_text<StoredModelSupplierConfig>(base::write_json(full));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, full);
}

}  // namespace
}  // namespace veltra::workflows
