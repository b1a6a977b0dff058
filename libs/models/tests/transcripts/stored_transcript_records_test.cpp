// Stored transcript records: the golden `words_json` bytes, round trips, and the reader's answers for
// segments, ranges, stored transcripts, snapshots and subtitle audio events.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"

namespace veltra::models {
namespace {

using base::testing::expect_reads;
using base::testing::read_error;

TEST(StoredTranscriptRecords, WordsJsonGoldenAndRoundTrip) {
  const std::vector<SegmentWordJson> words = {{"你好", 0, 480, 0.5}, {"world", 480, 900, std::nullopt}};
  const std::string text = write_segment_words(words);
  EXPECT_EQ(text, R"([{"word":"你好","startMs":0,"endMs":480,"confidence":0.5},)"
                  R"({"word":"world","startMs":480,"endMs":900,"confidence":null}])");
  EXPECT_EQ(read_segment_words(text), words);
}

TEST(StoredTranscriptRecords, WordsJsonThatDoesNotReadGivesNoWords) {
  EXPECT_TRUE(read_segment_words(std::nullopt).empty());
  EXPECT_TRUE(read_segment_words("not json").empty());
  EXPECT_TRUE(read_segment_words(R"([{"word":"a","startMs":0}])").empty());
  const auto words = read_segment_words(R"([{"word":"a","startMs":0,"endMs":1,"confidence":1}])");
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].confidence, 1.0);
}

constexpr const char* segment_json =
    R"({"id":5,"segmentIndex":0,"speakerId":null,"startMs":0,"endMs":1500,"text":"hello there",)"
    R"("deletedRanges":[{"id":1,"segmentId":5,"startOffset":0,"endOffset":5,"text":"hello","removalType":"filler"}],)"
    R"("highlightedRanges":[[2,5,6,11,"there"]]})";

TEST(StoredTranscriptRecords, SegmentReadsFromTextAndValueAndRoundTrips) {
  auto from_text = base::read_record_from_text<StoredTranscriptSegment>(segment_json);
  ASSERT_TRUE(from_text) << from_text.error().text();
  EXPECT_FALSE(from_text->speaker_id);
  EXPECT_FALSE(from_text->speaker_name);
  EXPECT_FALSE(from_text->words);
  EXPECT_EQ(from_text->deleted_ranges.at(0).removal_type, "filler");
  EXPECT_FALSE(from_text->highlighted_ranges.at(0).removal_type);
  EXPECT_EQ(from_text->highlighted_ranges.at(0).text, "there");

  auto from_value = base::read_record_from_value<StoredTranscriptSegment>(nlohmann::json::parse(segment_json));
  ASSERT_TRUE(from_value) << from_value.error().text();
  EXPECT_EQ(*from_value, *from_text);

  auto again = base::read_record_from_text<StoredTranscriptSegment>(base::write_json(*from_text));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *from_text);
}

TEST(StoredTranscriptRecords, SegmentAndRangeErrors) {
  expect_reads<StoredTranscriptSegment>({
      {R"({"id":1,"segmentIndex":0,"startMs":0,"endMs":1,"text":"","deletedRanges":[]})",
       "missing field `highlightedRanges`"},
      {R"({"id":1,"segmentIndex":0,"startMs":0,"endMs":1,"text":"","deletedRanges":null,"highlightedRanges":[]})",
       "invalid type: null, expected a sequence"},
      {R"({"id":1,"segmentIndex":0,"start_ms":0,"endMs":1,"text":"","deletedRanges":[],"highlightedRanges":[]})",
       "missing field `startMs`"},
      {R"({"id":1,"segmentIndex":0,"startMs":2147483648,"endMs":1,"text":"","deletedRanges":[],"highlightedRanges":[]})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"id":1,"segmentIndex":0,"startMs":1.5,"endMs":1,"text":"","deletedRanges":[],"highlightedRanges":[]})",
       "invalid type: floating point `1.5`, expected i32"},
      {R"([1,0,null,null,0,1,"",null,[]])", "invalid length 9, expected struct StoredTranscriptSegment with 10 elements"},
      {R"({"id":1,"segmentIndex":0,"startMs":0,"endMs":1,"text":"","deletedRanges":[[1,1,0,1]],"highlightedRanges":[]})",
       "invalid length 4, expected struct TranscriptTextRangeRecord with 6 elements"},
      {R"({"id":1,"segmentIndex":0,"startMs":0,"endMs":1,"text":"","words":[{"id":1,"word":"a","startMs":0}],"deletedRanges":[],"highlightedRanges":[]})",
       "missing field `endMs`"},
  });

  auto ten = base::read_record_from_text<StoredTranscriptSegment>(R"([1,0,null,null,0,1,"",null,[],[]])");
  ASSERT_TRUE(ten) << ten.error().text();
  EXPECT_FALSE(ten->words);
  auto empty_words = base::read_record_from_text<StoredTranscriptSegment>(R"([1,0,null,null,0,1,"",[],[],[]])");
  ASSERT_TRUE(empty_words && empty_words->words);
  EXPECT_TRUE(empty_words->words->empty());
  auto with_words = base::read_record_from_text<StoredTranscriptSegment>(
      R"([1,0,null,null,0,1,"ab",[{"id":1,"word":"ab","startMs":0,"endMs":1,"confidence":null}],[],[]])");
  ASSERT_TRUE(with_words && with_words->words) << with_words.error().text();
  EXPECT_EQ(*with_words->words, (std::vector<StoredTranscriptWord>{{1, "ab", 0, 1, std::nullopt}}));
  auto odd_removal = base::read_record_from_text<TranscriptTextRangeRecord>(
      R"({"id":1,"segmentId":1,"startOffset":9,"endOffset":2,"text":"x","removalType":"whatever"})");
  ASSERT_TRUE(odd_removal);
  EXPECT_EQ(odd_removal->removal_type, "whatever");
  // A highlighted range has no removal type: its key is left out, not written as null.
  EXPECT_EQ(base::write_json(TranscriptTextRangeRecord{-4, 2, 0, 4, "a😀b", std::nullopt}),
            R"({"id":-4,"segmentId":2,"startOffset":0,"endOffset":4,"text":"a😀b"})");
  EXPECT_EQ(base::write_json(TranscriptTextRangeRecord{3, 2, 1, 3, "ok", "manual"}),
            R"({"id":3,"segmentId":2,"startOffset":1,"endOffset":3,"text":"ok","removalType":"manual"})");
}

