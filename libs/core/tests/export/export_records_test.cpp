// Export requests and shot export inputs read from command arguments and task texts, the catalogue of
// their wire shapes, and the time texts of stretches.
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_compact_form.hpp"
#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/core/export/export_records.hpp"
#include "veltra/base/json/json_reader.hpp"

namespace veltra::core {
namespace {

using base::testing::compact_form;
using base::testing::expect_reads;
using base::testing::read_error;

TEST(ExportRecords, WireShapes) {
  EXPECT_EQ(compact_form(base::record_descriptor<ExportSegmentInput>()), "ExportSegmentInput{start:string!, end:string!}");
  EXPECT_EQ(compact_form(base::record_descriptor<ExportMediaRequest>()),
            "ExportMediaRequest{mediaFilePath:string!, outputFilePath:string??, mode:enum ExportMode!, "
            "segments:[ExportSegmentInput]!, resolution:string??, bitrate:string??, format:string!}");
  EXPECT_EQ(compact_form(base::record_descriptor<ExportTimelineRequest>()),
            "ExportTimelineRequest{mediaFilePath:string!, outputFilePath:string??, timelineName:string!, "
            "mode:enum ExportMode!, segments:[ExportSegmentInput]!, format:string!}");
  EXPECT_EQ(compact_form(base::record_descriptor<ExportShotInput>()), "ExportShotInput{shotIndex:i32!, startMs:i32!, endMs:i32!}");
  EXPECT_EQ(compact_form(base::record_descriptor<ExportShotsRequest>()),
            "ExportShotsRequest{mediaFilePath:string!, outputDirectory:string!, fileName:string!, mergeShots:bool!, "
            "shots:[ExportShotInput]!}");
  const base::EnumDescriptor& mode = base::enum_descriptor<ExportMode>();
  ASSERT_EQ(mode.texts.size(), 2u);
  EXPECT_EQ(mode.texts[0], "highlight");
  EXPECT_EQ(mode.texts[1], "delete");
}

TEST(ExportRecords, MediaRequest) {
  const std::string text =
      R"({"mediaFilePath":"/m.mp4","outputFilePath":null,"mode":"delete","segments":[["0","10"],{"start":"1:30","end":"0:01:40"}],)"
      R"("resolution":null,"format":"mp4"})";
  auto read = base::read_record_from_text<ExportMediaRequest>(text);
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->mode, ExportMode::del);
  EXPECT_FALSE(read->output_file_path || read->resolution || read->bitrate);
  EXPECT_EQ(read->segments.at(0), (ExportSegmentInput{"0", "10"}));
  auto from_value = base::read_record_from_value<ExportMediaRequest>(nlohmann::json::parse(text));
  ASSERT_TRUE(from_value);
  EXPECT_EQ(*from_value, *read);
  auto again = base::read_record_from_text<ExportMediaRequest>(base::write_json(*read));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *read);
  auto object_mode = base::read_record_from_text<ExportMediaRequest>(
      R"({"mediaFilePath":"m","mode":{"highlight":null},"segments":[],"format":"mp4"})");
  ASSERT_TRUE(object_mode);
  EXPECT_EQ(object_mode->mode, ExportMode::highlight);

  expect_reads<ExportMediaRequest>({
      {R"({"mediaFilePath":"m","mode":"highlight","segments":[]})", "missing field `format`"},
      {R"({"mediaFilePath":"m","segments":[]})", "missing field `mode`"},
      {R"({"mediaFilePath":"m","mode":"Highlight","segments":[],"format":"f"})",
       "unknown variant `Highlight`, expected `highlight` or `delete`"},
      {R"({"mediaFilePath":"m","mode":"delete","segments":[],"format":"f","resolution":1080})",
       "invalid type: integer `1080`, expected a string"},
      {R"({"mediaFilePath":"m","mode":"delete","segments":null,"format":"f"})", "invalid type: null, expected a sequence"},
      {R"({"mediaFilePath":"m","mode":"delete","segments":[{"start":0,"end":"1"}],"format":"f"})",
       "invalid type: integer `0`, expected a string"},
      {R"({"mediaFilePath":"m","mode":"delete","segments":[["0"]],"format":"f"})",
       "invalid length 1, expected struct ExportSegmentInput with 2 elements"},
      {R"(["m",null,"delete",[],null,null])", "invalid length 6, expected struct ExportMediaRequest with 7 elements"},
  });
}

