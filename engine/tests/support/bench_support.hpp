// Small helpers the engine benchmarks share: the time since a start, the median of timings and the
// figures read back from the log files that the engine and llama.cpp's or whisper.cpp's own programs
// write (read with `file_text` of engine_process.hpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace tessary::testing {

using Clock = std::chrono::steady_clock;

// The seconds from `start` to now.
inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// The median of `values` (the upper one for an even count); `values` must not be empty.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The number after the last occurrence of `label` in `text`, or -1 when the label is absent.
inline double number_after(const std::string& text, const std::string& label) {
  const auto at = text.rfind(label);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size()));
}

}  // namespace tessary::testing
