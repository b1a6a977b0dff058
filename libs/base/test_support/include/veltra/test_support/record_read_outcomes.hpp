// Test helper shared by the record tests of every library: the outcome of reading a JSON text as a
// record, from text and from the parsed value, as "<ok>" or the error text; and a write -> read round
// trip.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "veltra/base/json/json_reader.hpp"

namespace veltra::base::record_testing {

inline constexpr std::string_view ok = "<ok>";

template <class T>
std::string text_outcome(std::string_view text) {
  auto result = read_record_from_text<T>(text);
  return result ? std::string(ok) : result.error().text();
}

template <class T>
std::string value_outcome(std::string_view text) {
  auto value = parse_json_value(text);
  if (!value) return "<unparsable: " + value.error().text() + ">";
  auto result = read_record_from_value<T>(*value);
  return result ? std::string(ok) : result.error().text();
}

// Reads `text` as T from the parsed value; fails the test when it does not read.
template <class T>
T read_value_or_fail(std::string_view text) {
  auto value = parse_json_value(text);
  EXPECT_TRUE(value.has_value()) << text;
  if (!value) return T{};
  auto result = read_record_from_value<T>(*value);
  EXPECT_TRUE(result.has_value()) << text << ": " << (result ? std::string() : result.error().text());
  return result ? *result : T{};
}

// The record written and read back, from text and from the parsed value, equals itself.
template <class T>
void expect_round_trip(const T& record) {
  const std::string text = write_json(record);
  auto from_text = read_record_from_text<T>(text);
  ASSERT_TRUE(from_text.has_value()) << text << ": " << from_text.error().text();
  EXPECT_TRUE(*from_text == record) << text;
  auto value = parse_json_value(text);
  ASSERT_TRUE(value.has_value());
  auto from_value = read_record_from_value<T>(*value);
  ASSERT_TRUE(from_value.has_value()) << text << ": " << from_value.error().text();
  EXPECT_TRUE(*from_value == record) << text;
}

struct OutcomeCase {
  std::string_view input;
  std::string_view value;  // outcome of value input ("<ok>" or the error text)
  std::string_view text;   // outcome of text input; empty: not checked
};

template <class T>
void expect_outcomes(std::string_view record, std::initializer_list<OutcomeCase> cases) {
  for (const OutcomeCase& c : cases) {
    EXPECT_EQ(value_outcome<T>(c.input), c.value) << record << " value: " << c.input;
    if (!c.text.empty()) {
      EXPECT_EQ(text_outcome<T>(c.input), c.text) << record << " text: " << c.input;
    }
  }
}

}  // namespace veltra::base::record_testing