TEST(ExportRecords, ShotsAndTimelineRequests) {
  auto shots = base::read_record_from_value<ExportShotsRequest>(nlohmann::json::parse(
      R"({"mediaFilePath":"m","outputDirectory":"/o","fileName":"f","mergeShots":true,"shots":[]})"));
  ASSERT_TRUE(shots);
  EXPECT_TRUE(shots->merge_shots);
  EXPECT_EQ(read_error<ExportShotsRequest>(R"({"mediaFilePath":"m","outputDirectory":"/o","fileName":"f","MergeShots":true,"shots":[]})"),
            "missing field `mergeShots`");
  EXPECT_EQ(read_error<ExportShotsRequest>(R"({"mediaFilePath":"m","outputDirectory":"/o","fileName":"f","mergeShots":true,"shots":null})"),
            "invalid type: null, expected a sequence");
  // Each shot is read as a shot export input.
  EXPECT_EQ(read_error<ExportShotsRequest>(R"({"mediaFilePath":"m","outputDirectory":"/o","fileName":"f","mergeShots":true,"shots":[{"shotIndex":0,"startMs":0}]})"),
            "missing field `endMs`");
  auto with_shots = base::read_record_from_text<ExportShotsRequest>(
      R"({"mediaFilePath":"m","outputDirectory":"/o","fileName":"f","mergeShots":false,"shots":[{"shotIndex":1,"startMs":0,"endMs":900},[2,900,1800]]})");
  ASSERT_TRUE(with_shots) << with_shots.error().text();
  EXPECT_EQ(with_shots->shots, (std::vector<ExportShotInput>{{1, 0, 900}, {2, 900, 1800}}));

  auto timeline = base::read_record_from_value<ExportTimelineRequest>(nlohmann::json::parse(
      R"({"mediaFilePath":"m","timelineName":"t","mode":"highlight","segments":[{"start":"0","end":"5"}],"format":"fcpxml"})"));
  ASSERT_TRUE(timeline) << timeline.error().text();
  EXPECT_FALSE(timeline->output_file_path);
  auto again = base::read_record_from_text<ExportTimelineRequest>(base::write_json(*timeline));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *timeline);
}

TEST(ExportShotInput, Reading) {
  EXPECT_EQ(base::testing::read_ok<ExportShotInput>(R"({"shotIndex":0,"startMs":1500,"endMs":4200,"label":"x"})"),
            (ExportShotInput{0, 1500, 4200}));
  EXPECT_EQ(base::testing::read_ok<ExportShotInput>("[0,1500,4200]"), (ExportShotInput{0, 1500, 4200}));
  base::testing::expect_reads<ExportShotInput>({
      {R"({"shotIndex":0,"startMs":1500})", "missing field `endMs`"},
      {R"({"shotIndex":0,"startMs":1500.0,"endMs":1})", "invalid type: floating point `1500.0`, expected i32"},
      {R"({"shotIndex":0,"startMs":1,"endMs":2147483648})", "invalid value: integer `2147483648`, expected i32"},
      {"[0,1500]", "invalid length 2, expected struct ExportShotInput with 3 elements"},
      {R"({"shotIndex":-4,"startMs":900,"endMs":100})", std::nullopt},
  });
}

TEST(ExportRecords, SegmentTimeTexts) {
  struct Case {
    std::string text;
    std::optional<double> seconds;
  };
  const std::vector<Case> cases = {
      {"90", 90.0},        {"1:30", 90.0},     {"0:01:30", 90.0},  {"01:02.5", 62.5}, {"1:01:02.5", 3662.5},
      {" 12", 12.0},       {"12.5 ", 12.5},    {"0", 0.0},         {"-5", std::nullopt}, {"1:2:3:4", std::nullopt},
      {"", std::nullopt},  {"  ", std::nullopt}, {"abc", std::nullopt}, {"1:x", std::nullopt}, {"1e3", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"1::2", std::nullopt}, {".", std::nullopt}, {"1:-5", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_export_segment_time(c.text), c.seconds) << "'" << c.text << "'";
}

}  // namespace
}  // namespace veltra::core
