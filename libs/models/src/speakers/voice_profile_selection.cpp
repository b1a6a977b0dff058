// Voice profile selection for the workspace speaker model (see the header for the rules).
#include "veltra/models/speakers/voice_profile_selection.hpp"

#include <system_error>

#include "veltra/base/json/json_reader.hpp"

namespace veltra::models {
namespace {

std::string ascii_lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

}  // namespace

std::string speaker_model_id(std::string_view model_name) {
  const std::filesystem::path path{std::string(model_name)};
  return ascii_lower(path.stem().string());
}

std::string speaker_model_id_from_path(std::string_view stored_model) {
  const std::filesystem::path path{std::string(stored_model)};
  const std::string file_name = path.filename().string();
  return speaker_model_id(file_name.empty() ? stored_model : std::string_view(file_name));
}

std::optional<std::filesystem::path> resolve_speaker_file(const std::filesystem::path& speakers_dir,
                                                          std::string_view stored_path) {
  std::error_code ec;
  const std::filesystem::path directory = std::filesystem::canonical(speakers_dir, ec);
  if (ec) return std::nullopt;
  std::filesystem::path candidate{std::string(stored_path)};
  if (candidate.empty()) return std::nullopt;
  if (candidate.is_relative()) candidate = directory / candidate;
  const std::filesystem::path file = std::filesystem::canonical(candidate, ec);
  if (ec) return std::nullopt;
  if (file.parent_path() != directory) return std::nullopt;
  const std::string extension = file.extension().string();
  if (extension != ".wav" && extension != ".spkr") return std::nullopt;
  return file;
}

std::optional<UsableVoiceProfile> select_voice_profiles_for_builtin_model(const std::filesystem::path& speakers_dir,
                                                                          const StoredVoiceProfileRow& row) {
  auto profile = base::read_record_from_text<WorkspaceSpeakerVoiceProfileMetadata>(row.voice_profile_json);
  if (!profile) return std::nullopt;
  if (speaker_model_id_from_path(profile->speaker_model) != speaker_model_id(workspace_speaker_model_file)) {
    return std::nullopt;
  }
  if (!profile->profile_path) return std::nullopt;
  auto file = resolve_speaker_file(speakers_dir, *profile->profile_path);
  if (!file) return std::nullopt;
  return UsableVoiceProfile{row.display_name, std::move(*file)};
}

std::vector<UsableVoiceProfile> select_usable_voice_profiles(const std::filesystem::path& speakers_dir,
                                                             const std::vector<StoredVoiceProfileRow>& rows) {
  std::vector<UsableVoiceProfile> out;
  for (const StoredVoiceProfileRow& row : rows) {
    if (auto profile = select_voice_profiles_for_builtin_model(speakers_dir, row)) out.push_back(std::move(*profile));
  }
  return out;
}

}  // namespace veltra::models

VELTRA_INSTANTIATE_RECORD(veltra::models::WorkspaceSpeakerVoiceProfileMetadata)
