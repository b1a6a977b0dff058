// Locks between processes on a lock file (config.store.lock, db.executor.lock, lease files, ...).
//
// A `LockFile` holds flock on its own open of the file for as long as the object lives: exclusive
// (LOCK_EX, one holder) or shared (LOCK_SH, any number of shared holders, none while an exclusive
// one exists).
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

enum class LockMode { exclusive, shared };

class LockFile {
 public:
  // Takes the lock if no conflicting holder has it. std::nullopt when one does; an error when the
  // file cannot be opened or locked ("failed to lock <path>: <reason>").
  static Result<std::optional<LockFile>> try_acquire(const std::filesystem::path& path,
                                                     LockMode mode = LockMode::exclusive);
  // Takes the lock, waiting without time-out for conflicting holders to release it.
  static Result<LockFile> acquire(const std::filesystem::path& path, LockMode mode = LockMode::exclusive);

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
