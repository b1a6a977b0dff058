// Reading the small files of the platform storage (session files, account labels) whole but only up to
// a size bound, telling a missing file apart from one that cannot be read.
#pragma once

#include <filesystem>
#include <string>

namespace veltra::servers {

struct SmallFile {
  enum class State { read, missing, too_large, failed };
  State state = State::failed;
  std::string bytes;  // the whole content when `state` is read
};

// Reads `path` when it holds at most `max_bytes` bytes. Never throws.
SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes);

}  // namespace veltra::servers
