// Searching a text for the occurrences of a written form, as number normalisation walks a sentence
// from one match to the next. Pure functions, safe on any thread.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace veltra::core {

// The byte position of the first occurrence of `needle` in `text` at or after `from`, counted from the
// start of `text`; none when there is none (or `from` lies beyond the text).
std::optional<std::size_t> next_occurrence(std::string_view text, std::string_view needle, std::size_t from);

}  // namespace veltra::core
