// The framing of the engine protocol (see protocol_framing.hpp).
#include "protocol_framing.hpp"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace tessary {

std::string json_line(const nlohmann::json& value) {
  std::string text = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text.push_back('\n');
  return text;
}

std::string_view payload_bytes(std::span<const float> values) {
  return {reinterpret_cast<const char*>(values.data()), values.size_bytes()};
}

FrameReader::FrameReader(Source source) : source_(std::move(source)), buffer_(1 << 16) {}

FrameReader::FrameReader(int fd)
    : FrameReader([fd](std::span<char> buffer) -> std::size_t {
        for (;;) {
          const ssize_t got = ::read(fd, buffer.data(), buffer.size());
          if (got < 0 && errno == EINTR) {
            continue;
          }
          return got > 0 ? static_cast<std::size_t>(got) : 0;
        }
      }) {}

bool FrameReader::read_line(std::string& line) {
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

bool FrameReader::read_exact(std::span<char> bytes) {
  const std::size_t buffered = std::min(bytes.size(), end_ - begin_);
  if (buffered > 0) {
    std::memcpy(bytes.data(), buffer_.data() + begin_, buffered);
    begin_ += buffered;
  }
  std::size_t done = buffered;
  while (done < bytes.size()) {
    const std::size_t got = source_(bytes.subspan(done));
    if (got == 0) {
      return false;
    }
    done += got;
  }
  return true;
}

bool FrameReader::read_floats(std::span<float> values) {
  return read_exact({reinterpret_cast<char*>(values.data()), values.size_bytes()});
}

bool FrameReader::fill() {
  begin_ = 0;
  end_ = source_(buffer_);
  return end_ > 0;
}

}  // namespace tessary
