// Keyframe task parameters, marking replies and cached selections, and the highlight model's reply.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/workflows/highlights/highlight_records.hpp"

namespace veltra::workflows {
namespace {

using base::testing::read_error;

struct Case {
  std::string text;
  std::string error;
};

TEST(HighlightRecords, KeyframeTaskParameters) {
  using identify_keyframes::Parameters;
  const std::string base = R"("workspaceId":1,"relativePath":"a.mp4","mediaId":9223372036854775807,"transcriptId":2,)"
                           R"("noteId":3,"supplierId":"s","model":"m")";
  auto read = base::read_record_from_text<Parameters>(
      "{" + base + R"(,"chapters":[{"id":1,"note_id":3,"title":"t","start_ms":0,"end_ms":9}]})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_FALSE(read->force_regenerate);
  EXPECT_EQ(read->chapters.at(0).end_ms, 9);
  auto again = base::read_record_from_text<Parameters>(base::write_json(*read));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *read);

  const std::vector<Case> cases = {
      {"{" + base + R"(,"chapters":[],"forceRegenerate":null})", "invalid type: null, expected a boolean"},
      {"{" + base + "}", "missing field `chapters`"},
      {"{" + base + R"(,"chapters":[{"id":1,"note_id":3,"title":"t","start_ms":2147483648,"end_ms":9}]})",
       "invalid value: integer `2147483648`, expected i32"},
      {"{" + base + R"(,"chapters":[{"id":1,"noteId":3,"title":"t","startMs":0,"endMs":9}]})", "missing field `note_id`"},
      {R"({"workspaceId":1,"relativePath":"a","mediaId":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<Parameters>(c.text), c.error) << c.text;
}

TEST(HighlightRecords, MarkingReplyAndCachedSelection) {
  auto read = base::read_record_from_text<Response>(
      R"({"frames":[],"highlights":[],"chapter":{"any":[1,{"x":null}]},"segments":7})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_TRUE(read->chapter.is_object());
  auto short_array = base::read_record_from_text<Response>("[[],[]]");
  ASSERT_TRUE(short_array);
  EXPECT_TRUE(short_array->chapter.is_null());

  const std::vector<Case> responses = {
      {R"({"frames":[],"highlights":[],"notes":1})",
       "unknown field `notes`, expected one of `frames`, `highlights`, `chapter`, `segments`"},
      {R"({"frames":[],"highlights":[],"chapter":1,"chapter":2})", "duplicate field `chapter`"},
      {R"({"frames":[]})", "missing field `highlights`"},
      {R"({})", "missing field `frames`"},
      // Frames and highlights are read as anchors and highlights, which refuse unknown keys.
      {R"({"frames":[{"sentence_id":1}],"highlights":[]})",
       "unknown field `sentence_id`, expected one of `s`, `word`, `occurrence`, `description`"},
      {R"({"frames":[],"highlights":[{"s":0,"e":1}]})", "missing field `t`"},
  };
  for (const Case& c : responses) EXPECT_EQ(read_error<Response>(c.text), c.error) << c.text;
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

  const std::vector<Case> cases = {
      {R"({"highlights":null})", "invalid type: null, expected a sequence"},
      {R"({"highlights":[[1]]})", "invalid length 1, expected struct LlmHighlight with 8 elements"},
      {R"({"highlights":[{"startSegmentId":1,"endSegmentId":2}]})", "missing field `start_segment_id`"},
      {R"({"highlights":[{"start_segment_id":"1","end_segment_id":2}]})", "invalid type: string \"1\", expected i64"},
      {R"({"highlights":[{"start_segment_id":1,"end_segment_id":2,"type":null}]})", "invalid type: null, expected a string"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<LlmHighlightResponse>(c.text), c.error) << c.text;

  LlmHighlight full{1, 2, 1.5, 9.25, "funny", "t", "r", {1, 2, 3, 4, 5, 6}};
  auto again = base::read_record_from_text<LlmHighlight>(base::write_json(full));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, full);
}

}  // namespace
}  // namespace veltra::workflows
