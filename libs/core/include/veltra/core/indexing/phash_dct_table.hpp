// The cosine table of the perceptual frame hash: frames are hashed from the low frequencies of a 32x32
// DCT, and these are the basis vectors it multiplies with.
//
// The process's table is built on first use, exactly once (concurrent first users wait for the one
// build), and is read-only afterwards.
#pragma once

#include <array>

namespace veltra::core {

// T[u][n] = cos(u * (2n + 1) * pi / 64): the first eight basis vectors of the 32-point DCT-II, not normalised.
using PhashDctTable = std::array<std::array<double, 32>, 8>;

// Computes the table.
PhashDctTable build_phash_dct_table();
// The process's table, built on first use.
const PhashDctTable& phash_dct_table();

}  // namespace veltra::core
