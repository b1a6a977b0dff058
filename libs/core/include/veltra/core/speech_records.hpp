// Records of the speech side that cross a JSON boundary: speech regions found by voice-activity
// detection, a speaker's sample clip, timed words of a transcript segment, registered voiceprint files
// (`*.spkr`) and the metadata of a workspace speaker's stored voice profile.
//
// Invariants: the readers check value types only; no relation between values (an end before its start,
// a negative time, an embedding of the wrong length) is checked here: the users of the records decide.
// Times of `VadSegment`, `Sample` and `WordTimestamp` are seconds as 64-bit floats.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::core {

// One region of speech, in seconds.
struct VadSegment {
  double start = 0;
  double end = 0;
  bool operator==(const VadSegment&) const = default;
};
constexpr auto describe_type(std::type_identity<VadSegment>) {
  return record<VadSegment>("VadSegment")
      .fields(required_field("start", &VadSegment::start), required_field("end", &VadSegment::end));
}

// The time range of a speaker's sample clip, in seconds.
struct Sample {
  double start = 0;
  double end = 0;
  bool operator==(const Sample&) const = default;
};
constexpr auto describe_type(std::type_identity<Sample>) {
  return record<Sample>("Sample").fields(required_field("start", &Sample::start), required_field("end", &Sample::end));
}

// One word of a transcript segment with its timing in seconds; `text` and `probability` are read as
// `word` and `confidence`. Written with all four keys, an absent or non-finite confidence as null.
struct WordTimestamp {
  std::string word;
  double start = 0;
  double end = 0;
  std::optional<float> confidence;
  bool operator==(const WordTimestamp&) const = default;
};
constexpr auto describe_type(std::type_identity<WordTimestamp>) {
  return record<WordTimestamp>("WordTimestamp")
      .fields(required_field("word", &WordTimestamp::word).alias("text"), required_field("start", &WordTimestamp::start),
              required_field("end", &WordTimestamp::end),
              optional_field("confidence", &WordTimestamp::confidence).alias("probability"));
}

// One registered speaker's voiceprint: the whole content of one `*.spkr` file.
struct GenericSpeakerVoiceprintProfile {
  std::string name;
  std::vector<float> embedding;
  bool operator==(const GenericSpeakerVoiceprintProfile&) const = default;
};
constexpr auto describe_type(std::type_identity<GenericSpeakerVoiceprintProfile>) {
  return record<GenericSpeakerVoiceprintProfile>("GenericSpeakerVoiceprintProfile")
      .fields(required_field("name", &GenericSpeakerVoiceprintProfile::name),
              required_field("embedding", &GenericSpeakerVoiceprintProfile::embedding));
}

// The part of a workspace speaker's `voice_profile_json` that locates its voiceprint; the stored
// profile's other keys are skipped.
struct WorkspaceSpeakerVoiceProfileMetadata {
  std::string speaker_model;
  std::string sample_audio_path;
  std::optional<std::string> profile_path;
  bool operator==(const WorkspaceSpeakerVoiceProfileMetadata&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSpeakerVoiceProfileMetadata>) {
  return record<WorkspaceSpeakerVoiceProfileMetadata>("WorkspaceSpeakerVoiceProfileMetadata")
      .fields(required_field("speakerModel", &WorkspaceSpeakerVoiceProfileMetadata::speaker_model),
              required_field("sampleAudioPath", &WorkspaceSpeakerVoiceProfileMetadata::sample_audio_path),
              optional_field("profilePath", &WorkspaceSpeakerVoiceProfileMetadata::profile_path));
}

// A voiceprint takes part in voice matching only with exactly `expected_length` elements, all finite
// (speaker recognition asks for 256).
bool voiceprint_usable(const GenericSpeakerVoiceprintProfile& profile, std::size_t expected_length = 256);

}  // namespace veltra::core
