// Owner-only files replaced whole. Internal to veltra::core.
//
// Private stand-in until veltra/core/atomic_file.hpp (write_file_atomically) is available: callers use
// only these two functions, so switching is one call each.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "veltra/core/result.hpp"

namespace veltra::core::detail {

// Replaces `target` whole with `bytes`, mode 0600: a temporary file beside it named like the target
// plus "." and 12 lowercase hexadecimal digits (created exclusively, never through a symbolic link),
// flushed to disk, renamed over the target, then the directory flushed. On failure the temporary file
// is removed and the target is untouched; the error names the step and the file.
Result<void> write_private_file_atomically(const std::filesystem::path& target, std::span<const std::uint8_t> bytes);

// Makes `dir` a directory only its owner can use: creates the missing parents, creates `dir` with mode
// 0700, or takes an existing one when it is a real directory (not a symbolic link) owned by this user,
// narrowing its mode to 0700. Fails when it belongs to another user or is not a directory.
Result<void> ensure_private_directory(const std::filesystem::path& dir);

}  // namespace veltra::core::detail
