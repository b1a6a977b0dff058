// Reading the note entries, resources, reuse billing, stored transcript elements and favourites from
// their stored JSON text, with golden texts for the stored forms.
#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/models/favorites/favorite_records.hpp"
#include "veltra/models/transcripts/stored_transcript_elements.hpp"
#include "veltra/models/video_notes/video_note_records.hpp"

namespace veltra::models {
namespace {

using base::testing::expect_reads;
using base::testing::read_ok;

TEST(VideoNoteRecords, ItemsAndQuotes) {
  expect_reads<SummaryItem>({
      {R"({"text":"t","startMs":1})", "missing field `evidenceSegmentId`"},
      {R"({"evidenceSegmentId":1})", "missing field `text`"},
      {R"({"text":"t","startMs":1500.0,"evidenceSegmentId":1})", "invalid type: floating point `1500.0`, expected i32"},
      {R"({"text":"t","startMs":2147483648,"evidenceSegmentId":1})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"text":"","startMs":-5,"evidenceSegmentId":999,"endMs":3})", std::nullopt},
  });
  EXPECT_EQ(read_ok<SummaryQuote>(R"(["q",1500,7])"), (SummaryQuote{"q", 1500, 7}));
  expect_reads<SummaryQuote>({{R"(["q",1500])", "invalid length 2, expected struct SummaryQuote with 3 elements"}});
  EXPECT_TRUE(read_ok<std::vector<SummaryItem>>("[]").empty());
  // One bad element fails the whole column.
  expect_reads<std::vector<SummaryItem>>({{R"([{"text":"a","startMs":1,"evidenceSegmentId":2},{"text":"b"}])",
                                           "missing field `startMs`"}});
  // The stored column form.
  EXPECT_EQ(base::write_json(std::vector<SummaryQuote>{{"q", 1500, 7}}), R"([{"text":"q","startMs":1500,"evidenceSegmentId":7}])");
}

TEST(VideoNoteRecords, Resources) {
  EXPECT_EQ(read_ok<SummaryResource>(R"({"name":"Tool","startMs":1,"evidenceSegmentId":2})").url, "");
  expect_reads<SummaryResource>({
      {R"({"name":"Tool","url":"u","startMs":1})", "missing field `evidenceSegmentId`"},
      {R"({"name":"Tool","url":null,"startMs":1,"evidenceSegmentId":2})", "invalid type: null, expected a string"},
      {"[]", "invalid length 0, expected struct SummaryResource with 4 elements"},
      {R"(["Tool"])", "invalid length 2, expected struct SummaryResource with 4 elements"},
      {R"(["Tool","u"])", "invalid length 2, expected struct SummaryResource with 4 elements"},
      {R"(["Tool","u",1])", "invalid length 3, expected struct SummaryResource with 4 elements"},
  });
}

TEST(VideoNoteRecords, ReuseBilling) {
  EXPECT_EQ(read_ok<ReuseBilling>("{}"), ReuseBilling{});
  EXPECT_EQ(read_ok<ReuseBilling>(R"({"savings":12})").savings, 12.0);
  EXPECT_EQ(read_ok<ReuseBilling>("[null]"), ReuseBilling{});
  expect_reads<ReuseBilling>({
      {"[]", "invalid length 0, expected struct ReuseBilling with 3 elements"},
      {R"({"missing":null})", "invalid type: null, expected a boolean"},
  });
  EXPECT_EQ(base::write_json(ReuseBilling{std::nullopt, {"c"}, false}), R"({"savings":null,"callTaskIds":["c"],"missing":false})");
}

TEST(StoredTranscriptElements, Reading) {
  EXPECT_FALSE(read_ok<StoredTranscriptWord>(R"({"id":1,"word":"w","startMs":0,"endMs":1})").confidence.has_value());
  EXPECT_EQ(read_ok<StoredTranscriptWord>(R"({"id":1,"word":"w","startMs":0,"endMs":1,"confidence":1})").confidence, 1.0);
  expect_reads<StoredTranscriptWord>({
      {R"({"id":1,"word":"w","startMs":1500.0,"endMs":1})", "invalid type: floating point `1500.0`, expected i32"},
      {R"({"id":1,"word":"w","startMs":2147483648,"endMs":1})", "invalid value: integer `2147483648`, expected i32"},
      {R"({"startMs":1,"endMs":1})", "missing field `id`"},
      {R"([1,"w",0,1])", "invalid length 4, expected struct StoredTranscriptWord with 5 elements"},
      {R"([1,"w",0,1,null])", std::nullopt},
  });
  expect_reads<StoredSubtitleCue>({{R"({"index":0,"startMs":0,"endMs":1})", "missing field `text`"}});
  expect_reads<StoredSpeakerRecord>({{R"({"id":1})", "missing field `displayName`"},
                                     {R"({"id":1,"displayName":"A","color":"red"})", std::nullopt}});
}

TEST(FavoriteRecords, KuaishouAndPodcastFavourites) {
  const char* stored = R"({"id":"1","title":"t","author":"a","duration":12,"hasVideo":true,"available":true})";
  EXPECT_FALSE(read_ok<KuaishouFavoriteVideo>(stored).cover.has_value());
  EXPECT_FALSE(read_ok<KuaishouFavoriteVideo>(
                   R"({"id":"1","title":"t","author":"a","cover":null,"duration":12,"hasVideo":true,"available":true})")
                   .cover.has_value());
  expect_reads<KuaishouFavoriteVideo>({
      {R"({"id":"1","title":"t","author":"a","duration":12,"available":true})", "missing field `hasVideo`"},
      {R"({"id":"1","title":"t","author":"a","duration":12.5,"hasVideo":true,"available":true})",
       "invalid type: floating point `12.5`, expected u32"},
      {R"(["1","t","a",null,12,true])", "invalid length 6, expected struct Video with 7 elements"},
  });
  expect_reads<XiaoyuzhouFavoriteEpisode>(
      {{R"(["1","t","a",null,12,true])", "invalid length 6, expected struct Episode with 7 elements"}});
  EXPECT_EQ(base::write_json(XiaoyuzhouFavoriteEpisode{"e", "t", "a", std::nullopt, 60, false, true}),
            R"({"id":"e","title":"t","author":"a","cover":null,"duration":60,"hasVideo":false,"available":true})");
}

}  // namespace
}  // namespace veltra::models
