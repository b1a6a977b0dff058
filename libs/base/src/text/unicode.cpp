// Unicode helpers over ICU's C API. Decoding uses ICU's U8_NEXT, which stops an ill-formed sequence
// at its maximal subpart; everything here goes through `next_scalar` so all functions agree on where
// scalars begin and end.
#include "veltra/base/text/unicode.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>
#include <unicode/utf8.h>

namespace veltra::base {

namespace {

// Decodes the scalar that starts at byte `i` of `text` and advances `i` past it (past the maximal
// subpart when ill-formed). Returns the scalar, or a negative value for an ill-formed subpart.
UChar32 next_scalar(std::string_view text, std::size_t& i) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const std::size_t length = text.size();
  UChar32 c;
  U8_NEXT(bytes, i, length, c);
  return c;
}

bool is_scalar(char32_t c) { return c <= 0x10FFFF && !U_IS_SURROGATE(c); }

void append_utf8(std::string& out, char32_t c) {
  if (!is_scalar(c)) c = replacement_character;
  char buffer[U8_MAX_LENGTH];
  std::size_t n = 0;
  U8_APPEND_UNSAFE(buffer, n, c);
  out.append(buffer, n);
}

void append_utf16(std::vector<UChar>& out, char32_t c) {
  UChar buffer[U16_MAX_LENGTH];
  std::size_t n = 0;
  U16_APPEND_UNSAFE(buffer, n, c);
  out.insert(out.end(), buffer, buffer + n);
}

// Lower-cases one chunk of UTF-16 with the root locale and appends it to `out` as UTF-8.
void append_lower_utf16(std::string& out, const std::vector<UChar>& chunk) {
  if (chunk.empty()) return;
  const auto source_length = static_cast<int32_t>(chunk.size());
  // Full lower-casing rarely grows a text; one retry with the size ICU asks for covers the rest.
  std::vector<UChar> lower(chunk.size() + 16);
  UErrorCode status = U_ZERO_ERROR;
  int32_t lower_length = u_strToLower(lower.data(), static_cast<int32_t>(lower.size()), chunk.data(),
                                      source_length, "", &status);
  if (status == U_BUFFER_OVERFLOW_ERROR) {
    lower.resize(static_cast<std::size_t>(lower_length));
    status = U_ZERO_ERROR;
    lower_length = u_strToLower(lower.data(), lower_length, chunk.data(), source_length, "", &status);
  }
  if (U_FAILURE(status)) {
    // Only a memory failure inside ICU gets here; keep the text rather than lose it.
    lower.assign(chunk.begin(), chunk.end());
    lower_length = source_length;
  }
  for (int32_t i = 0; i < lower_length;) {
    UChar32 c;
    U16_NEXT(lower.data(), i, lower_length, c);
    append_utf8(out, static_cast<char32_t>(c));
  }
}

// Texts are lower-cased in chunks of about this many UTF-16 units, which keeps ICU's 32-bit lengths
// safe and the temporary buffers small. A chunk ends just before a white-space scalar; white space is
// neither cased nor case-ignorable, so the context-sensitive rule for final sigma sees the same
// neighbourhood as in one pass. A run without white space longer than `max_chunk_units` is cut
// at a scalar boundary.
constexpr std::size_t chunk_units = std::size_t{1} << 16;
constexpr std::size_t max_chunk_units = std::size_t{1} << 20;

}  // namespace

bool is_white_space(char32_t c) {
  return is_scalar(c) && u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    const UChar32 c = next_scalar(text, i);
    if (c < 0 || !is_white_space(static_cast<char32_t>(c))) {
      if (begin == text.size()) begin = start;
      end = i;
    }
  }
  if (begin >= end) return text.substr(text.size());
  return text.substr(begin, end - begin);
}

std::size_t count_scalars(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size(); ++count) next_scalar(text, i);
  return count;
}

std::size_t utf16_length(std::string_view text) {
  std::size_t units = 0;
  for (std::size_t i = 0; i < text.size();) units += next_scalar(text, i) > 0xFFFF ? 2 : 1;
  return units;
}

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (next_scalar(text, i) < 0) return false;
  }
  return true;
}

std::string to_valid_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t start = i;
    if (next_scalar(text, i) < 0) {
      append_utf8(out, replacement_character);
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  return out;
}

std::u32string decode_utf8(std::string_view text) {
  std::u32string scalars;
  scalars.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    const UChar32 c = next_scalar(text, i);
    scalars.push_back(c < 0 ? replacement_character : static_cast<char32_t>(c));
  }
  return scalars;
}

std::string encode_utf8(std::u32string_view scalars) {
  std::string out;
  out.reserve(scalars.size());
  for (const char32_t c : scalars) append_utf8(out, c);
  return out;
}

std::string to_lower_full(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::vector<UChar> chunk;
  chunk.reserve(std::min(text.size(), max_chunk_units) + U16_MAX_LENGTH);
  for (std::size_t i = 0; i < text.size();) {
    const UChar32 decoded = next_scalar(text, i);
    const char32_t c = decoded < 0 ? replacement_character : static_cast<char32_t>(decoded);
    if (chunk.size() >= max_chunk_units || (chunk.size() >= chunk_units && is_white_space(c))) {
      append_lower_utf16(out, chunk);
      chunk.clear();
    }
    append_utf16(chunk, c);
  }
  append_lower_utf16(out, chunk);
  return out;
}

}  // namespace veltra::base
