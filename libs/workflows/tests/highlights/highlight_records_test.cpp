// The highlight model's reply, the written forms of the segments offered and the highlights kept, and
// the deleted-segment test.
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/workflows/highlights/highlight_records.hpp"

namespace veltra::workflows {
namespace {

using base::testing::expect_reads;

TEST(HighlightRecords, HighlightReply) {
  auto minimal = read_llm_highlight_response(
      "```json\n{\"highlights\":[{\"start_segment_id\":3,\"end_segment_id\":5}],\"summary\":\"s\"}\n```");
  ASSERT_TRUE(minimal) << minimal.error().text();
  const LlmHighlight& h = minimal->highlights.at(0);
  EXPECT_EQ(h.type, "other");
  EXPECT_EQ(h.start, 0.0);
  EXPECT_EQ(h.title, "");
  EXPECT_EQ(h.scores, HighlightScores{});
  auto empty = read_llm_highlight_response("  {}  ");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->highlights.empty());
  EXPECT_TRUE(read_llm_highlight_response("[]"));
  auto two_ids = base::read_record_from_text<LlmHighlight>("[1,2]");
  ASSERT_TRUE(two_ids);
  EXPECT_EQ(two_ids->type, "other");
  auto scores = base::read_record_from_text<HighlightScores>("[90.5,120]");
  ASSERT_TRUE(scores);
  EXPECT_EQ(scores->emotion, 120.0);
  EXPECT_EQ(scores->overall, 0.0);

  expect_reads<LlmHighlightResponse>({
      {R"({"highlights":null})", "invalid type: null, expected a sequence"},
      {R"({"highlights":[[1]]})", "invalid length 1, expected struct LlmHighlight with 8 elements"},
      {R"({"highlights":[{"startSegmentId":1,"endSegmentId":2}]})", "missing field `start_segment_id`"},
      {R"({"highlights":[{"start_segment_id":"1","end_segment_id":2}]})", "invalid type: string \"1\", expected i64"},
      {R"({"highlights":[{"start_segment_id":1,"end_segment_id":2,"type":null}]})", "invalid type: null, expected a string"},
  });

  LlmHighlight full{1, 2, 1.5, 9.25, "funny", "t", "r", {1, 2, 3, 4, 5, 6}};
  auto again = base::read_record_from_text<LlmHighlight>(base::write_json(full));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, full);
}

TEST(HighlightRecords, EveryMemberIsWrittenInOrder) {
  HighlightInputSegment segment{7, 1.0, 2.5, "", "hi", std::nullopt, {}};
  EXPECT_EQ(base::write_json(segment),
            R"({"id":7,"start":1.0,"end":2.5,"speaker":"","text":"hi","emotion":null,"audio_events":[]})");
  segment.emotion = HighlightLabelScore{"happy", 0.5};
  segment.audio_events = {{"laughter", 1.0}};
  EXPECT_EQ(base::write_json(segment), R"({"id":7,"start":1.0,"end":2.5,"speaker":"","text":"hi",)"
                                 R"("emotion":{"label":"happy","score":0.5},"audio_events":[{"label":"laughter","score":1.0}]})");

  HighlightScores scores{65, 12.5, std::numeric_limits<double>::quiet_NaN(), -1, 0, 100};
  IdentifiedHighlight highlight{-1, 2, 0.0, 3.0, "quote", std::nullopt, "", scores};
  const std::string one = R"({"start_segment_id":-1,"end_segment_id":2,"start":0.0,"end":3.0,"highlight_type":"quote",)"
                          R"("title":null,"reason":"","scores":{"content":65.0,"emotion":12.5,"audio":null,)"
                          R"("standalone":-1.0,"shareability":0.0,"overall":100.0}})";
  EXPECT_EQ(base::write_json(highlight), one);
  EXPECT_EQ(base::write_json(std::vector<IdentifiedHighlight>{highlight, highlight}), "[" + one + "," + one + "]");
}

TEST(HighlightRecords, DeletedTextCountsUtf16Units) {
  const std::string text = "a\xF0\x9F\x98\x80" "b";  // a, U+1F600, b: four UTF-16 units
  struct Case {
    DeletedTextRange range;
    bool deleted;
  };
  const Case cases[] = {{{3, 4}, true}, {{4, 5}, false}, {{2, 2}, false}, {{0, 1}, true}, {{3, 1}, false}};
  for (const Case& c : cases) {
    const DeletedTextRange ranges[] = {c.range};
    EXPECT_EQ(segment_has_deleted_text(text, ranges), c.deleted) << c.range.start << "," << c.range.end;
  }
  EXPECT_FALSE(segment_has_deleted_text(text, {}));
  const DeletedTextRange mixed[] = {{2, 2}, {9, 10}, {1, 2}};
  EXPECT_TRUE(segment_has_deleted_text(text, mixed));
}

}  // namespace
}  // namespace veltra::workflows
