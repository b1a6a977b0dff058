// Atomic whole-file replacement: temporary file, fsync, rename, fsync of the directory.
#include "veltra/base/files/atomic_file.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

#include <fmt/format.h>

#include "files/unique_fd.hpp"

namespace veltra::base {

namespace {

// Longest part of the target's name kept in the temporary name, so that the suffix never pushes
// it past NAME_MAX.
constexpr std::size_t max_name_in_temp = 200;

std::uint64_t random_suffix() {
  std::uint64_t value = 0;
  if (::getrandom(&value, sizeof value, 0) != static_cast<ssize_t>(sizeof value)) {
    // Without the kernel's generator, the pid and a per-process counter still make the name unique.
    static std::uint64_t counter = 0;
    value = (static_cast<std::uint64_t>(::getpid()) << 32) ^ ++counter;
  }
  return value;
}

// Removes the temporary file unless the rename has consumed it.
struct TemporaryFile {
  std::filesystem::path path;
  bool renamed = false;
  ~TemporaryFile() {
    if (!path.empty() && !renamed) ::unlink(path.c_str());
  }
};

Result<void> write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(errno_text(errno));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

}  // namespace

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                                   const AtomicWriteHooks& hooks) {
  auto failure = [&](std::string_view what, std::string_view reason) {
    return fail(fmt::format("failed to write {}: {}: {}", path.string(), what, reason));
  };
  std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return fail(fmt::format("failed to write {}: the path does not name a file", path.string()));
  }
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  if (name.size() > max_name_in_temp) name.resize(max_name_in_temp);

  TemporaryFile temporary;
  UniqueFd file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    auto candidate = directory / fmt::format(".{}.{:016x}.tmp", name, random_suffix());
    file.reset(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file.valid()) {
      temporary.path = std::move(candidate);
    } else if (errno != EEXIST) {
      return failure(fmt::format("cannot create a temporary file in {}", directory.string()), errno_text(errno));
    }
  }
  if (!file.valid()) {
    return failure(fmt::format("cannot create a temporary file in {}", directory.string()),
                   "every temporary name tried exists");
  }

  if (auto written = write_all(file.get(), bytes); !written) {
    return failure(fmt::format("cannot write {}", temporary.path.string()), written.error().message);
  }
  if (::fsync(file.get()) != 0) {
    return failure(fmt::format("cannot sync {}", temporary.path.string()), errno_text(errno));
  }
  // close() can report a delayed write error (network file systems); it must not be lost.
  if (::close(file.release()) != 0) {
    return failure(fmt::format("cannot close {}", temporary.path.string()), errno_text(errno));
  }

  if (hooks.before_rename) {
    if (auto ok = hooks.before_rename(temporary.path); !ok) {
      return failure("interrupted before the rename", ok.error().message);
    }
  }

  if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
    return failure(fmt::format("cannot rename {} over it", temporary.path.string()), errno_text(errno));
  }
  temporary.renamed = true;

  // The rename is durable only once the directory entry is on disk.
  UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() || ::fsync(dir.get()) != 0) {
    return failure(fmt::format("the new content is in place but syncing {} failed", directory.string()),
                   errno_text(errno));
  }
  return {};
}

}  // namespace veltra::base
