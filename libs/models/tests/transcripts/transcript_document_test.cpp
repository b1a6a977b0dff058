// The transcript result document: the writer's exact bytes (key order, rounding, omitted empty
// language stretches, null for times that are not finite), round trips, and the reader's answers to
// the documents that matter (defaults, missing keys, aliases of words, nested element errors).
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/models/transcripts/transcript_document.hpp"

namespace veltra::models {
namespace {

ColorModifier color(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) { return {r, g, b, a}; }

Transcript sample_transcript() {
  Transcript t;
  t.processing_time_sec = 12;
  Segment first;
  first.speaker_id = "S1";
  first.start = 0.0625;
  first.end = 1.2345678;
  first.text = "Hello world";
  first.words = std::vector<WordTimestamp>{{"Hello", 0.0625, 0.5004, 0.9f}, {"world", 0.6, 1.2345678, std::nullopt}};
  Segment second;
  second.start = 2;
  second.end = 3.0004;
  second.text = "こんにちは \"quoted\"";
  t.segments = {first, second};
  t.vad_segments = {{0.1234, 5.0}};
  t.speakers = {Speaker{"Alice", Sample{1.5, 2.25}, color(255, 0, 0, 128), color(0, 255, 0, 255), color(0, 0, 255, 0)}};
  t.srt = "1\n00:00:00,063 --> 00:00:01,235\nHello world\n";
  t.last_updated = "2026-12-17T19:00:00Z";
  return t;
}

constexpr const char* sample_golden =
    R"({"processingTimeSec":12,"segments":[{"speakerId":"S1","start":0.063,"end":1.235,"text":"Hello world",)"
    R"("words":[{"word":"Hello","start":0.063,"end":0.5,"confidence":0.9},{"word":"world","start":0.6,"end":1.235,)"
    R"("confidence":null}]},{"speakerId":null,"start":2.0,"end":3.0,"text":"こんにちは \"quoted\"","words":null}],)"
    R"("vadSegments":[{"start":0.123,"end":5.0}],"speakers":[{"name":"Alice","sample":{"start":1.5,"end":2.25},)"
    R"("fill":{"r":255,"g":0,"b":0,"a":128},"outline":{"r":0,"g":255,"b":0,"a":255},"border":{"r":0,"g":0,"b":255,"a":0}}],)"
    R"("srt":"1\n00:00:00,063 --> 00:00:01,235\nHello world\n","lastUpdated":"2026-12-17T19:00:00Z"})";

TEST(TranscriptDocument, WriterGivesTheGoldenBytes) {
  EXPECT_EQ(write_transcript_document(sample_transcript()), sample_golden);
}

TEST(TranscriptDocument, WriterKeepsLanguageSpansWhenPresentAndNullsTimesThatAreNotFinite) {
  Transcript t;
  t.processing_time_sec = 1;
  t.language_spans = {{0.0, 10.5, "ja"}};
  Segment s;
  s.start = std::numeric_limits<double>::quiet_NaN();
  s.end = std::numeric_limits<double>::infinity();
  s.text = "x";
  s.words = std::vector<WordTimestamp>{{"x", 0.0, 1.0, std::numeric_limits<float>::quiet_NaN()}};
  t.segments = {s};
  EXPECT_EQ(write_transcript_document(t),
            R"({"languageSpans":[{"start":0.0,"end":10.5,"language":"ja"}],"processingTimeSec":1,)"
            R"("segments":[{"speakerId":null,"start":null,"end":null,"text":"x","words":[{"word":"x","start":0.0,)"
            R"("end":1.0,"confidence":null}]}],"vadSegments":[],"speakers":[],"srt":"","lastUpdated":""})");
}

TEST(TranscriptDocument, RoundingTakesHalvesAwayFromZero) {
  struct Case {
    double in;
    double out;
  };
  const std::vector<Case> cases = {
      {0.0625, 0.063}, {-0.0625, -0.063}, {1.2344, 1.234}, {1.2346, 1.235}, {0.0, 0.0}, {7.0, 7.0}, {3600.0004, 3600.0},
  };
  for (const Case& c : cases) EXPECT_EQ(round_document_time(c.in), c.out) << c.in;
  EXPECT_TRUE(std::isnan(round_document_time(std::numeric_limits<double>::quiet_NaN())));
  EXPECT_TRUE(std::isinf(round_document_time(std::numeric_limits<double>::infinity())));
}

TEST(TranscriptDocument, WrittenDocumentReadsBackEqualToItsRoundedSelf) {
  const Transcript original = sample_transcript();
  auto read = read_transcript_document(write_transcript_document(original));
  ASSERT_TRUE(read) << read.error().text();
  Transcript rounded = original;
  rounded.segments[0].start = 0.063;
  rounded.segments[0].end = 1.235;
  (*rounded.segments[0].words)[0].start = 0.063;
  (*rounded.segments[0].words)[0].end = 0.5;
  (*rounded.segments[0].words)[1].end = 1.235;
  rounded.segments[1].end = 3.0;
  rounded.vad_segments[0].start = 0.123;
  EXPECT_EQ(*read, rounded);
  // A second write of what was read changes nothing.
  EXPECT_EQ(write_transcript_document(*read), sample_golden);
}

