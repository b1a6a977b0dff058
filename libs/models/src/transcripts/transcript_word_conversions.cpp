// Word conversions of transcript imports (see the header for the invariants).
#include "veltra/models/transcripts/transcript_word_conversions.hpp"

#include <cmath>
#include <limits>
#include <string>

#include <fmt/core.h>

#include "veltra/base/text/unicode.hpp"
#include "veltra/models/identifiers/checked_ids.hpp"

namespace veltra::models {
namespace {

// The member `key` of `value`, or null when `value` is not an object or has no such member.
base::JsonValue member_or_null(const base::JsonValue& value, const char* key) {
  if (!value.is_object()) return nullptr;
  auto found = value.find(key);
  if (found == value.end()) return nullptr;
  return *found;
}

base::Result<std::int32_t> word_time_ms(double seconds, std::string_view label) {
  auto ms = milliseconds_from_seconds(seconds, label);
  if (!ms) return std::unexpected(ms.error());
  return checked_i32_id(label, *ms);
}

}  // namespace

base::Result<std::int64_t> milliseconds_from_seconds(double seconds, std::string_view label) {
  if (!std::isfinite(seconds)) return base::fail(fmt::format("{} is not a finite time: {}", label, seconds));
  const double ms = std::round(seconds * 1000.0);  // halves away from zero
  // 2^63 is exactly representable; anything at or beyond it (or the product's overflow) saturates.
  constexpr double limit = 9223372036854775808.0;
  if (ms >= limit) return std::numeric_limits<std::int64_t>::max();
  if (ms < -limit) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(ms);
}

std::vector<base::JsonValue> convert_shared_transcript_words(std::span<const base::JsonValue> words,
                                                             std::int64_t& next_word_id) {
  std::vector<base::JsonValue> converted;
  converted.reserve(words.size());
  for (const base::JsonValue& word : words) {
    base::JsonValue object = base::JsonValue::object();
    object["id"] = next_word_id++;
    object["word"] = member_or_null(word, "text");
    object["startMs"] = member_or_null(word, "start_ms");
    object["endMs"] = member_or_null(word, "end_ms");
    object["confidence"] = member_or_null(word, "confidence");
    converted.push_back(std::move(object));
  }
  return converted;
}

base::Result<std::vector<StoredTranscriptWord>> convert_remote_transcript_words(std::span<const WordTimestamp> words,
                                                                                 std::int64_t& next_word_id) {
  std::vector<StoredTranscriptWord> converted;
  converted.reserve(words.size());
  std::int64_t counter = next_word_id;
  for (const WordTimestamp& word : words) {
    auto id = checked_i32_id("transcript_word.id", counter);
    if (!id) return std::unexpected(id.error());
    auto start_ms = word_time_ms(word.start, "transcript_word.start_ms");
    if (!start_ms) return std::unexpected(start_ms.error());
    auto end_ms = word_time_ms(word.end, "transcript_word.end_ms");
    if (!end_ms) return std::unexpected(end_ms.error());
    std::optional<double> confidence;
    if (word.confidence && std::isfinite(*word.confidence)) confidence = static_cast<double>(*word.confidence);
    converted.push_back(StoredTranscriptWord{*id, std::string(base::trim_white_space(word.word)), *start_ms,
                                             *end_ms, confidence});
    ++counter;
  }
  next_word_id = counter;
  return converted;
}

}  // namespace veltra::models
