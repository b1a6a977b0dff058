// Indexing options and the local model directory.
#include "veltra/core/indexing/indexing_settings.hpp"

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/core/config/resource_paths.hpp"

namespace veltra::core {
namespace {

// The stored value of `key`; a read failure counts as no value.
std::optional<nlohmann::json> read_setting(std::string_view key) {
  auto value = get_config_value(key);
  if (!value) return std::nullopt;
  return *value;
}

}  // namespace

std::string_view indexing_text_embedding_model() { return "embeddinggemma-2-Q8_0.gguf"; }

bool indexing_face_recognition_enabled() { return false; }

bool indexing_auto_video_understanding() {
  const auto settings = read_setting(kIndexingSettingsKey);
  if (!settings || !settings->is_object()) return true;
  const auto member = settings->find("autoVideoUnderstanding");
  if (member == settings->end() || !member->is_boolean()) return true;
  return member->get<bool>();
}

std::pair<std::int32_t, std::int32_t> indexing_frame_collection_options() { return {1, 10}; }

void resolve_local_model_directory() {
  std::optional<std::filesystem::path> directory;
  const auto configured = read_setting(kLocalModelDirectoryKey);
  if (configured && configured->is_string()) {
    const std::string text = configured->get<std::string>();
    const std::string_view trimmed = base::trim_white_space(text);
    if (!trimmed.empty()) directory = std::filesystem::path(std::string(trimmed));
  }
  if (!directory) {
    if (auto local_data = base::app_local_data_dir()) directory = *local_data / "models";
  }
  set_configured_model_dir(std::move(directory));
}

}  // namespace veltra::core
