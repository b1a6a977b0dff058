// Disk usage of paths: the bytes of all regular files below a path, as the space protection of a
// project space measures them before media work writes into the workspace.
//
// Invariants:
//   - Symbolic links are never followed and never counted, wherever they point.
//   - Every file is counted once per measurement, however many hard links or overlapping paths reach
//     it: its identity (device and inode) goes into the measurement's visited set on first sight.
//   - A directory adds no bytes of its own; a path where nothing exists measures 0.
//   - Sums saturate at the largest 64-bit value instead of wrapping.
//   - The first error (an entry whose metadata cannot be read, a directory that cannot be listed)
//     ends the measurement with the operating system's text; nothing is skipped silently, so a
//     measurement never reports less space than the tree takes.
// Workload: a workspace of thousands of files, walked synchronously on the caller's thread (a
// blocking-pool job); at most one directory is open at a time, however deep the tree.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <unordered_set>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// What the operating system reports as a file's identity.
struct FileIdentity {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct FileIdentityHash {
  std::size_t operator()(const FileIdentity& identity) const noexcept;
};

// The files already counted by one measurement.
using VisitedFiles = std::unordered_set<FileIdentity, FileIdentityHash>;

// `a + b`, or the largest 64-bit value when the sum would pass it.
std::uint64_t saturating_add(std::uint64_t a, std::uint64_t b);

// The bytes of the regular files below `path` (or of `path` itself) not yet in `visited`, adding
// each one counted to `visited`. Errors: the operating system's text for the entry that failed.
base::Result<std::uint64_t> path_disk_usage(const std::filesystem::path& path, VisitedFiles& visited);

// One path with a visited set of its own.
base::Result<std::uint64_t> measure_path_disk_usage(const std::filesystem::path& path);

// The paths in order with one visited set shared by all, so overlapping paths count a file once;
// the saturating sum, or the first error.
base::Result<std::uint64_t> measure_paths_disk_usage(std::span<const std::filesystem::path> paths);

}  // namespace veltra::core
