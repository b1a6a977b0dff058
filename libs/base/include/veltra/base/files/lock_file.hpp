// Exclusive locks between processes on a lock file (config.store.lock, db.executor.lock, ...).
//
// A `LockFile` holds flock(LOCK_EX) on its own open of the file for as long as the object lives.
// flock belongs to the open file description, so two `LockFile`s on one path exclude each other even
// inside one process, and closing some other descriptor of the file never drops the lock (unlike
// fcntl record locks). The descriptor is close-on-exec: a child started while the lock is held does
// not keep it. The file is created when missing and never removed (removing a lock file lets two
// holders lock two different files).
#pragma once

#include <filesystem>
#include <optional>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

class LockFile {
 public:
  // Takes the lock if nobody holds it. std::nullopt when another holder has it; an error when the
  // file cannot be opened or locked ("failed to lock <path>: <reason>").
  static Result<std::optional<LockFile>> try_acquire(const std::filesystem::path& path);
  // Takes the lock, waiting without time-out for the current holder to release it.
  static Result<LockFile> acquire(const std::filesystem::path& path);

  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&& other) noexcept;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  // Releases the lock.
  ~LockFile();

  const std::filesystem::path& path() const { return path_; }

 private:
  LockFile(std::filesystem::path path, int fd);
  std::filesystem::path path_;
  int fd_ = -1;
};

}  // namespace veltra::base
