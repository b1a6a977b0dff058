// The engine protocol's request loop (see protocol.hpp).
#include "protocol.hpp"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine_error.hpp"

namespace tessary {
namespace {

constexpr std::int64_t max_payload_bytes = 268435456;  // 256 MiB

// Buffered reading of standard input that serves both lines and raw payload bytes.
class InputReader {
 public:
  explicit InputReader(int fd) : fd_(fd), buffer_(1 << 16) {}

  // Reads up to and excluding the next line feed, or to the end of input. False when nothing could be
  // read because the input ended or failed.
  bool read_line(std::string& line) {
    line.clear();
    bool got_any = false;
    for (;;) {
      if (begin_ == end_ && !fill()) {
        return got_any;
      }
      got_any = true;
      const char* start = buffer_.data() + begin_;
      const auto* newline = static_cast<const char*>(std::memchr(start, '\n', end_ - begin_));
      if (newline != nullptr) {
        line.append(start, newline);
        begin_ += static_cast<std::size_t>(newline - start) + 1;
        return true;
      }
      line.append(start, end_ - begin_);
      begin_ = end_;
    }
  }

  // Reads exactly `size` bytes into `out`. False when the input ends or fails first.
  bool read_exact(char* out, std::size_t size) {
    const std::size_t buffered = std::min(size, end_ - begin_);
    std::memcpy(out, buffer_.data() + begin_, buffered);
    begin_ += buffered;
    std::size_t done = buffered;
    while (done < size) {
      const ssize_t got = ::read(fd_, out + done, size - done);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return false;
      }
      done += static_cast<std::size_t>(got);
    }
    return true;
  }

 private:
  bool fill() {
    begin_ = 0;
    end_ = 0;
    for (;;) {
      const ssize_t got = ::read(fd_, buffer_.data(), buffer_.size());
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return false;
      }
      end_ = static_cast<std::size_t>(got);
      return true;
    }
  }

  int fd_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

// Reads the announced payload of `request` (whose `pcm_f32le_bytes` is present) and checks it.
std::vector<float> read_payload(const Json& request, InputReader& input) {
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
  // The host is little-endian (x86-64), so the bytes are the floats as they are.
  if (!input.read_exact(reinterpret_cast<char*>(samples.data()), static_cast<std::size_t>(bytes))) {
    fail("truncated_f32_frame");
  }
  for (const float sample : samples) {
    if (!std::isfinite(sample)) {
      fail("invalid_pcm");
    }
  }
  return samples;
}

bool write_all(std::FILE* out, const void* data, std::size_t size) {
  return size == 0 || std::fwrite(data, 1, size, out) == size;
}

}  // namespace

std::string reply_text(const Json& reply) {
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

void serve_requests(Engine& engine, int input_fd, std::FILE* replies) {
  InputReader input(input_fd);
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

    std::string text = reply_text(reply);
    text.push_back('\n');
    if (!write_all(replies, text.data(), text.size())) {
      break;
    }
    const auto output = engine.binary_output();
    if (reply["ok"] == true && !output.empty() &&
        std::fwrite(output.data(), sizeof(float), output.size(), replies) != output.size()) {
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
