// The marking model's reply for a chapter and the checked selection kept in the cache.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/workflows/highlights/marking_reply_records.hpp"

namespace veltra::workflows {
namespace {

using base::testing::expect_reads;
using base::testing::read_error;

TEST(MarkingReplyRecords, ReplyAndCachedSelection) {
  auto read = base::read_record_from_text<Response>(
      R"({"frames":[],"highlights":[],"chapter":{"any":[1,{"x":null}]},"segments":7})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_TRUE(read->chapter.is_object());
  auto short_array = base::read_record_from_text<Response>("[[],[]]");
  ASSERT_TRUE(short_array);
  EXPECT_TRUE(short_array->chapter.is_null());

  expect_reads<Response>({
      {R"({"frames":[],"highlights":[],"notes":1})",
       "unknown field `notes`, expected one of `frames`, `highlights`, `chapter`, `segments`"},
      {R"({"frames":[],"highlights":[],"chapter":1,"chapter":2})", "duplicate field `chapter`"},
      {R"({"frames":[]})", "missing field `highlights`"},
      {R"({})", "missing field `frames`"},
      // Frames and highlights are read as anchors and highlights, which refuse unknown keys.
      {R"({"frames":[{"sentence_id":1}],"highlights":[]})",
       "unknown field `sentence_id`, expected one of `s`, `word`, `occurrence`, `description`"},
      {R"({"frames":[],"highlights":[{"s":0,"e":1}]})", "missing field `t`"},
  });
  EXPECT_EQ(read_error<Selection>(R"({"frames":[],"highlights":[],"x":1})"),
            "unknown field `x`, expected `frames` or `highlights`");
  EXPECT_EQ(read_error<Selection>("[[]]"), "invalid length 1, expected struct Selection with 2 elements");

  auto marked = base::read_record_from_text<Response>(
      R"({"frames":[{"s":1000,"word":"cat","description":"a cat"}],"highlights":[[0,1000,"sentence"]]})");
  ASSERT_TRUE(marked) << marked.error().text();
  EXPECT_EQ(marked->frames, (std::vector<Anchor>{{1000, "cat", 0, "a cat"}}));
  EXPECT_EQ(marked->highlights, (std::vector<Highlight>{{0, 1000, "sentence"}}));

  Selection selection{{{1000, "cat", 2, "a cat"}}, {{0, 1000, "sentence"}}};
  auto again = base::read_record_from_text<Selection>(base::write_json(selection));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, selection);
}

}  // namespace
}  // namespace veltra::workflows
