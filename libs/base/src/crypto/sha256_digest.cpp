// SHA-256 text digests through libsodium.
#include "veltra/base/crypto/sha256_digest.hpp"

#include <array>

#include <sodium.h>

namespace veltra::base {

std::string sha256_hex_digest(std::string_view text) {
  std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
  crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(text.data()), text.size());
  std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
  sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
  return std::string(hex.data(), crypto_hash_sha256_BYTES * 2);
}

bool shared_data_digest_matches(std::string_view text, std::optional<std::string_view> expected) {
  return expected.has_value() && *expected == sha256_hex_digest(text);
}

}  // namespace veltra::base
