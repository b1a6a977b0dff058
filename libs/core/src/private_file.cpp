// Owner-only files replaced whole, and owner-only directories.
#include "private_file.hpp"

#include <fcntl.h>
#include <sodium.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include <fmt/core.h>

#include "veltra/core/secure_buffer.hpp"

namespace veltra::core::detail {
namespace {

std::string errno_text(int error) { return std::error_code(error, std::generic_category()).message(); }

}  // namespace

Result<void> write_private_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes) {
  if (auto ready = ensure_sodium_ready(); !ready) return std::unexpected(ready.error());
  std::uint8_t random[6];
  randombytes_buf(random, sizeof random);
  std::string suffix = ".";
  for (std::uint8_t b : random) suffix += fmt::format("{:02x}", b);
  std::filesystem::path temporary = target;
  temporary += suffix;

  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return fail(fmt::format("cannot create {}: {}", temporary.string(), errno_text(errno)));
  auto give_up = [&](std::string_view what, int error) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot {} {}: {}", what, temporary.string(), errno_text(error)));
  };
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0) {
      if (errno == EINTR) continue;
      return give_up("write", errno);
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fsync(fd) != 0) return give_up("flush", errno);
  if (::close(fd) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot close {}: {}", temporary.string(), errno_text(error)));
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const int error = errno;
    ::unlink(temporary.c_str());
    return fail(fmt::format("cannot move {} over {}: {}", temporary.string(), target.string(), errno_text(error)));
  }
  const int dir_fd = ::open(target.parent_path().empty() ? "." : target.parent_path().c_str(),
                            O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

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

}  // namespace veltra::core::detail
