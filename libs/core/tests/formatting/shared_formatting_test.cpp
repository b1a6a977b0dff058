#include "veltra/core/formatting/shared_formatting.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace veltra::core {
namespace {

TEST(SubtitleTimestamp, FormatsSrtVttAndAssForms) {
  struct Case {
    std::int64_t ms;
    bool ass;
    char separator;
    const char* expected;
  };
  const Case cases[] = {
      {3'723'456, false, ',', "01:02:03,456"},
      {3'723'456, false, '.', "01:02:03.456"},
      {3'723'456, true, ',', "1:02:03.45"},  // hundredths truncated, not rounded
      {-5, false, ',', "00:00:00,000"},
      {0, true, ',', "0:00:00.00"},
      {999, true, ',', "0:00:00.99"},
      {360'000'000, false, ',', "100:00:00,000"},  // hours are never wrapped
      {59'999, false, ',', "00:00:59,999"},
      {std::numeric_limits<std::int64_t>::min(), false, ',', "00:00:00,000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(format_subtitle_timestamp(c.ms, c.ass, c.separator), c.expected) << c.ms << " ass=" << c.ass;
  }
}

TEST(ChapterStartLabel, KeepsHoursAndReadsOnlyNonNegativeIntegers) {
  struct Case {
    const char* chapter;
    const char* expected;
  };
  const Case cases[] = {
      {R"({"startMs":59999})", "00:59"},
      {R"({"startMs":60000})", "01:00"},
      {R"({"startMs":3599999})", "59:59"},
      // From the first hour on the hours are shown: 1:02:03 must not read as 02:03.
      {R"({"startMs":3723000})", "1:02:03"},
      {R"({"startMs":36000000})", "10:00:00"},
      {R"({"startMs":1234.0})", "00:00"},
      {R"({"startMs":-5})", "00:00"},
      {R"({"startMs":"90000"})", "00:00"},
      {R"({})", "00:00"},
      {R"([1,2])", "00:00"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chapter_start_label(nlohmann::json::parse(c.chapter)), c.expected) << c.chapter;
  }
}

TEST(JsonStringField, AnswersOnlyStringMembersOfObjects) {
  const nlohmann::json object = nlohmann::json::parse(R"({"a":"text","n":3,"arr":["x"],"nil":null})");
  EXPECT_EQ(json_string_field(object, "a"), "text");
  EXPECT_EQ(json_string_field(object, "n"), "");
  EXPECT_EQ(json_string_field(object, "arr"), "");
  EXPECT_EQ(json_string_field(object, "nil"), "");
  EXPECT_EQ(json_string_field(object, "missing"), "");
  EXPECT_EQ(json_string_field(nlohmann::json::parse(R"(["a"])"), "a"), "");
  EXPECT_EQ(json_string_field(nlohmann::json(7), "a"), "");
}

TEST(LocalisedLabels, UseTheCatalogueTexts) {
  EXPECT_EQ(summary_section_label("chapters"), "Chapters");
  EXPECT_EQ(asr_timing_log_text("vad", 2, 500'000'000), "Stage timing: VAD total (including model load) 2.500s");
  EXPECT_EQ(asr_timing_log_text("total", 0, 1'000'000), "Stage timing: Engine total 0.001s");
}

TEST(SegmentFromWords, JoinsWordsAndKeepsAMinimumLength) {
  RecognizedSegment speaker_template;
  speaker_template.speaker = "SPEAKER_01";
  const std::vector<RecognizedWord> words = {{"Hel", std::nullopt, 1.0, 1.2}, {"lo", 0.9f, 1.2, 1.5}};
  auto segment = segment_from_words(speaker_template, words);
  ASSERT_TRUE(segment);
  EXPECT_EQ(segment->text, "Hello");
  EXPECT_EQ(segment->speaker, "SPEAKER_01");
  EXPECT_EQ(segment->words, words);
  EXPECT_DOUBLE_EQ(segment->start, 1.0);
  EXPECT_DOUBLE_EQ(segment->end, 1.5);

  struct Case {
    double start;
    double end;
    double expected_end;
  };
  for (const Case& c : {Case{1.0, 1.0, 1.05}, Case{2.0, 1.0, 2.05}, Case{3.0, std::nan(""), 3.05}}) {
    auto short_segment = segment_from_words({}, {{"a", std::nullopt, c.start, c.end}});
    ASSERT_TRUE(short_segment);
    EXPECT_DOUBLE_EQ(short_segment->end, c.expected_end) << c.start << "-" << c.end;
    EXPECT_EQ(short_segment->speaker, std::nullopt);
  }
  EXPECT_EQ(segment_from_words(speaker_template, {}), std::nullopt);
  EXPECT_EQ(segment_from_words(speaker_template, {{" ", std::nullopt, 0.0, 1.0}, {"\u3000", std::nullopt, 1.0, 2.0}}),
            std::nullopt);
}

TEST(RequireMediaDuration, FailsOnlyWithoutADuration) {
  EXPECT_EQ(require_media_duration(0.0).value(), 0.0);
  EXPECT_EQ(require_media_duration(12.5).value(), 12.5);
  auto missing = require_media_duration(std::nullopt);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, "Media duration is unavailable");
}

}  // namespace
}  // namespace veltra::core
