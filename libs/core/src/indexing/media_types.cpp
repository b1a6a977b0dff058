// Media types by extension.
#include "veltra/core/indexing/media_types.hpp"

#include <array>

#include "veltra/base/text/unicode.hpp"

namespace veltra::core {
namespace {

constexpr std::array<std::string_view, 10> kVideoExtensions = {"mp4", "mov", "mkv", "avi", "webm",
                                                               "m4v", "flv", "wmv", "mpg", "mpeg"};
constexpr std::array<std::string_view, 9> kAudioExtensions = {"mp3", "wav",  "m4a",  "aac", "flac",
                                                              "ogg", "opus", "aiff", "wma"};

}  // namespace

std::optional<std::string> lowercase_extension(const std::filesystem::path& path) {
  if (!path.has_filename()) return std::nullopt;
  const std::string name = path.filename().string();
  if (name == "." || name == "..") return std::nullopt;
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  return base::to_lower_full(base::to_valid_utf8(std::string_view(name).substr(dot + 1)));
}

std::optional<std::string_view> media_type_for_extension(std::optional<std::string_view> extension) {
  if (!extension) return std::nullopt;
  for (std::string_view video : kVideoExtensions) {
    if (*extension == video) return std::string_view("video");
  }
  for (std::string_view audio : kAudioExtensions) {
    if (*extension == audio) return std::string_view("audio");
  }
  return std::nullopt;
}

bool is_video_path(const std::filesystem::path& path) {
  const auto extension = lowercase_extension(path);
  if (!extension) return false;
  return media_type_for_extension(*extension) == std::optional<std::string_view>("video");
}

}  // namespace veltra::core
