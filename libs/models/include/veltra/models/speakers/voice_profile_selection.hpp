// Reduction of a workspace's stored voice profiles to those that the workspace speaker model
// ("wespeaker-resnet34-lm.gguf") can match: a profile is usable when it was made with that model and
// its voiceprint file lies directly in the workspace's speakers directory with the extension "wav" or
// "spkr". Every other row is dropped silently; the order of the input rows is kept.
//
// Invariants: nothing is logged and nothing fails as a whole; the file system is only read
// (canonical paths). Workload: one call per listing, a handful of rows.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

// The part of a stored voice profile (`voice_profile_json` of `speakers`) that locates the voiceprint.
struct WorkspaceSpeakerVoiceProfileMetadata {
  std::string speaker_model;
  std::string sample_audio_path;
  std::optional<std::string> profile_path;
  bool operator==(const WorkspaceSpeakerVoiceProfileMetadata&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSpeakerVoiceProfileMetadata>) {
  using namespace veltra::base;
  using R = WorkspaceSpeakerVoiceProfileMetadata;
  return record<R>("WorkspaceSpeakerVoiceProfileMetadata")
      .fields(required_field("speakerModel", &R::speaker_model),
              required_field("sampleAudioPath", &R::sample_audio_path),
              optional_field("profilePath", &R::profile_path));
}

// File name of the workspace speaker model.
inline constexpr std::string_view workspace_speaker_model_file = "wespeaker-resnet34-lm.gguf";

// One stored row of the listing: the speaker's display name and its voice profile JSON text.
struct StoredVoiceProfileRow {
  std::string display_name;
  std::string voice_profile_json;
};

// A profile that can be matched: display name and the canonical path of its voiceprint file.
struct UsableVoiceProfile {
  std::string display_name;
  std::filesystem::path profile_path;
  bool operator==(const UsableVoiceProfile&) const = default;
};

// The model id of a model name or file name: its file stem, lower-cased (ASCII).
std::string speaker_model_id(std::string_view model_name);

// The model id of a stored model text: the id of its file-name part when it has one, else of the text.
std::string speaker_model_id_from_path(std::string_view stored_model);

// The canonical path of `stored_path` (relative paths are taken inside `speakers_dir`) when the file
// exists directly in `speakers_dir` and its extension is exactly "wav" or "spkr"; nothing otherwise.
std::optional<std::filesystem::path> resolve_speaker_file(const std::filesystem::path& speakers_dir,
                                                          std::string_view stored_path);

// The usable profile of one row, or nothing when the row cannot serve the workspace model.
std::optional<UsableVoiceProfile> select_voice_profiles_for_builtin_model(const std::filesystem::path& speakers_dir,
                                                                          const StoredVoiceProfileRow& row);

// Applies the selection to every row, keeping the usable ones in input order.
std::vector<UsableVoiceProfile> select_usable_voice_profiles(const std::filesystem::path& speakers_dir,
                                                             const std::vector<StoredVoiceProfileRow>& rows);

}  // namespace veltra::models

// Built once, in src/speakers/voice_profile_selection.cpp.
VELTRA_EXTERN_RECORD(veltra::models::WorkspaceSpeakerVoiceProfileMetadata)
