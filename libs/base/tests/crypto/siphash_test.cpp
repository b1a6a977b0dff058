#include "veltra/base/crypto/siphash.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>

namespace veltra::base {
namespace {

// Reference digests: CPython's SipHash-1-3 of the same bytes with a zero key (PYTHONHASHSEED=0).
// The lengths cover partial blocks, one whole block and two whole blocks (an empty tail).
TEST(SipHash13, MatchesReferenceDigests) {
  struct Case {
    std::string_view bytes;
    std::uint64_t digest;
  };
  const Case cases[] = {
      {"\xff", 0x30406ea523c53defULL},
      {"a.mp4\xff", 0xfdb7f66e9daf8728ULL},
      {"videos/clip one.mov\xff", 0x71aa759a45fabcb0ULL},
      {"12345678", 0x3489982430560a87ULL},
      {"0123456789abcdef", 0x1d42b30f7e060c24ULL},
  };
  for (const Case& c : cases) EXPECT_EQ(siphash13_zero_key(c.bytes), c.digest) << c.bytes;
}

}  // namespace
}  // namespace veltra::base
