// The Kuaishou favourites page: its wire shape, reading and a round trip.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/servers/favorites/kuaishou_records.hpp"

namespace veltra::servers {
namespace {

TEST(KuaishouRecords, RemotePage) {
  const base::RecordDescriptor& d = base::record_descriptor<RemotePage>();
  EXPECT_EQ(d.name, "RemotePage");
  ASSERT_EQ(d.fields.size(), 2u);
  EXPECT_EQ(d.fields[0].key, "cursor");
  EXPECT_EQ(d.fields[0].presence, base::Presence::required);
  EXPECT_EQ(d.fields[1].key, "videos");
  EXPECT_EQ(d.fields[1].type().kind, base::ValueKind::list);
  EXPECT_EQ(d.fields[1].type().element().kind, base::ValueKind::record);
  EXPECT_EQ(d.fields[1].type().element().record().name, "RawVideo");

  auto page = base::read_record_from_value<RemotePage>(nlohmann::json::parse(
      R"({"cursor":"no_more","videos":[{"id":"1","title":"t","author":"a","durationMs":1500}],"x":1})"));
  ASSERT_TRUE(page) << page.error().text();
  EXPECT_EQ(page->videos, (std::vector<RawVideo>{{"1", "t", "a", std::nullopt, 1500}}));
  auto again = base::read_record_from_text<RemotePage>(base::write_json(*page));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *page);
  auto missing = base::read_record_from_value<RemotePage>(nlohmann::json::parse(R"({"cursor":""})"));
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "missing field `videos`");
  // Each video is read as a raw video: a video without its title fails the page.
  struct Case {
    std::string text;
    std::string error;
  };
  for (const Case& c : {
           Case{R"({"cursor":"","videos":[{"id":"1"}]})", "missing field `title`"},
           Case{R"({"cursor":"","videos":[{"id":"1","title":"t","author":"a","durationMs":-1}]})",
                "invalid value: integer `-1`, expected u64"},
       }) {
    auto failed = base::read_record_from_text<RemotePage>(c.text);
    ASSERT_FALSE(failed) << c.text;
    EXPECT_EQ(failed.error().message, c.error) << c.text;
  }
}

}  // namespace
}  // namespace veltra::servers
