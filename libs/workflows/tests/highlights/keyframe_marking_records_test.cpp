// The keyframe marking task's parameters and chapters.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/workflows/highlights/keyframe_marking_records.hpp"

namespace veltra::workflows {
namespace {

using base::testing::expect_reads;

TEST(KeyframeMarkingRecords, TaskParameters) {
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

  expect_reads<Parameters>({
      {"{" + base + R"(,"chapters":[],"forceRegenerate":null})", "invalid type: null, expected a boolean"},
      {"{" + base + "}", "missing field `chapters`"},
      {"{" + base + R"(,"chapters":[{"id":1,"note_id":3,"title":"t","start_ms":2147483648,"end_ms":9}]})",
       "invalid value: integer `2147483648`, expected i32"},
      {"{" + base + R"(,"chapters":[{"id":1,"noteId":3,"title":"t","startMs":0,"endMs":9}]})", "missing field `note_id`"},
      {R"({"workspaceId":1,"relativePath":"a","mediaId":9223372036854775808})",
       "invalid value: integer `9223372036854775808`, expected i64"},
  });
}

}  // namespace
}  // namespace veltra::workflows
