// Small helpers the engine benchmarks share: the median of timings and the figures read back from
// the log files that the engine and llama.cpp's or whisper.cpp's own programs write.
#pragma once

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tessary::testing {

// The median of `values` (the upper one for an even count); `values` must not be empty.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The whole text of the file at `path` ("" when it cannot be read).
inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The number after the last occurrence of `label` in `text`, or -1 when the label is absent.
inline double number_after(const std::string& text, const std::string& label) {
  const auto at = text.rfind(label);
  return at == std::string::npos ? -1.0 : std::stod(text.substr(at + label.size()));
}

}  // namespace tessary::testing
