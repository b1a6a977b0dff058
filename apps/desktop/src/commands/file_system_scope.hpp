// The file-system access scope of the running application: the places outside its workspaces that
// the user picked (a file, or a folder with everything below it), which commands may then read.
// The native file dialog records each pick here; the developer entry records the paths given to it
// with --select.
//
// Invariants: paths are compared component by component after their "." segments are dropped and
// their ".." segments resolved (no file-system access), so "/picked/../elsewhere" is not inside
// "/picked". The scope only grows while the process runs. Safe to use from any thread.
#pragma once

#include <filesystem>
#include <mutex>
#include <vector>

namespace veltra::desktop::commands {

// The lexical normal form of `path` (absolute against the working directory when relative), without
// a trailing separator.
std::filesystem::path normalize_scope_path(const std::filesystem::path& path);

// True when `path` (normalised) is `folder` (normalised) or lies below it, component by component.
bool lies_within_lexically(const std::filesystem::path& folder, const std::filesystem::path& path);

class FileSystemScope {
 public:
  // Allows `path` and, when it is a folder, everything below it.
  void allow(const std::filesystem::path& path);
  // Whether `path` is a picked place or lies below a picked folder.
  bool is_allowed(const std::filesystem::path& path) const;

 private:
  struct Allowed {
    std::filesystem::path path;
    bool recursive = false;
  };
  mutable std::mutex mutex_;
  std::vector<Allowed> allowed_;
};

}  // namespace veltra::desktop::commands
