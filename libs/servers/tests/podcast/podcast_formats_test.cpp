// The download check of podcast format entries.
#include "veltra/servers/podcast/podcast_formats.hpp"

#include <gtest/gtest.h>

namespace veltra::servers {
namespace {

TEST(PodcastFormats, UsableFormats) {
  const MediaAddressCheck accepts = [](std::string_view url) {
    return url.starts_with("https://media.example.net/");
  };
  struct Case {
    std::string_view format;
    bool usable;
  };
  for (const Case& c : {
           Case{R"({"url":"https://media.example.net/a.m4a"})", true},
           Case{R"({"url":"https://media.example.net/a.m4a","has_drm":false})", true},
           Case{R"({"url":"https://media.example.net/a.m4a","has_drm":null})", true},
           Case{R"({"url":"https://media.example.net/a.m4a","has_drm":true})", false},
           Case{R"({"url":"https://media.example.net/a.m4a","has_drm":"true"})", true},
           Case{R"({"url":"https://other.example.org/a.m4a"})", false},
           Case{R"({"url":5})", false},
           Case{R"({})", false},
           Case{R"({"url":"https://media.example.net/a.m4a","manifest_url":"https://other.example.org/m"})", false},
           Case{R"({"url":"https://media.example.net/a.m4a","manifest_url":"https://media.example.net/m"})", true},
           Case{R"({"url":"https://media.example.net/a.m4a","manifest_url":5})", true},
           Case{R"({"url":"https://media.example.net/a.m4a","manifest_url":null})", true},
       }) {
    EXPECT_EQ(is_usable_podcast_format(base::JsonValue::parse(c.format), accepts), c.usable) << c.format;
  }
}

}  // namespace
}  // namespace veltra::servers
