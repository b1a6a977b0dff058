// The DCT table of the perceptual frame hash.
#include "veltra/core/indexing/phash_dct_table.hpp"

#include <gtest/gtest.h>

namespace veltra::core {
namespace {

TEST(PhashDctTable, KnownEntries) {
  const PhashDctTable& t = phash_dct_table();
  EXPECT_EQ(&t, &phash_dct_table());
  for (double v : t[0]) EXPECT_EQ(v, 1.0);
  EXPECT_NEAR(t[1][0], 0.99879546, 1e-8);
  EXPECT_NEAR(t[1][31], -0.99879546, 1e-8);
  EXPECT_NEAR(t[7][31], -0.94154407, 1e-8);
}

}  // namespace
}  // namespace veltra::core
