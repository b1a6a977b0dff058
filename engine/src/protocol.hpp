// The engine protocol: JSON request lines in, JSON reply lines out, raw little-endian float32 payloads
// beside them (the framing is in protocol_framing.hpp).
//
// One request is read, executed and answered before the next line is read. A request may announce
// `pcm_f32le_bytes` audio bytes right after its line; a successful `ctc_logits` reply is followed by
// its logits. Replies are compact JSON with keys in ascending byte order and invalid UTF-8 replaced by
// U+FFFD. When a request fails before its announced payload was read and checked, the position in the
// input is lost: the engine answers and then stops reading, so the client sees the reply stream end.
#pragma once

#include <cstdio>
#include <string>

#include "engine.hpp"
#include "protocol_framing.hpp"

namespace tessary {

// Runs the request loop on `input_fd` until the input ends, a write or flush to `replies` fails, or a
// request leaves its payload unread.
void serve_requests(Engine& engine, int input_fd, std::FILE* replies);

}  // namespace tessary
