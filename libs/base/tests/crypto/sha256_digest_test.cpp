// The SHA-256 text digest of shared data and its byte-for-byte comparison.
#include "veltra/base/crypto/sha256_digest.hpp"

#include <cctype>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace veltra::base {
namespace {

TEST(Sha256Digest, DigestsAndComparison) {
  struct Case {
    std::string_view text;
    std::string_view digest;
  };
  for (const Case& c : {Case{"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
                        Case{"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}}) {
    EXPECT_EQ(sha256_hex_digest(c.text), c.digest) << c.text;
  }
  const std::string data = R"({"segments":[{"text":"字幕"}]})";
  const std::string digest = sha256_hex_digest(data);
  EXPECT_EQ(digest.size(), 64U);
  EXPECT_TRUE(shared_data_digest_matches(data, digest));
  std::string upper = digest;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  EXPECT_FALSE(shared_data_digest_matches(data, upper));   // compared byte for byte
  EXPECT_FALSE(shared_data_digest_matches(data, std::nullopt));  // missing or non-text digest
  EXPECT_FALSE(shared_data_digest_matches(data + " ", digest));
}

}  // namespace
}  // namespace veltra::base
