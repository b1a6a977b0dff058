// Owner-only directories.
#include "veltra/base/files/private_directory.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include <fmt/core.h>

namespace veltra::base {

Result<void> ensure_private_directory(const std::filesystem::path& dir) {
  std::error_code error;
  if (dir.has_parent_path()) std::filesystem::create_directories(dir.parent_path(), error);
  if (error) return fail(fmt::format("cannot create {}: {}", dir.parent_path().string(), error.message()));
  if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) {
    return fail(fmt::format("cannot create {}: {}", dir.string(), errno_text(errno)));
  }
  struct stat info {};
  if (::lstat(dir.c_str(), &info) != 0) return fail(fmt::format("cannot inspect {}: {}", dir.string(), errno_text(errno)));
  if (!S_ISDIR(info.st_mode)) return fail(fmt::format("{} is not a directory", dir.string()));
  if (info.st_uid != ::geteuid()) return fail(fmt::format("{} belongs to another user", dir.string()));
  if ((info.st_mode & 0077) != 0 && ::chmod(dir.c_str(), 0700) != 0) {
    return fail(fmt::format("cannot make {} private: {}", dir.string(), errno_text(errno)));
  }
  return {};
}

}  // namespace veltra::base
