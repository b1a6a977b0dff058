// The SHA-256 text digest that checks shared data from the maker's service (shared transcripts,
// summaries and translations): the digest of a text's UTF-8 bytes as 64 lower-case hexadecimal digits,
// compared byte for byte with the digest that came with the data (so a digest sent in upper case does
// not match). Pure functions, safe on any thread.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace veltra::base {

// SHA-256 (FIPS 180-4) of the bytes of `text`, as 64 lower-case hexadecimal digits.
std::string sha256_hex_digest(std::string_view text);

// True when `expected` is present and equals sha256_hex_digest(text) byte for byte; an absent digest
// (a missing or non-text value in the reply) counts as a difference.
bool shared_data_digest_matches(std::string_view text, std::optional<std::string_view> expected);

}  // namespace veltra::base
