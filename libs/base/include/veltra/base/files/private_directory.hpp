// Directories that only their owner may use (crash reports, the YouTube folder, the sensitive store).
#pragma once

#include <filesystem>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

// Makes `dir` a directory only its owner can use: creates the missing parents, creates `dir` with mode
// 0700, or takes an existing one when it is a real directory (not a symbolic link) owned by this user,
// narrowing its mode to 0700. Fails when it belongs to another user or is not a directory.
Result<void> ensure_private_directory(const std::filesystem::path& dir);

}  // namespace veltra::base
