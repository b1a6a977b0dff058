// Bounded reads of platform storage files (small_platform_file.hpp).
#include "favorites/small_platform_file.hpp"

#include <fstream>

namespace veltra::servers {

SmallFile read_small_file(const std::filesystem::path& path, std::size_t max_bytes) {
  SmallFile out;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path, ec);
  if (status.type() == std::filesystem::file_type::not_found) {
    out.state = SmallFile::State::missing;
    return out;
  }
  if (ec) return out;
  std::ifstream in(path, std::ios::binary);
  if (!in) return out;
  // One byte past the bound tells a file of exactly the bound from a larger one.
  std::string bytes(max_bytes + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return out;
  bytes.resize(static_cast<std::size_t>(in.gcount()));
  if (bytes.size() > max_bytes) {
    out.state = SmallFile::State::too_large;
    return out;
  }
  out.state = SmallFile::State::read;
  out.bytes = std::move(bytes);
  return out;
}

}  // namespace veltra::servers
