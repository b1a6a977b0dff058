// The JSON forms of the highlight records and the deleted-segment test.
#include "veltra/core/highlights/highlight_records.hpp"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace veltra::core {
namespace {

TEST(HighlightRecords, EveryMemberIsWrittenInOrder) {
  HighlightInputSegment segment{7, 1.0, 2.5, "", "hi", std::nullopt, {}};
  EXPECT_EQ(base::write_json(segment),
            R"({"id":7,"start":1.0,"end":2.5,"speaker":"","text":"hi","emotion":null,"audio_events":[]})");
  segment.emotion = HighlightLabelScore{"happy", 0.5};
  segment.audio_events = {{"laughter", 1.0}};
  EXPECT_EQ(base::write_json(segment), R"({"id":7,"start":1.0,"end":2.5,"speaker":"","text":"hi",)"
                                 R"("emotion":{"label":"happy","score":0.5},"audio_events":[{"label":"laughter","score":1.0}]})");

  HighlightScores scores{65, 12.5, std::numeric_limits<double>::quiet_NaN(), -1, 0, 100};
  LlmHighlight highlight{-1, 2, 0.0, 3.0, "quote", std::nullopt, "", scores};
  const std::string one = R"({"start_segment_id":-1,"end_segment_id":2,"start":0.0,"end":3.0,"highlight_type":"quote",)"
                          R"("title":null,"reason":"","scores":{"content":65.0,"emotion":12.5,"audio":null,)"
                          R"("standalone":-1.0,"shareability":0.0,"overall":100.0}})";
  EXPECT_EQ(base::write_json(highlight), one);
  EXPECT_EQ(base::write_json(std::vector<LlmHighlight>{highlight, highlight}), "[" + one + "," + one + "]");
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
}  // namespace veltra::core
