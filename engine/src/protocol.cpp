// The engine protocol's request loop (see protocol.hpp).
#include "protocol.hpp"

#include <string_view>
#include <vector>

#include "engine_error.hpp"

namespace tessary {
namespace {

constexpr std::int64_t max_payload_bytes = 268435456;  // 256 MiB

// Reads the announced payload of `request` (whose `pcm_f32le_bytes` is present) and checks it.
std::vector<float> read_payload(const Json& request, FrameReader& input) {
  const Json& size = request.at("pcm_f32le_bytes");
  if (!size.is_number_integer()) {
    fail("invalid_f32_frame_size");
  }
  std::int64_t bytes = 0;
  if (size.is_number_unsigned()) {
    const auto value = size.get<std::uint64_t>();
    bytes = value > static_cast<std::uint64_t>(max_payload_bytes) ? max_payload_bytes + 1
                                                                   : static_cast<std::int64_t>(value);
  } else {
    bytes = size.get<std::int64_t>();
  }
  if (bytes < 1 || bytes > max_payload_bytes || bytes % 4 != 0) {
    fail("invalid_f32_frame_size");
  }
  std::vector<float> samples(static_cast<std::size_t>(bytes / 4));
  if (!input.read_floats(samples)) {
    fail("truncated_f32_frame");
  }
  require_finite_pcm(samples);
  return samples;
}

bool write_all(std::FILE* out, std::string_view bytes) {
  return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
}

}  // namespace

void serve_requests(Engine& engine, int input_fd, std::FILE* replies) {
  FrameReader input(input_fd);
  std::string line;
  while (input.read_line(line)) {
    Json id = nullptr;
    bool payload_pending = false;
    Json reply;
    try {
      Json request;
      try {
        request = Json::parse(line);
      } catch (const Json::parse_error&) {
        // A line that cannot be read may still have announced a payload; its bytes would then be
        // taken for the next requests. Such a line ends the loop like any unread payload.
        payload_pending = line.find("\"pcm_f32le_bytes\"") != std::string::npos;
        throw;
      }
      if (!request.is_object()) {
        payload_pending = line.find("\"pcm_f32le_bytes\"") != std::string::npos;
        fail("invalid_request");
      }
      if (const auto found = request.find("id"); found != request.end()) {
        id = *found;
      }
      payload_pending = request.contains("pcm_f32le_bytes");
      if (integer_or(request, "version", 0) != 1) {
        fail("protocol_version");
      }
      Payload payload;
      if (payload_pending) {
        payload = read_payload(request, input);
        payload_pending = false;
      }
      reply = {{"id", id}, {"ok", true}, {"result", engine.execute(request, std::move(payload))}, {"version", 1}};
    } catch (const std::exception& error) {
      reply = {{"error", {{"code", "engine_error"}, {"detail", error.what()}}},
               {"id", id},
               {"ok", false},
               {"version", 1}};
    }

    if (!write_all(replies, json_line(reply))) {
      break;
    }
    if (reply["ok"] == true && !write_all(replies, payload_bytes(engine.binary_output()))) {
      break;
    }
    if (std::fflush(replies) != 0) {
      break;
    }
    if (payload_pending) {
      break;
    }
  }
}

}  // namespace tessary
