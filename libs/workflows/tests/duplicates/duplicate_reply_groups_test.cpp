// Duplicate-detection reply groups turned into ranges through a resolver over a sentence list.
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/workflows/duplicates/duplicate_reply_groups.hpp"

namespace veltra::workflows {
namespace {

struct Range {
  std::uint64_t id;
  std::vector<std::uint64_t> keep;
  bool operator==(const Range&) const = default;
};

// Sentences 0 to 9 exist; any other id resolves to nothing.
const DuplicateRemovalResolver<Range> resolver = [](std::uint64_t id, const std::vector<std::uint64_t>& keep)
    -> std::optional<Range> {
  if (id > 9) return std::nullopt;
  return Range{id, keep};
};

std::vector<Range> ranges_of(const char* json) {
  return duplicate_group_ranges<Range>(nlohmann::json::parse(json), resolver);
}

TEST(DuplicateReplyGroups, SentenceIds) {
  const auto ids = duplicate_group_ids(
      nlohmann::json::parse(R"({"remove_segment_ids":[3,"4"," 5 ","+6","-7",8.5,null,true,[1],{},"x","",-1,3.0]})"),
      "remove_segment_ids", "removeSegmentIds");
  EXPECT_EQ(ids, (std::vector<std::uint64_t>{3, 4, 5, 6}));
  EXPECT_EQ(parse_segment_id("18446744073709551615"), 18446744073709551615ull);
  EXPECT_FALSE(parse_segment_id("18446744073709551616"));
  EXPECT_FALSE(parse_segment_id("99999999999999999999"));
  EXPECT_FALSE(parse_segment_id("+"));
  EXPECT_FALSE(parse_segment_id("++1"));
}

TEST(DuplicateReplyGroups, Groups) {
  EXPECT_EQ(ranges_of(R"([{"remove_segment_ids":[1],"removeSegmentIds":[2],"keep_segment_ids":[0]}])"),
            (std::vector<Range>{{1, {0}}}));
  EXPECT_EQ(ranges_of(R"([{"remove_segment_ids":"1","removeSegmentIds":[2],"keepSegmentIds":[5]}])"),
            (std::vector<Range>{{2, {5}}}));
  EXPECT_EQ(ranges_of(R"([{"remove_segment_ids":[4,40,4]},{"removeSegmentIds":[4],"keep_segment_ids":"x"}])"),
            (std::vector<Range>{{4, {}}, {4, {}}, {4, {}}}));
  EXPECT_TRUE(ranges_of("[]").empty());
  EXPECT_TRUE(ranges_of(R"([1,"a",null,[{"remove_segment_ids":[1]}]])").empty());
  EXPECT_TRUE(ranges_of(R"({"remove_segment_ids":[1]})").empty());
}

}  // namespace
}  // namespace veltra::workflows
