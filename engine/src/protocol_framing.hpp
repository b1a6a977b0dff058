// The framing of the engine protocol, shared by the engine and by the test kit that drives it: one
// compact JSON value a line, and raw little-endian float32 payloads right behind a line.
//
// A JSON line is compact JSON with keys in ascending byte order and invalid UTF-8 replaced by U+FFFD.
// A payload is the floats' bytes as they are: the host is little-endian (x86-64).
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessary {

// `value` as one line of the protocol, line feed included.
std::string json_line(const nlohmann::json& value);

// The bytes of a float32 payload.
std::string_view payload_bytes(std::span<const float> values);

// Buffered reading of one direction of the protocol: lines, and the payload bytes behind them.
class FrameReader {
 public:
  // Reads at most `buffer.size()` bytes into `buffer`: how many, or 0 at the end of the stream or on
  // a failure.
  using Source = std::function<std::size_t(std::span<char> buffer)>;

  explicit FrameReader(Source source);
  // Reads descriptor `fd`, retrying a read that a signal interrupts.
  explicit FrameReader(int fd);

  // Reads up to and excluding the next line feed, or to the end of the stream. False when nothing
  // could be read because the stream ended or failed.
  bool read_line(std::string& line);

  // Reads exactly `bytes.size()` bytes. False when the stream ends or fails first.
  bool read_exact(std::span<char> bytes);

  // Reads a payload of exactly `values.size()` floats. False when the stream ends or fails first.
  bool read_floats(std::span<float> values);

 private:
  bool fill();

  Source source_;
  std::vector<char> buffer_;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
};

}  // namespace tessary
