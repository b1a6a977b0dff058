// AI correction records: task parameters with their alias, the model reply behind a code fence, the
// shared payload's closed records and the hot-words file entries.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/workflows/correction/correction_records.hpp"

namespace veltra::workflows {
namespace {

using base::testing::expect_reads;
using base::testing::read_error;

const std::string base = R"("workspaceId":1,"mediaFilePath":"a.mp4","language":"zh","supplierId":"s")";

TEST(CorrectionRecords, Parameters) {
  auto alias = base::read_record_from_text<CorrectionParameters>("{" + base + R"(,"detectionModel":"m"})");
  ASSERT_TRUE(alias) << alias.error().text();
  EXPECT_EQ(alias->model, "m");
  EXPECT_FALSE(alias->reuse_shared || alias->cli_direct_apply);
  auto again = base::read_record_from_text<CorrectionParameters>(base::write_json(*alias));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *alias);
  EXPECT_NE(base::write_json(*alias).find(R"("model":"m")"), std::string::npos);

  expect_reads<CorrectionParameters>({
      {"{" + base + R"(,"model":"a","detectionModel":"b"})", "duplicate field `model`"},
      {"{" + base + "}", "missing field `model`"},
      {"{" + base + R"(,"model":"a","reuseShared":null})", "invalid type: null, expected a boolean"},
      {R"({"workspaceId":"1"})", "invalid type: string \"1\", expected i32"},
      {R"([1,"a","m","zh"])", "invalid length 4, expected struct CorrectionParameters with 7 elements"},
  });
  auto short_array = base::read_record_from_text<CorrectionParameters>(R"([1,"a","m","zh","s",true])");
  ASSERT_TRUE(short_array);
  EXPECT_TRUE(short_array->cli_direct_apply);
  EXPECT_FALSE(short_array->reuse_shared);
}

TEST(CorrectionRecords, ModelReply) {
  auto fenced = read_manuscript_changes("  ```json\n{\"corrections\":[1,\"x\",{\"segment_id\":2}]}\n```  ");
  ASSERT_TRUE(fenced) << fenced.error().text();
  EXPECT_EQ(fenced->corrections.size(), 3u);
  auto empty = read_manuscript_changes(R"({"corrections":[]})");
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->corrections.empty());
  auto array = read_manuscript_changes("[[1,2]]");
  ASSERT_TRUE(array);
  EXPECT_EQ(array->corrections.size(), 2u);
  EXPECT_EQ(read_error<ManuscriptChanges>("[1]"), "invalid type: integer `1`, expected a sequence");
  EXPECT_EQ(read_error<ManuscriptChanges>("[]"), "invalid length 0, expected struct ManuscriptChanges with 1 element");

  struct Case {
    std::string reply;
    std::string prepared;
  };
  const std::vector<Case> fences = {
      {"```json\n{}\n```", "{}"}, {"```JSON {} ```", "{}"}, {"```\n{}\n```", "{}"}, {"  {} ", "{}"}, {"{} ```", "{} ```"},
  };
  for (const Case& c : fences) EXPECT_EQ(strip_json_code_fence(c.reply), c.prepared) << c.reply;
}

TEST(CorrectionRecords, SharedPayloadRecordsRefuseUnknownKeys) {
  auto phrase = base::read_record_from_value<Phrase>(
      nlohmann::json::parse(R"({"wrong":"a","correct":"b","original_text":"a c","start_ms":0,"end_ms":900})"));
  ASSERT_TRUE(phrase);
  EXPECT_EQ(phrase->end_ms, 900);
  auto extra = base::read_record_from_value<Phrase>(
      nlohmann::json::parse(R"({"wrong":"a","correct":"b","original_text":"a c","start_ms":0,"end_ms":900,"note":"x"})"));
  ASSERT_FALSE(extra);
  EXPECT_EQ(extra.error().message,
            "unknown field `note`, expected one of `wrong`, `correct`, `original_text`, `start_ms`, `end_ms`");
  EXPECT_EQ(read_error<Source>(R"({"platform":"b","platform_video_id":"v","part_number":1,"language":"zh","duration_ms":5,"x":0})"),
            "unknown field `x`, expected one of `platform`, `platform_video_id`, `part_number`, `language`, `duration_ms`");
  auto source = base::read_record_from_text<Source>(R"(["b","v",1,"zh",-5])");
  ASSERT_TRUE(source);
  auto again = base::read_record_from_text<Source>(base::write_json(*source));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *source);
}

TEST(CorrectionRecords, HotWordsFileEntries) {
  auto entries = base::read_record_from_text<std::vector<DazozoLanguageHotwords>>(
      R"([{"language":"zh"},{"hot_words":[{"word":"x"}]},[]])");
  ASSERT_TRUE(entries) << entries.error().text();
  ASSERT_EQ(entries->size(), 3u);
  EXPECT_TRUE(entries->at(0).hot_words.empty());
  EXPECT_EQ(entries->at(1).hot_words, (std::vector<core::DazozoHotword>{{"x"}}));
  EXPECT_EQ(read_error<std::vector<DazozoLanguageHotwords>>(R"([{"hot_words":null}])"),
            "invalid type: null, expected a sequence");
  // Each hot word is read as a hot-word record.
  EXPECT_EQ(read_error<std::vector<DazozoLanguageHotwords>>(R"([{"hot_words":[{"text":"x"}]}])"),
            "missing field `word`");
}

}  // namespace
}  // namespace veltra::workflows
