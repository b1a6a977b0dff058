// Transcript edit, range and timeline-region records: wire shapes, round trips and reading cases; and
// the conversions of stored shot rows.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/test_support/record_shape_lines.hpp"
#include "veltra/models/workspaces/shot_rows.hpp"
#include "veltra/models/transcripts/transcript_edit_records.hpp"

namespace veltra::models {
namespace {

using namespace base::record_testing;

TEST(ModelsWireRecords, EveryRecordWithKeyOrderAndKinds) {
  EXPECT_EQ((std::vector<std::string>{render_record(base::record_descriptor<ManualTranscriptEdit>()),
                                      render_record(base::record_descriptor<TranscriptTextRangeInput>()),
                                      render_record(base::record_descriptor<TranscriptTimelineRegionTime>())}),
            (std::vector<std::string>{
                "ManualTranscriptEdit strict: segmentId: i32 required; originalText: string required; "
                "startOffset: u32 required; endOffset: u32 required; replacement: string required",
                "TranscriptTextRangeInput strict: segmentId: i32 required; startOffset: i32 required; "
                "endOffset: i32 required; text: string required",
                "TranscriptTimelineRegionTime strict: regionType: string required; regionId: string required; "
                "startMs: i32 required; endMs: i32 required",
            }));
}

TEST(ModelsWireRecords, RoundTrips) {
  expect_round_trip(ManualTranscriptEdit{4, "abc", 1, 2, "x"});
  expect_round_trip(ManualTranscriptEdit{-1, "", 0, 4294967295U, ""});
  expect_round_trip(TranscriptTextRangeInput{2, -1, 3, "ab"});
  expect_round_trip(TranscriptTimelineRegionTime{"chapter", "3", 1000, 2000});
}

TEST(ModelsWireRecords, ReadingCases) {
  expect_outcomes<ManualTranscriptEdit>("ManualTranscriptEdit", {
      {R"({"segmentId":4,"originalText":"abc","startOffset":1,"endOffset":2,"replacement":"x"})", ok, ok},
      {R"({"segmentId":4,"originalText":"abc","startOffset":-1,"endOffset":2,"replacement":"x"})",
       "invalid value: integer `-1`, expected u32", ""},
      {R"({"segmentId":4,"originalText":"abc","startOffset":1,"endOffset":2})", "missing field `replacement`",
       "missing field `replacement` at line 1 column 66"},
      {R"([4,"abc",1,2])", "invalid length 4, expected struct ManualTranscriptEdit with 5 elements", ""},
  });
  EXPECT_EQ(read_value_or_fail<std::vector<ManualTranscriptEdit>>(
                R"([{"segmentId":4,"originalText":"abc","startOffset":1,"endOffset":2,"replacement":"x","extra":true}])"),
            (std::vector<ManualTranscriptEdit>{{4, "abc", 1, 2, "x"}}));

  expect_outcomes<TranscriptTextRangeInput>("TranscriptTextRangeInput", {
      {R"({"segmentId":2,"startOffset":-1,"endOffset":3,"text":"ab"})", ok, ok},
      {R"({"segmentId":2,"startOffset":1.5,"endOffset":3,"text":"ab"})",
       "invalid type: floating point `1.5`, expected i32", ""},
      {R"({"segment_id":2,"startOffset":1,"endOffset":3,"text":"ab"})", "missing field `segmentId`", ""},
  });
  // One bad element fails the whole list argument.
  EXPECT_EQ(value_outcome<std::vector<TranscriptTextRangeInput>>(
                R"([{"segmentId":2,"startOffset":0,"endOffset":3,"text":"ab"},{"segmentId":2}])"),
            "missing field `startOffset`");

  expect_outcomes<TranscriptTimelineRegionTime>("TranscriptTimelineRegionTime", {
      {R"({"regionType":"chapter","regionId":"3","startMs":1000,"endMs":2000})", ok, ok},
      {R"({"regionType":"chapter","regionId":3,"startMs":1000,"endMs":2000})",
       "invalid type: integer `3`, expected a string", ""},
      {R"({"regionType":"chapter","regionId":"3","startMs":2147483648,"endMs":2000})",
       "invalid value: integer `2147483648`, expected i32", ""},
  });
}

TEST(ShotRows, FaceClusterIdsAndListedIndex) {
  struct IdsCase {
    std::string_view text;
    std::vector<std::int32_t> ids;
  };
  for (const IdsCase& c : {
           IdsCase{"3,,x,-2, 4", {3, -2}},
           IdsCase{"", {}},
           IdsCase{"+7,-0,12", {7, 0, 12}},
           IdsCase{"2147483647,2147483648,-2147483648", {2147483647, -2147483648}},
           IdsCase{"1 ,+,-,1.5,٣", {}},
           IdsCase{",5,", {5}},
       }) {
    EXPECT_EQ(parse_face_cluster_ids(c.text), c.ids) << c.text;
  }
  EXPECT_EQ(listed_shot_index("chapter", -1), 0);
  EXPECT_EQ(listed_shot_index("chapter", -2), 1);
  EXPECT_EQ(listed_shot_index("chapter", -3), 2);
  EXPECT_EQ(listed_shot_index("chapter", 4), 4);
  EXPECT_EQ(listed_shot_index("scene", -3), -3);
  EXPECT_EQ(listed_shot_index("Chapter", -3), -3);
}

}  // namespace
}  // namespace veltra::models
