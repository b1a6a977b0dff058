// Settings records of the configuration store: local recognition (`settings.local_transcription`),
// speaker recognition (`settings.speaker`), the chat-model choice per AI action
// (`action_model_settings`) and the user's chat-completion suppliers (`model_supplier`).
//
// Invariants: keys are matched exactly (camelCase for the two recognition settings, snake_case for the
// model choices and suppliers); unknown keys are skipped. A built-in default replaces a stored settings
// value only as a whole (key absent, or value unreadable); a stored value that reads is used unchanged
// and is never filled field by field.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

struct LocalTranscriptionSettings {
  std::optional<std::string> model;
  std::optional<std::string> language;  // a language code or "auto"
  std::optional<std::uint64_t> max_subtitle_length;
  std::optional<bool> hotwords_enabled;
  std::optional<std::vector<std::string>> hotwords;
  std::optional<bool> recognize_speakers;
  bool operator==(const LocalTranscriptionSettings&) const = default;
};
constexpr auto describe_type(std::type_identity<LocalTranscriptionSettings>) {
  using namespace veltra::base;
  using R = LocalTranscriptionSettings;
  return record<R>("LocalTranscriptionSettings")
      .fields(optional_field("model", &R::model), optional_field("language", &R::language),
              optional_field("maxSubtitleLength", &R::max_subtitle_length).usize(),
              optional_field("hotwordsEnabled", &R::hotwords_enabled), optional_field("hotwords", &R::hotwords),
              optional_field("recognizeSpeakers", &R::recognize_speakers));
}

struct SpeakerRecognitionSettings {
  std::optional<std::string> speaker_model;
  std::optional<bool> auto_speaker_count;
  std::optional<std::int32_t> speaker_count;
  std::optional<bool> enable_voiceprint;
  bool operator==(const SpeakerRecognitionSettings&) const = default;
};
constexpr auto describe_type(std::type_identity<SpeakerRecognitionSettings>) {
  using namespace veltra::base;
  using R = SpeakerRecognitionSettings;
  return record<R>("SpeakerRecognitionSettings")
      .fields(optional_field("speakerModel", &R::speaker_model),
              optional_field("autoSpeakerCount", &R::auto_speaker_count),
              optional_field("speakerCount", &R::speaker_count),
              optional_field("enableVoiceprint", &R::enable_voiceprint));
}

// The supplier and model chosen for one AI action.
struct ActionModelSelection {
  std::optional<std::string> supplier_id;
  std::optional<std::string> model;
  bool operator==(const ActionModelSelection&) const = default;
};
constexpr auto describe_type(std::type_identity<ActionModelSelection>) {
  using namespace veltra::base;
  return record<ActionModelSelection>("ActionModelSelection")
      .fields(optional_field("supplier_id", &ActionModelSelection::supplier_id),
              optional_field("model", &ActionModelSelection::model));
}

struct StoredActionModelSettings {
  std::optional<ActionModelSelection> ai_highlight_detection;
  std::optional<ActionModelSelection> ai_detect_duplicate;
  std::optional<ActionModelSelection> subtitle_translation;
  std::optional<ActionModelSelection> video_summary;
  bool operator==(const StoredActionModelSettings&) const = default;
};
constexpr auto describe_type(std::type_identity<StoredActionModelSettings>) {
  using namespace veltra::base;
  using R = StoredActionModelSettings;
  return record<R>("StoredActionModelSettings")
      .fields(optional_field("ai_highlight_detection", &R::ai_highlight_detection),
              optional_field("ai_detect_duplicate", &R::ai_detect_duplicate),
              optional_field("subtitle_translation", &R::subtitle_translation),
              optional_field("video_summary", &R::video_summary));
}

// One user-configured chat-completion supplier.
struct StoredModelSupplierConfig {
  std::string supplier_id;
  bool enabled = false;
  std::string api_url;
  std::string api_key;
  std::optional<std::string> model;
  std::optional<std::vector<std::string>> models;
  bool operator==(const StoredModelSupplierConfig&) const = default;
};
constexpr auto describe_type(std::type_identity<StoredModelSupplierConfig>) {
  using namespace veltra::base;
  using R = StoredModelSupplierConfig;
  return record<R>("StoredModelSupplierConfig")
      .fields(required_field("supplier_id", &R::supplier_id), required_field("enabled", &R::enabled),
              required_field("api_url", &R::api_url), required_field("api_key", &R::api_key),
              optional_field("model", &R::model), optional_field("models", &R::models));
}

// The built-in local recognition settings: model "qwen3-asr-0.6b-q8_0", language "auto", lines of at
// most 25 characters, hot words on with an empty list, speaker recognition not set.
LocalTranscriptionSettings default_local_transcription_settings();

// The built-in speaker settings: model "wespeaker-resnet34-voxceleb", automatic count on, count 3,
// voiceprints on.
SpeakerRecognitionSettings default_speaker_recognition_settings();

// The stored value under `settings.local_transcription` (none when the key is absent) as the record;
// the built-in default when it is absent or does not read. The read error is not reported.
LocalTranscriptionSettings local_transcription_settings_or_default(const std::optional<base::JsonValue>& stored);

// The same for `settings.speaker`.
SpeakerRecognitionSettings speaker_recognition_settings_or_default(const std::optional<base::JsonValue>& stored);

}  // namespace veltra::workflows

// Built once, in src/settings/settings_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::LocalTranscriptionSettings)
VELTRA_EXTERN_RECORD(veltra::workflows::SpeakerRecognitionSettings)
VELTRA_EXTERN_RECORD(veltra::workflows::ActionModelSelection)
VELTRA_EXTERN_RECORD(veltra::workflows::StoredActionModelSettings)
VELTRA_EXTERN_RECORD(veltra::workflows::StoredModelSupplierConfig)
