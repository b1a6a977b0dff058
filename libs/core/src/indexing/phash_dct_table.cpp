// The DCT table of the perceptual frame hash.
#include "veltra/core/indexing/phash_dct_table.hpp"

#include <cmath>
#include <numbers>

namespace veltra::core {

PhashDctTable build_phash_dct_table() {
  PhashDctTable table{};
  for (int u = 0; u < 8; ++u) {
    for (int n = 0; n < 32; ++n) {
      table[u][n] = std::cos(static_cast<double>(u * (2 * n + 1)) * std::numbers::pi * 0.015625);
    }
  }
  return table;
}

const PhashDctTable& phash_dct_table() {
  static const PhashDctTable table = build_phash_dct_table();
  return table;
}

}  // namespace veltra::core
