// Occurrence search of number normalisation (see the header).
#include "veltra/core/normalization/text_occurrences.hpp"

namespace veltra::core {

std::optional<std::size_t> next_occurrence(std::string_view text, std::string_view needle, std::size_t from) {
  if (from > text.size()) return std::nullopt;
  const std::size_t at = text.find(needle, from);
  if (at == std::string_view::npos) return std::nullopt;
  return at;
}

}  // namespace veltra::core