TEST(TranscriptDocument, MinimalDocumentTakesDefaults) {
  auto read = read_transcript_document(R"({"processingTimeSec":12,"segments":[],"speakers":[]})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->processing_time_sec, 12u);
  EXPECT_TRUE(read->language_spans.empty());
  EXPECT_TRUE(read->vad_segments.empty());
  EXPECT_EQ(read->srt, "");
  EXPECT_EQ(read->last_updated, "");

  auto five = read_transcript_document(R"([[],7,[],[],[]])");
  ASSERT_TRUE(five) << five.error().text();
  EXPECT_EQ(five->processing_time_sec, 7u);
  EXPECT_EQ(five->srt, "");
}

TEST(TranscriptDocument, WordsAcceptTheirAlternativeKeys) {
  auto read = read_transcript_document(
      R"({"processingTimeSec":0,"segments":[{"start":3,"end":4,"text":"hi",)"
      R"("words":[{"text":"hi","start":0,"end":0.5,"probability":0.9}]}],"speakers":[]})");
  ASSERT_TRUE(read) << read.error().text();
  const Segment& s = read->segments.at(0);
  EXPECT_EQ(s.start, 3.0);
  EXPECT_FALSE(s.speaker_id);
  ASSERT_TRUE(s.words);
  ASSERT_EQ(s.words->size(), 1u);
  EXPECT_EQ(s.words->at(0).word, "hi");
  EXPECT_EQ(s.words->at(0).confidence, 0.9f);
}

TEST(TranscriptDocument, ReaderErrors) {
  // Positions are the engine's (tested with it); here the message and that a position is given.
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string seg_prefix = R"({"processingTimeSec":0,"speakers":[],"segments":[)";
  const std::string spk_prefix = R"({"processingTimeSec":0,"segments":[],"speakers":[)";
  const std::string colour = R"({"r":0,"g":0,"b":0,"a":0})";
  const std::vector<Case> cases = {
      {R"({"processingTimeSec":12,"segments":[]})", "missing field `speakers`"},
      {R"({"speakers":[]})", "missing field `processingTimeSec`"},
      {R"({"processing_time_sec":1,"segments":[],"speakers":[]})", "missing field `processingTimeSec`"},
      {R"({"processingTimeSec":1.5,"segments":[],"speakers":[]})",
       "invalid type: floating point `1.5`, expected u64"},
      {R"({"processingTimeSec":-1,"segments":[],"speakers":[]})",
       "invalid value: integer `-1`, expected u64"},
      {R"({"processingTimeSec":1,"segments":[],"speakers":[],"vadSegments":null})",
       "invalid type: null, expected a sequence"},
      {R"({"processingTimeSec":1,"segments":[],"speakers":[],"srt":null})",
       "invalid type: null, expected a string"},
      {"[]", "invalid length 1, expected struct Transcript with 7 elements"},
      {"[[],1,[]]", "invalid length 4, expected struct Transcript with 7 elements"},
      {seg_prefix + R"({"start":0,"end":1}]})", "missing field `text`"},
      {seg_prefix + R"({"end":1,"text":""}]})", "missing field `start`"},
      {seg_prefix + R"({"start":"0","end":1,"text":""}]})",
       "invalid type: string \"0\", expected f64"},
      {seg_prefix + R"({"speakerId":3,"start":0,"end":1,"text":""}]})",
       "invalid type: integer `3`, expected a string"},
      {seg_prefix + R"({"start":0,"end":1,"text":"","words":[{"word":"a","text":"a","start":0,"end":1}]}]})",
       "duplicate field `word`"},
      {spk_prefix + R"({"name":"A","sample":{"start":0,"end":1},"fill":)" + colour + R"(,"outline":)" + colour + "}]}",
       "missing field `border`"},
      {spk_prefix + R"({"name":"A","sample":{"start":0,"end":1},"fill":{"r":0,"g":0,"b":0,"a":256}}]})",
       "invalid value: integer `256`, expected u8"},
      {spk_prefix + R"({"name":"A","sample":{"start":0,"end":1},"fill":[255,0,0]}]})",
       "invalid length 3, expected struct ColorModifier with 4 elements"},
      {R"({"languageSpans":[[0,1]],"processingTimeSec":0,"segments":[],"speakers":[]})",
       "invalid length 2, expected struct LanguageSpan with 3 elements"},
  };
  for (const Case& c : cases) {
    auto read = read_transcript_document(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.error) << c.text;
    EXPECT_EQ(read.error().line, 1u) << c.text;
  }
}

TEST(TranscriptDocument, ColourInArrayFormAndFailureMessage) {
  auto read = read_transcript_document(
      R"({"processingTimeSec":0,"segments":[],"speakers":[{"name":"A","sample":[0,1],"fill":[255,0,0,128],)"
      R"("outline":[0,0,0,0],"border":[1,2,3,4]}]})");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_EQ(read->speakers.at(0).fill, color(255, 0, 0, 128));

  auto failed = read_transcript_document("{}");
  ASSERT_FALSE(failed);
  EXPECT_EQ(transcript_read_failure_message(failed.error()),
            "Failed to deserialize transcript JSON: missing field `processingTimeSec` at line 1 column 2");
}

}  // namespace
}  // namespace veltra::models
