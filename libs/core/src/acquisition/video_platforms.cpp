// The built-in video platform list. Each entry names the platform's main web domain first, then (all but
// the podcast platform) the short-link or share-page domain that its shared links use.
#include "veltra/core/acquisition/video_platforms.hpp"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "veltra/base/json/json_reader.hpp"

namespace veltra::core {

namespace {

constexpr std::string_view kPlatformList = R"json(
[
  {
    "id": "bilibili",
    "domains": [
      "bilibili.com",
      "b23.tv"
    ],
    "cookieDomain": "bilibili.com",
    "labelKey": "videoSources.bilibili"
  },
  {
    "id": "youtube",
    "domains": [
      "youtube.com",
      "youtu.be"
    ],
    "cookieDomain": "youtube.com",
    "labelKey": "videoSources.youtube"
  },
  {
    "id": "douyin",
    "domains": [
      "douyin.com",
      "iesdouyin.com"
    ],
    "cookieDomain": "douyin.com",
    "labelKey": "videoSources.douyin"
  },
  {
    "id": "xiaohongshu",
    "domains": [
      "xiaohongshu.com",
      "xhslink.com"
    ],
    "cookieDomain": null,
    "labelKey": "videoSources.xiaohongshu"
  },
  {
    "id": "kuaishou",
    "domains": [
      "kuaishou.com",
      "chenzhongtech.com"
    ],
    "cookieDomain": null,
    "labelKey": "videoSources.kuaishou"
  },
  {
    "id": "xiaoyuzhou",
    "domains": [
      "xiaoyuzhoufm.com"
    ],
    "cookieDomain": null,
    "labelKey": "videoSources.xiaoyuzhou"
  }
])json";

}  // namespace

std::string_view bundled_video_platform_list_json() { return kPlatformList.substr(1); }

std::vector<Platform> read_video_platforms_or_stop(std::string_view list_json) {
  base::JsonResult<std::vector<Platform>> platforms = base::read_record_from_text<std::vector<Platform>>(list_json);
  if (!platforms) {
    fmt::print(stderr, "{}: {}\n", invalid_bundled_platforms_message, platforms.error().text());
    std::fflush(stderr);
    std::abort();
  }
  return std::move(*platforms);
}

const std::vector<Platform>& load_video_platforms() {
  static const std::vector<Platform> platforms = read_video_platforms_or_stop(bundled_video_platform_list_json());
  return platforms;
}

}  // namespace veltra::core
