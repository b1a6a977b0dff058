// The file-system access scope: a short list of picked places, searched linearly.
#include "commands/file_system_scope.hpp"

#include <system_error>

#include "veltra/base/files/path_containment.hpp"

namespace veltra::desktop::commands {

namespace fs = std::filesystem;

fs::path normalize_scope_path(const fs::path& path) {
  std::error_code ec;
  fs::path absolute = fs::absolute(path, ec);
  if (ec) absolute = path;
  fs::path normal = absolute.lexically_normal();
  if (!normal.has_filename() && normal.has_relative_path()) normal = normal.parent_path();
  return normal;
}

bool lies_within_lexically(const fs::path& folder, const fs::path& path) {
  return base::path_lies_within(normalize_scope_path(folder), normalize_scope_path(path));
}

void FileSystemScope::allow(const fs::path& path) {
  std::error_code ec;
  const bool folder = fs::is_directory(path, ec);
  std::lock_guard lock(mutex_);
  allowed_.push_back({normalize_scope_path(path), folder});
}

bool FileSystemScope::is_allowed(const fs::path& path) const {
  const fs::path candidate = normalize_scope_path(path);
  std::lock_guard lock(mutex_);
  for (const Allowed& allowed : allowed_) {
    if (allowed.path == candidate) return true;
    if (allowed.recursive && lies_within_lexically(allowed.path, candidate)) return true;
  }
  return false;
}

}  // namespace veltra::desktop::commands
