// Disk usage of paths: a depth-first walk without following links, counting each file once.
#include "veltra/core/task_execution/disk_usage.hpp"

#include <sys/stat.h>

#include <cerrno>
#include <functional>
#include <limits>
#include <string>
#include <system_error>
#include <vector>

namespace veltra::core {
namespace {

base::Error os_error(int error_number) { return base::Error{std::generic_category().message(error_number)}; }

// The names of a directory's entries in listing order. The directory is closed before the caller
// descends, so a deep tree never holds more than one directory open.
base::Result<std::vector<std::filesystem::path>> list_directory(const std::filesystem::path& directory) {
  std::vector<std::filesystem::path> entries;
  std::error_code error;
  std::filesystem::directory_iterator it(directory, error);
  const std::filesystem::directory_iterator end;
  while (!error && it != end) {
    entries.push_back(it->path());
    it.increment(error);
  }
  if (error) return std::unexpected(base::Error{error.message()});
  return entries;
}

}  // namespace

std::size_t FileIdentityHash::operator()(const FileIdentity& identity) const noexcept {
  const std::size_t device = std::hash<std::uint64_t>{}(identity.device);
  return device ^ (std::hash<std::uint64_t>{}(identity.inode) + 0x9e3779b97f4a7c15ull + (device << 6) + (device >> 2));
}

std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b) {
  const std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  return b > max - a ? max : a + b;
}

base::Result<std::uint64_t> path_disk_usage(const std::filesystem::path& path, VisitedFiles& visited) {
  struct stat status{};
  if (::lstat(path.c_str(), &status) != 0) {
    if (errno == ENOENT) return std::uint64_t{0};
    return std::unexpected(os_error(errno));
  }
  // A link adds nothing, whatever it points at; lstat's identity is then the entry's own.
  if (S_ISLNK(status.st_mode)) return std::uint64_t{0};
  const FileIdentity identity{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  if (!visited.insert(identity).second) return std::uint64_t{0};
  if (!S_ISDIR(status.st_mode)) return static_cast<std::uint64_t>(status.st_size);

  auto entries = list_directory(path);
  if (!entries) return std::unexpected(entries.error());
  std::uint64_t total = 0;
  for (const std::filesystem::path& entry : *entries) {
    auto size = path_disk_usage(entry, visited);
    if (!size) return std::unexpected(size.error());
    total = saturating_add(total, *size);
  }
  return total;
}

base::Result<std::uint64_t> measure_path_disk_usage(const std::filesystem::path& path) {
  VisitedFiles visited;
  return path_disk_usage(path, visited);
}

base::Result<std::uint64_t> measure_paths_disk_usage(std::span<const std::filesystem::path> paths) {
  VisitedFiles visited;
  std::uint64_t total = 0;
  for (const std::filesystem::path& path : paths) {
    auto size = path_disk_usage(path, visited);
    if (!size) return std::unexpected(size.error());
    total = saturating_add(total, *size);
  }
  return total;
}

}  // namespace veltra::core
