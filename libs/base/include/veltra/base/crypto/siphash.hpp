// SipHash-1-3 with the all-zero key: the keyed hash whose 64-bit value names files derived from a
// path (for example a media file's compatible preview), so the same path always gives the same name in
// every run and on every machine. Computed by OpenSSL's SipHash MAC; safe on any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace veltra::base {

// SipHash-1-3 (one compression round, three finalisation rounds) of `bytes` under a 16-byte zero key,
// as the 64-bit value whose little-endian bytes are the MAC.
std::uint64_t siphash13_zero_key(std::string_view bytes);

}  // namespace veltra::base
