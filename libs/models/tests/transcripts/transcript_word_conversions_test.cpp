// The word conversions of transcript imports: rounding of recogniser times, refusal of times that are
// not finite or do not fit 32 bits, the shared counter across lines, and shared words copied as they
// are.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/json/json_writer.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"
#include "veltra/models/transcripts/transcript_word_conversions.hpp"

namespace veltra::models {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(MillisecondsFromSeconds, RoundsHalfAwayFromZeroAndRefusesNonFiniteTimes) {
  struct Case {
    double seconds;
    std::optional<std::int64_t> expected;  // none: refused
  };
  const std::vector<Case> cases = {
      {1.0625, 1063},     {-1.0625, -1063}, {2.0006, 2001}, {1.0004, 1000},
      {0.0, 0},           {3'000'000.0, 3'000'000'000},     {1e300, std::numeric_limits<std::int64_t>::max()},
      {-1e300, std::numeric_limits<std::int64_t>::min()},   {kNaN, std::nullopt},
      {kInf, std::nullopt}, {-kInf, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}", c.seconds));
    auto ms = milliseconds_from_seconds(c.seconds, "t");
    if (c.expected) {
      ASSERT_TRUE(ms) << ms.error().message;
      EXPECT_EQ(*ms, *c.expected);
    } else {
      ASSERT_FALSE(ms);
      EXPECT_EQ(ms.error().message, fmt::format("t is not a finite time: {}", c.seconds));
    }
  }
}

TEST(RemoteTranscriptWords, NumberTrimRoundAndWidenAcrossLines) {
  std::int64_t counter = 5;
  const std::vector<WordTimestamp> first = {{" Hello ", 1.0004, 2.0006, 0.95F}, {"world\n", 2.0006, 2.5, std::nullopt}};
  const std::vector<WordTimestamp> second = {{"你好", 3.0, 3.5, std::numeric_limits<float>::infinity()},
                                             {"", 3.5, 3.5, std::numeric_limits<float>::quiet_NaN()}};
  auto one = convert_remote_transcript_words(first, counter);
  ASSERT_TRUE(one) << one.error().message;
  auto two = convert_remote_transcript_words(second, counter);
  ASSERT_TRUE(two) << two.error().message;
  EXPECT_EQ(counter, 9);
  EXPECT_EQ(write_stored_transcript_words(*one),
            R"([{"id":5,"word":"Hello","startMs":1000,"endMs":2001,"confidence":0.949999988079071},)"
            R"({"id":6,"word":"world","startMs":2001,"endMs":2500,"confidence":null}])");
  EXPECT_EQ(*two, (std::vector<StoredTranscriptWord>{{7, "你好", 3000, 3500, std::nullopt},
                                                     {8, "", 3500, 3500, std::nullopt}}));
}

TEST(RemoteTranscriptWords, RefusesTimesThatCannotBeStoredAndKeepsTheCounter) {
  struct Case {
    const char* name;
    std::vector<WordTimestamp> words;
    std::int64_t counter;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"NaN start", {{"a", 0.0, 1.0, {}}, {"b", kNaN, 2.0, {}}}, 0, "transcript_word.start_ms is not a finite time: nan"},
      {"infinite end", {{"a", 0.0, kInf, {}}}, 0, "transcript_word.end_ms is not a finite time: inf"},
      {"end beyond 32 bits", {{"a", 0.0, 2'147'483.648, {}}}, 0,
       "transcript_word.end_ms is out of i32 range: 2147483648"},
      {"id beyond 32 bits", {{"a", 0.0, 1.0, {}}}, 2'147'483'648, "transcript_word.id is out of i32 range: 2147483648"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::int64_t counter = c.counter;
    auto converted = convert_remote_transcript_words(c.words, counter);
    ASSERT_FALSE(converted);
    EXPECT_EQ(converted.error().message, c.error);
    EXPECT_EQ(counter, c.counter);
  }
}

TEST(SharedTranscriptWords, CopyValuesAsTheyAreAndNumberEveryWord) {
  const std::vector<base::JsonValue> words = {
      base::JsonValue::parse(R"({"text":"hi","start_ms":100,"end_ms":400,"confidence":0.5,"extra":1})"),
      base::JsonValue::parse(R"({"text":"odd","start_ms":"1.5","confidence":null})"),
      base::JsonValue::parse(R"("not an object")"),
  };
  std::int64_t counter = 0;
  const auto converted = convert_shared_transcript_words(words, counter);
  EXPECT_EQ(counter, 3);
  std::vector<std::string> texts;
  for (const base::JsonValue& word : converted) texts.push_back(base::write_json_value(word));
  EXPECT_EQ(texts, (std::vector<std::string>{
                       R"({"confidence":0.5,"endMs":400,"id":0,"startMs":100,"word":"hi"})",
                       R"({"confidence":null,"endMs":null,"id":1,"startMs":"1.5","word":"odd"})",
                       R"({"confidence":null,"endMs":null,"id":2,"startMs":null,"word":null})",
                   }));
  // Well-formed shared words read back as stored words with their ids.
  auto stored = base::read_record_from_text<std::vector<StoredTranscriptWord>>("[" + texts[0] + "]");
  ASSERT_TRUE(stored) << stored.error().text();
  EXPECT_EQ(*stored, (std::vector<StoredTranscriptWord>{{0, "hi", 100, 400, 0.5}}));
}

}  // namespace
}  // namespace veltra::models
