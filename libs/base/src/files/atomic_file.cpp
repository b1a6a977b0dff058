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

std::expected<void, AtomicWriteFailure> replace_file_atomically(const std::filesystem::path& path,
                                                                std::string_view bytes, mode_t mode,
                                                                const AtomicWriteHooks& hooks) {
  TemporaryFile temporary;
  auto failure = [&](AtomicWriteStep step, std::string_view what, std::string_view reason) {
    AtomicWriteFailure failed{step, std::string(reason),
                              Error{fmt::format("failed to write {}: {}: {}", path.string(), what, reason)},
                              std::nullopt};
    if (!temporary.path.empty() && !temporary.renamed) {
      if (::unlink(temporary.path.c_str()) != 0 && errno != ENOENT) failed.cleanup_error = errno_text(errno);
      temporary.path.clear();
    }
    return std::unexpected(std::move(failed));
  };
  std::string name = path.filename().string();
  if (name.empty() || name == "." || name == "..") {
    return std::unexpected(AtomicWriteFailure{
        AtomicWriteStep::write, "the path does not name a file",
        Error{fmt::format("failed to write {}: the path does not name a file", path.string())}, std::nullopt});
  }
  std::filesystem::path directory = path.parent_path();
  if (directory.empty()) directory = ".";
  if (name.size() > max_name_in_temp) name.resize(max_name_in_temp);

  UniqueFd file;
  for (int attempt = 0; attempt < 100 && !file.valid(); ++attempt) {
    auto candidate = directory / fmt::format(".{}.{:016x}.tmp", name, random_suffix());
    file.reset(::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode));
    if (file.valid()) {
      temporary.path = std::move(candidate);
    } else if (errno != EEXIST) {
      return failure(AtomicWriteStep::write, fmt::format("cannot create a temporary file in {}", directory.string()),
                     errno_text(errno));
    }
  }
  if (!file.valid()) {
    return failure(AtomicWriteStep::write, fmt::format("cannot create a temporary file in {}", directory.string()),
                   "every temporary name tried exists");
  }

  if (auto written = write_all(file.get(), bytes); !written) {
    return failure(AtomicWriteStep::write, fmt::format("cannot write {}", temporary.path.string()),
                   written.error().message);
  }
  if (::fsync(file.get()) != 0) {
    return failure(AtomicWriteStep::write, fmt::format("cannot sync {}", temporary.path.string()), errno_text(errno));
  }
  // close() can report a delayed write error (network file systems); it must not be lost.
  if (::close(file.release()) != 0) {
    return failure(AtomicWriteStep::write, fmt::format("cannot close {}", temporary.path.string()), errno_text(errno));
  }

  if (hooks.before_rename) {
    if (auto ok = hooks.before_rename(temporary.path); !ok) {
      return failure(AtomicWriteStep::rename, "interrupted before the rename", ok.error().message);
    }
  }

  if (::rename(temporary.path.c_str(), path.c_str()) != 0) {
    return failure(AtomicWriteStep::rename, fmt::format("cannot rename {} over it", temporary.path.string()),
                   errno_text(errno));
  }
  temporary.renamed = true;

  // The rename is durable only once the directory entry is on disk.
  UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid() || ::fsync(dir.get()) != 0) {
    return failure(AtomicWriteStep::sync_directory,
                   fmt::format("the new content is in place but syncing {} failed", directory.string()),
                   errno_text(errno));
  }
  return {};
}

Result<void> write_file_atomically(const std::filesystem::path& path, std::string_view bytes, mode_t mode,
                                   const AtomicWriteHooks& hooks) {
  auto replaced = replace_file_atomically(path, bytes, mode, hooks);
  if (!replaced) return std::unexpected(std::move(replaced.error().error));
  return {};
}

}  // namespace veltra::base
