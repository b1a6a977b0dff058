// Media types by extension: the video and audio tables and the extension rules for odd names.
#include "veltra/core/indexing/media_types.hpp"

#include <gtest/gtest.h>

namespace veltra::core {
namespace {

TEST(MediaTypes, ExtensionDecidesVideoAudioOrNothing) {
  struct Case {
    const char* path;
    const char* media_type;  // nullptr: none
  };
  const Case cases[] = {
      {"clip.MOV", "video"},         {"a/b/talk.mp4", "video"},   {"x.mpeg", "video"},
      {"song.Mp3", "audio"},         {"archive.tar.mp3", "audio"}, {"voice.opus", "audio"},
      {"notes.txt", nullptr},        {"noextension", nullptr},    {".mp4", nullptr},
      {"ends-with-dot.", nullptr},   {"..", nullptr},             {"dir/", nullptr},
      {"\xE8\xA7\x86\xE9\xA2\x91.MKV", "video"},
  };
  for (const Case& c : cases) {
    const auto extension = lowercase_extension(c.path);
    const auto type = extension ? media_type_for_extension(*extension) : std::nullopt;
    if (c.media_type == nullptr) {
      EXPECT_FALSE(type.has_value()) << c.path;
    } else {
      EXPECT_EQ(type, std::optional<std::string_view>(c.media_type)) << c.path;
    }
    EXPECT_EQ(is_video_path(c.path), c.media_type != nullptr && std::string_view(c.media_type) == "video") << c.path;
  }
}

TEST(MediaTypes, ExtensionTextIsComparedExactly) {
  EXPECT_EQ(media_type_for_extension("mp4"), std::optional<std::string_view>("video"));
  EXPECT_FALSE(media_type_for_extension("MP4").has_value());
  EXPECT_FALSE(media_type_for_extension(std::nullopt).has_value());
  EXPECT_EQ(lowercase_extension("name."), std::optional<std::string>(""));
}

}  // namespace
}  // namespace veltra::core
