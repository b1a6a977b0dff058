// The answer of one model download range: the bytes of the range as received. It crosses the command
// boundary as a plain array of bytes (no record around it), so it is an alias, not a record.
#pragma once

#include <cstdint>
#include <vector>

namespace veltra::servers {

// Binary IPC response; generated bindings describe its byte payload.
using ModelCdnPacket = std::vector<std::uint8_t>;

}  // namespace veltra::servers