TEST(StoredTranscriptRecords, StoredTranscriptRecord) {
  const std::string base = R"("transcriptId":1,"mediaFileId":2,"status":"done","plainText":"",)"
                           R"("speakers":[],"segments":[],"subtitleCues":[])";
  auto read = base::read_record_from_text<StoredTranscriptRecord>("{" + base + R"(,"language":null,"updatedAt":3})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_FALSE(read->language);
  EXPECT_EQ(read_error<StoredTranscriptRecord>("{" + base + "}"), "missing field `updatedAt`");
  // `updatedAt` is 64-bit milliseconds: stamps after 2038 (and every millisecond stamp) read.
  auto late = base::read_record_from_text<StoredTranscriptRecord>("{" + base + R"(,"updatedAt":4102444800000})");
  ASSERT_TRUE(late) << late.error().text();
  EXPECT_EQ(late->updated_at, 4'102'444'800'000);
  EXPECT_EQ(read_error<StoredTranscriptRecord>("{" + base + R"(,"updatedAt":9223372036854775808})"),
            "invalid value: integer `9223372036854775808`, expected i64");
  EXPECT_EQ(read_error<StoredTranscriptRecord>(R"({"transcriptId":1.0})"),
            "invalid type: floating point `1.0`, expected i32");
  // Speakers and subtitle cues are read element by element.
  EXPECT_EQ(read_error<StoredTranscriptRecord>(
                R"({"transcriptId":1,"mediaFileId":2,"status":"done","plainText":"","speakers":[{"id":1}],)"
                R"("segments":[],"subtitleCues":[],"updatedAt":3})"),
            "missing field `displayName`");
  EXPECT_EQ(read_error<StoredTranscriptRecord>(
                R"({"transcriptId":1,"mediaFileId":2,"status":"done","plainText":"","speakers":[],)"
                R"("segments":[],"subtitleCues":[[0,0,1000]],"updatedAt":3})"),
            "invalid length 3, expected struct StoredSubtitleCue with 4 elements");
  auto again = base::read_record_from_text<StoredTranscriptRecord>(base::write_json(*read));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *read);
  StoredTranscriptRecord full = *read;
  full.speakers = {{1, "Ann"}};
  full.subtitle_cues = {{0, 0, 1000, "line"}};
  auto full_again = base::read_record_from_text<StoredTranscriptRecord>(base::write_json(full));
  ASSERT_TRUE(full_again);
  EXPECT_EQ(*full_again, full);
}

TEST(StoredTranscriptRecords, SnapshotKeepsRowsAsParsed) {
  auto read = base::read_record_from_text<Snapshot>(
      R"({"transcript_id":4,"media_id":9,"content":{"t":[1],"t":[null,{"a":[1,2]},"x"]},"vectors":{}})");
  ASSERT_TRUE(read) << read.error().text();
  ASSERT_EQ(read->content.at("t").size(), 3u);
  EXPECT_TRUE(read->content.at("t")[0].is_null());
  EXPECT_EQ(read_error<Snapshot>(R"({"transcript_id":4,"media_id":9,"content":{"t":{}},"vectors":{}})"),
            "invalid type: map, expected a sequence");
  EXPECT_EQ(read_error<Snapshot>(R"({"transcript_id":4,"media_id":9,"content":{}})"), "missing field `vectors`");
  auto again = base::read_record_from_text<Snapshot>(base::write_json(*read));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, *read);
}

TEST(StoredTranscriptRecords, SubtitleSearchAudioEvents) {
  auto none = base::read_record_from_text<std::vector<SubtitleSearchAudioEvent>>("[]");
  ASSERT_TRUE(none);
  EXPECT_TRUE(none->empty());
  auto both = base::read_record_from_text<std::vector<SubtitleSearchAudioEvent>>(R"([{"id":"a","label":"L"},["b","M"]])");
  ASSERT_TRUE(both);
  EXPECT_EQ(both->at(1), (SubtitleSearchAudioEvent{"b", "M"}));
  EXPECT_EQ(read_error<std::vector<SubtitleSearchAudioEvent>>(R"([{"id":"a"}])"), "missing field `label`");
  EXPECT_EQ(read_error<std::vector<SubtitleSearchAudioEvent>>(R"([{"id":1,"label":"x"}])"),
            "invalid type: integer `1`, expected a string");
}

}  // namespace
}  // namespace veltra::models
