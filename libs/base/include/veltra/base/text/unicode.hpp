// Unicode helpers over UTF-8 text: scalar iteration, White_Space, lengths and full lower-casing.
//
// Texts are UTF-8 in `std::string`/`std::string_view`; a "scalar" is a Unicode scalar value
// (U+0000..U+10FFFF without the surrogates). Properties and case mappings come from ICU, so they
// follow the Unicode version of the installed ICU.
//
// Invalid UTF-8 never makes a function fail. Every function here reads text the same way: each
// maximal subpart of an ill-formed sequence (a stray trail byte, a truncated sequence, an overlong
// or surrogate encoding, a byte above F4) stands for one U+FFFD REPLACEMENT CHARACTER, which is what
// a browser's TextDecoder sees too. Per function, the contract says whether such bytes are kept as
// they are or replaced by U+FFFD in the output.
//
// All functions are pure and thread-safe; they do one linear pass over the text.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace veltra::base {

// U+FFFD, written in place of ill-formed input.
inline constexpr char32_t replacement_character = U'\uFFFD';

// True when `c` has the Unicode White_Space property (U+0009..U+000D, U+0020, U+0085, U+00A0, U+1680,
// U+2000..U+200A, U+2028, U+2029, U+202F, U+205F, U+3000). False for everything else, including
// U+200B and values that are not scalars.
bool is_white_space(char32_t c);

// The part of `text` between its leading and trailing White_Space scalars (a view into `text`).
// Ill-formed bytes are not white space: they stay, unchanged, in the result.
std::string_view trim_white_space(std::string_view text);

// The number of scalars in `text`; each maximal ill-formed subpart counts as one.
std::size_t count_scalars(std::string_view text);

// The number of UTF-16 code units `text` needs (2 per scalar above U+FFFF, else 1), i.e. the length a
// JavaScript front end sees; each maximal ill-formed subpart counts as one (its U+FFFD).
std::size_t utf16_length(std::string_view text);

// True when `text` is well-formed UTF-8 (the empty text is).
bool is_valid_utf8(std::string_view text);

// A copy of `text` with each maximal ill-formed subpart replaced by U+FFFD; well-formed text comes
// back byte for byte.
std::string to_valid_utf8(std::string_view text);

// The scalars of `text` in order; each maximal ill-formed subpart decodes to U+FFFD.
std::u32string decode_utf8(std::string_view text);

// The UTF-8 encoding of `scalars`; a value that is not a scalar (a surrogate, above U+10FFFF) is
// written as U+FFFD. `encode_utf8(decode_utf8(t)) == t` for every well-formed `t`.
std::string encode_utf8(std::u32string_view scalars);

// The full, locale-independent (root) lower-case form of `text` with Unicode's special casing: one
// scalar may become several ("İ" -> "i̇") and a final capital sigma becomes "ς" ("ΑΣ" -> "ας").
// Ill-formed subparts come out as U+FFFD.
std::string to_lower_full(std::string_view text);

}  // namespace veltra::base
