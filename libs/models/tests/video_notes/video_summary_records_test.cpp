// The AI note records: defaults of absent keys, nulls refused, array forms, the stored list columns,
// and a full note written and read back.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/models/video_notes/video_summary_records.hpp"
#include "veltra/models/favorites/xiaohongshu_favorite_records.hpp"

namespace veltra::models {
namespace {

using base::testing::read_error;

TEST(VideoSummaryRecords, NoteRoundTripAndDefaults) {
  auto minimal = base::read_record_from_value<VideoSummary>(nlohmann::json::parse(R"({"title":"T"})"));
  ASSERT_TRUE(minimal);
  EXPECT_EQ(minimal->article, "");
  EXPECT_TRUE(minimal->chapters.empty() && minimal->corrections.empty());
  EXPECT_TRUE(base::read_record_from_text<VideoSummary>(R"(["Title"])"));
  EXPECT_EQ(read_error<VideoSummary>("[]"), "invalid length 0, expected struct VideoSummary with 15 elements");
  // The entry lists are read entry by entry.
  EXPECT_EQ(read_error<VideoSummary>(R"({"title":"T","quotes":[{"text":"q","startMs":1}]})"),
            "missing field `evidenceSegmentId`");
  EXPECT_EQ(read_error<VideoSummary>(R"({"title":"T","resources":[{"name":"n","startMs":"1","evidenceSegmentId":1}]})"),
            "invalid type: string \"1\", expected i32");

  VideoSummary note;
  note.title = "T";
  note.chapters = {{"Intro", 0, 1000, {"Hello", 3}}};
  note.quotes = {{"q", 1, 2}};
  note.questions = {{"why?", 5, 1}};
  note.risks = {{"r", 0, 0}};
  note.resources = {{"Tool", "https://t.example", 7, 3}};
  note.conclusions = {{"c", "", 1, 2, 3}};
  note.terms = {{"n", "e", 1, 2}};
  note.selected_frames = {{1, 2, 3, "d", std::nullopt}};
  note.corrections = {{4, "wrng", "wrong"}};
  auto again = base::read_record_from_text<VideoSummary>(base::write_json(note));
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(*again, note);
}

TEST(VideoSummaryRecords, StoredColumnGolden) {
  const std::vector<SummaryConclusion> conclusions = {{"结论", "", 1000, 2500, 7}};
  const std::string conclusions_json = base::write_json(conclusions);
  EXPECT_EQ(conclusions_json, R"([{"text":"结论","basis":"","startMs":1000,"endMs":2500,"evidenceSegmentId":7}])");
  EXPECT_EQ(read_note_conclusions(conclusions_json).value(), conclusions);
  const std::vector<SummaryCorrection> corrections = {{3, "wrng", "wrong"}};
  const std::string corrections_json = base::write_json(corrections);
  EXPECT_EQ(corrections_json, R"([{"i":3,"wrong":"wrng","correct":"wrong"}])");
  EXPECT_EQ(read_note_corrections(corrections_json).value(), corrections);
}

TEST(VideoSummaryRecords, ElementErrors) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> conclusions = {
      {R"([{"text":"c","basis":null,"startMs":0,"endMs":1,"evidenceSegmentId":1}])", "invalid type: null, expected a string"},
      {R"([{"text":"c","startMs":0,"endMs":1}])", "missing field `evidenceSegmentId`"},
  };
  for (const Case& c : conclusions) EXPECT_EQ(read_note_conclusions(c.text).error().message, c.error);
  auto no_basis = read_note_conclusions(R"([{"text":"c","startMs":0,"endMs":1,"evidenceSegmentId":1}])");
  ASSERT_TRUE(no_basis);
  EXPECT_EQ(no_basis->at(0).basis, "");

  EXPECT_TRUE(read_note_corrections(std::nullopt)->empty());
  EXPECT_EQ(read_note_corrections(R"([{"i":2147483648,"wrong":"a","correct":"b"}])").error().message,
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(read_error<SummaryTerm>(R"(["n","e",1])"), "invalid length 3, expected struct SummaryTerm with 4 elements");
  auto frame = base::read_record_from_text<SummarySelectedFrame>(R"([1,2,3,"d"])");
  ASSERT_FALSE(frame);  // an optional element must be present in the array form
}

TEST(XiaohongshuFavoriteRecords, StoredVideo) {
  const std::string base = R"("videoId":"v","title":"t","owner":"o","url":"u","cover":"c")";
  auto read = base::read_record_from_text<XiaohongshuVideo>("{" + base + R"(,"duration":4294967295,"available":true,"x":[1]})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_FALSE(read->favorited_at);
  auto again = base::read_record_from_text<XiaohongshuVideo>(base::write_json(*read));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *read);
  struct Case {
    std::string tail;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"(,"duration":1})", "missing field `available`"},
      {R"(,"duration":4294967296,"available":true})", "invalid value: integer `4294967296`, expected u32"},
      {R"(,"duration":12.5,"available":true})", "invalid type: floating point `12.5`, expected u32"},
      {R"(,"available":true})", "missing field `duration`"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_error<XiaohongshuVideo>("{" + base + c.tail), c.error);
  EXPECT_EQ(read_error<XiaohongshuVideo>("[1]"), "invalid type: integer `1`, expected a string");
  EXPECT_EQ(read_error<XiaohongshuVideo>(R"(["v","t","o","u","c",1,null])"),
            "invalid length 7, expected struct Video with 8 elements");
}

}  // namespace
}  // namespace veltra::models
