// Lock files over open(O_CREAT | O_CLOEXEC) and flock(LOCK_EX or LOCK_SH).
#include "veltra/base/files/lock_file.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include <fmt/format.h>

#include "files/unique_fd.hpp"

namespace veltra::base {

namespace {

Result<UniqueFd> open_lock_file(const std::filesystem::path& path) {
  UniqueFd fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0644));
  if (!fd.valid()) return fail(fmt::format("failed to lock {}: cannot open it: {}", path.string(), errno_text(errno)));
  return fd;
}

int flock_operation(LockMode mode) { return mode == LockMode::shared ? LOCK_SH : LOCK_EX; }

}  // namespace

LockFile::LockFile(std::filesystem::path path, int fd) : path_(std::move(path)), fd_(fd) {}

LockFile::LockFile(LockFile&& other) noexcept : path_(std::move(other.path_)), fd_(std::exchange(other.fd_, -1)) {}

LockFile& LockFile::operator=(LockFile&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    path_ = std::move(other.path_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

// Closing the only descriptor of the open file description releases the flock.
LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);
}

Result<std::optional<LockFile>> LockFile::try_acquire(const std::filesystem::path& path, LockMode mode) {
  auto fd = open_lock_file(path);
  if (!fd) return std::unexpected(fd.error());
  while (::flock(fd->get(), flock_operation(mode) | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == EWOULDBLOCK) return std::nullopt;
    return fail(fmt::format("failed to lock {}: {}", path.string(), errno_text(errno)));
  }
  return LockFile(path, fd->release());
}

Result<LockFile> LockFile::acquire(const std::filesystem::path& path, LockMode mode) {
  auto fd = open_lock_file(path);
  if (!fd) return std::unexpected(fd.error());
  while (::flock(fd->get(), flock_operation(mode)) != 0) {
    if (errno == EINTR) continue;
    return fail(fmt::format("failed to lock {}: {}", path.string(), errno_text(errno)));
  }
  return LockFile(path, fd->release());
}

}  // namespace veltra::base
