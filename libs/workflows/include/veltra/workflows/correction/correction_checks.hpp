// Checks that the AI correction run applies in its loops: distinct trimmed texts (the check of a
// correction model's answer), equality of integer lists (the batches of a run), and the match of a
// shared correction entry against its target.
//
// Pure except `DistinctTrimmedTexts`, which remembers the texts of one run; none is shared between
// threads.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

namespace veltra::workflows {

// Keeps each text once per run: trimmed of Unicode white space at both ends, dropped when empty or
// when an equal trimmed text was kept before.
class DistinctTrimmedTexts {
 public:
  // The trimmed text when it is kept, or none when it is dropped.
  std::optional<std::string> admit(std::string_view text);

 private:
  std::set<std::string, std::less<>> seen_;
};

// Same length and same elements in order.
bool equal_integer_lists(std::span<const std::int32_t> a, std::span<const std::int32_t> b);

// One entry of a shared correction against its target: equal 32-bit position and equal first text,
// and, unless `allow_digits`, a second text without ASCII digits.
struct CorrectionEntry {
  std::int32_t position = 0;
  std::string_view first;
  std::string_view second;
};
bool correction_entry_matches(const CorrectionEntry& entry, std::int32_t target_position,
                              std::string_view target_first, bool allow_digits);

}  // namespace veltra::workflows
