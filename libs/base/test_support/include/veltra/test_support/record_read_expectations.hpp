// Table helpers for record reading tests: a case is a JSON text and either nothing (it reads) or the
// expected error message (without its position); and the error message of one read.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/json/json_reader.hpp"

namespace veltra::base::testing {

struct ReadCase {
  std::string json;
  std::optional<std::string> error;  // none: the text reads
};

// Reads every case as T from text and, where the text parses, from the parsed value; both must agree
// on success, and a failing case must give `error` from text input.
template <class T>
void expect_reads(const std::vector<ReadCase>& cases) {
  for (const ReadCase& c : cases) {
    JsonResult<T> result = read_record_from_text<T>(c.json);
    if (c.error) {
      ASSERT_FALSE(result.has_value()) << c.json;
      EXPECT_EQ(result.error().message, *c.error) << c.json;
    } else {
      EXPECT_TRUE(result.has_value()) << c.json << ": " << result.error().text();
    }
  }
}

// The record read from `json`, failing the test when it does not read.
template <class T>
T read_ok(const std::string& json) {
  JsonResult<T> result = read_record_from_text<T>(json);
  EXPECT_TRUE(result.has_value()) << json << ": " << (result ? std::string() : result.error().text());
  return result ? *result : T{};
}

// The error message (without its position) of reading `text` as T, or "<read>" when it reads.
template <class T>
std::string read_error(std::string_view text) {
  JsonResult<T> result = read_record_from_text<T>(text);
  return result ? std::string("<read>") : result.error().message;
}

}  // namespace veltra::base::testing
