// The occurrence search that number normalisation walks a sentence with.
#include "veltra/core/normalization/text_occurrences.hpp"

#include <gtest/gtest.h>

namespace veltra::core {
namespace {

TEST(TextOccurrences, NextOccurrenceFromAPosition) {
  struct Case {
    std::string_view text;
    std::string_view needle;
    std::size_t from;
    std::optional<std::size_t> at;
  };
  const Case cases[] = {
      {"one two one", "one", 0, 0U},
      {"one two one", "one", 1, 8U},
      {"one two one", "one", 9, std::nullopt},
      {"one", "one", 4, std::nullopt},
      {"one", "", 3, 3U},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(next_occurrence(c.text, c.needle, c.from), c.at) << c.text << " / " << c.needle << " @" << c.from;
  }
}

}  // namespace
}  // namespace veltra::core
