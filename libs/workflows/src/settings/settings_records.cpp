// Built-in settings defaults and the whole-value fallback of the settings readers.
#include "veltra/workflows/settings/settings_records.hpp"

#include "veltra/base/json/json_reader.hpp"

namespace veltra::workflows {

LocalTranscriptionSettings default_local_transcription_settings() {
  LocalTranscriptionSettings s;
  s.model = "qwen3-asr-0.6b-q8_0";
  s.language = "auto";
  s.max_subtitle_length = 25;
  s.hotwords_enabled = true;
  s.hotwords = std::vector<std::string>{};
  return s;
}

SpeakerRecognitionSettings default_speaker_recognition_settings() {
  SpeakerRecognitionSettings s;
  s.speaker_model = "wespeaker-resnet34-voxceleb";
  s.auto_speaker_count = true;
  s.speaker_count = 3;
  s.enable_voiceprint = true;
  return s;
}

LocalTranscriptionSettings local_transcription_settings_or_default(const std::optional<base::JsonValue>& stored) {
  if (!stored) return default_local_transcription_settings();
  auto read = base::read_record_from_value<LocalTranscriptionSettings>(*stored);
  return read ? std::move(*read) : default_local_transcription_settings();
}

SpeakerRecognitionSettings speaker_recognition_settings_or_default(const std::optional<base::JsonValue>& stored) {
  if (!stored) return default_speaker_recognition_settings();
  auto read = base::read_record_from_value<SpeakerRecognitionSettings>(*stored);
  return read ? std::move(*read) : default_speaker_recognition_settings();
}

}  // namespace veltra::workflows

VELTRA_INSTANTIATE_RECORD(veltra::workflows::LocalTranscriptionSettings)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::SpeakerRecognitionSettings)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::ActionModelSelection)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::StoredActionModelSettings)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::StoredModelSupplierConfig)
