// Every wire record declared in this library, with its wire key order and field kinds, and one round
// trip per record family.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/test_support/record_shape.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/models/favorites/favorite_records.hpp"
#include "veltra/models/transcripts/stored_transcript_elements.hpp"
#include "veltra/models/video_notes/video_note_records.hpp"

namespace veltra::models {
namespace {

using base::testing::RecordShape;
using base::testing::shape_of;
using base::record_testing::expect_round_trip;

TEST(WireRecordCatalogue, ModelRecordsHaveTheirKeyTables) {
  const std::vector<std::string> entry = {"text: string required", "startMs: i32 required",
                                          "evidenceSegmentId: i32 required"};
  const std::vector<std::string> favourite = {"id: string required",      "title: string required",
                                              "author: string required",  "cover: string? optional",
                                              "duration: u32 required",   "hasVideo: bool required",
                                              "available: bool required"};
  const std::vector<std::pair<RecordShape, RecordShape>> table = {
      {shape_of<SummaryQuote>(), {"SummaryQuote", entry}},
      {shape_of<SummaryItem>(), {"SummaryItem", entry}},
      {shape_of<SummaryResource>(),
       {"SummaryResource",
        {"name: string required", "url: string defaulted", "startMs: i32 required", "evidenceSegmentId: i32 required"}}},
      {shape_of<ReuseBilling>(),
       {"ReuseBilling", {"savings: f64? optional", "callTaskIds: list<string> defaulted", "missing: bool defaulted"}}},
      {shape_of<StoredTranscriptWord>(),
       {"StoredTranscriptWord",
        {"id: i32 required", "word: string required", "startMs: i32 required", "endMs: i32 required",
         "confidence: f64? optional"}}},
      {shape_of<StoredSubtitleCue>(),
       {"StoredSubtitleCue",
        {"index: i32 required", "startMs: i32 required", "endMs: i32 required", "text: string required"}}},
      {shape_of<StoredSpeakerRecord>(), {"StoredSpeakerRecord", {"id: i32 required", "displayName: string required"}}},
      {shape_of<KuaishouFavoriteVideo>(), {"Video", favourite}},
      {shape_of<XiaoyuzhouFavoriteEpisode>(), {"Episode", favourite}},
  };
  for (const auto& [declared, expected] : table) EXPECT_EQ(declared, expected);
}

TEST(WireRecordCatalogue, ModelRecordsRoundTrip) {
  expect_round_trip(SummaryQuote{"\"quoted\"", 1500, 7});
  expect_round_trip(std::vector<SummaryItem>{{"a", -1, 0}, {"", 2147483647, -2147483647}});
  expect_round_trip(SummaryResource{"Tool", "", 1, 2});
  expect_round_trip(ReuseBilling{12.5, {"c1", "c2"}, true});
  expect_round_trip(ReuseBilling{});
  expect_round_trip(StoredTranscriptWord{1, "w", 100, 90, 0.25});
  expect_round_trip(StoredTranscriptWord{1, "w", 100, 200, std::nullopt});
  expect_round_trip(StoredSubtitleCue{0, 0, 1000, "line"});
  expect_round_trip(StoredSpeakerRecord{3, "Ann"});
  expect_round_trip(KuaishouFavoriteVideo{"1", "t", "a", std::nullopt, 60, true, false});
  expect_round_trip(XiaoyuzhouFavoriteEpisode{"e", "t", "a", "c.jpg", 3600, false, true});
}

}  // namespace
}  // namespace veltra::models
