// The built-in list of video platforms: its entries, key order and layout, and the stop on a list that
// does not read.
#include "veltra/core/acquisition/video_platforms.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace veltra::core {
namespace {

TEST(VideoPlatformList, SixEntriesInOrderWithTheirKeys) {
  const std::string_view text = bundled_video_platform_list_json();
  // The back end reads `id` and `domains` of each entry, once, and keeps the list.
  const std::vector<Platform>& platforms = load_video_platforms();
  EXPECT_EQ(&load_video_platforms(), &platforms);
  std::vector<std::string> ids;
  for (const Platform& p : platforms) ids.push_back(p.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"bilibili", "youtube", "douyin", "xiaohongshu", "kuaishou", "xiaoyuzhou"}));
  EXPECT_EQ(platforms[0], (Platform{"bilibili", {"bilibili.com", "b23.tv"}}));
  EXPECT_EQ(platforms[5], (Platform{"xiaoyuzhou", {"xiaoyuzhoufm.com"}}));

  const auto ordered = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(ordered.size(), 6U);
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    const auto& entry = ordered[i];
    std::vector<std::string> keys;
    for (const auto& item : entry.items()) keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "domains", "cookieDomain", "labelKey"}));
    EXPECT_EQ(entry["labelKey"], "videoSources." + entry["id"].get<std::string>());
    const std::size_t domain_count = entry["id"] == "xiaoyuzhou" ? 1 : 2;
    EXPECT_EQ(entry["domains"].size(), domain_count) << entry["id"];
    if (i < 3) {
      EXPECT_EQ(entry["cookieDomain"], entry["domains"][0]) << entry["id"];  // the main web domain
    } else {
      EXPECT_TRUE(entry["cookieDomain"].is_null()) << entry["id"];
    }
  }
  // Two-blank indentation, as the front end reads it too.
  EXPECT_EQ(text.substr(0, 8), "[\n  {\n  ");
  EXPECT_EQ(invalid_bundled_platforms_message, "invalid bundled video platform metadata");
}

TEST(VideoPlatformListDeathTest, AListThatDoesNotReadStopsTheProcess) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EQ(read_video_platforms_or_stop(R"([{"id":"a","domains":["a.example"],"labelKey":"x"}])"),
            (std::vector<Platform>{{"a", {"a.example"}}}));
  EXPECT_DEATH(read_video_platforms_or_stop(R"([{"id":"a"}])"),
               "invalid bundled video platform metadata: missing field `domains`");
  EXPECT_DEATH(read_video_platforms_or_stop("{}"), "invalid bundled video platform metadata");
}

}  // namespace
}  // namespace veltra::core
