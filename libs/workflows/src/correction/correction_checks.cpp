// Checks of the AI correction run (see the header).
#include "veltra/workflows/correction/correction_checks.hpp"

#include <algorithm>

#include "veltra/base/text/unicode.hpp"

namespace veltra::workflows {

std::optional<std::string> DistinctTrimmedTexts::admit(std::string_view text) {
  const std::string_view trimmed = base::trim_white_space(text);
  if (trimmed.empty()) return std::nullopt;
  if (!seen_.emplace(trimmed).second) return std::nullopt;
  return std::string(trimmed);
}

bool equal_integer_lists(std::span<const std::int32_t> a, std::span<const std::int32_t> b) {
  return std::ranges::equal(a, b);
}

bool correction_entry_matches(const CorrectionEntry& entry, std::int32_t target_position,
                              std::string_view target_first, bool allow_digits) {
  if (entry.position != target_position || entry.first != target_first) return false;
  if (allow_digits) return true;
  return std::none_of(entry.second.begin(), entry.second.end(), [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace veltra::workflows
