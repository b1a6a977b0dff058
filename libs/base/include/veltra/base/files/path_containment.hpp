// Whether one path lies at or below another, decided on the paths' components alone (no file-system
// access, no "." or ".." resolution): callers pass canonical or lexically normal paths. Empty
// components (a trailing separator) are skipped on both sides, so "/a/b/" contains "/a/b/c" and
// "/a/b" contains "/a/b/"; "/a/bc" is not inside "/a/b".
#pragma once

#include <filesystem>

namespace veltra::base {

// True when `path` equals `root` or lies below it, component by component.
bool path_lies_within(const std::filesystem::path& root, const std::filesystem::path& path);

}  // namespace veltra::base
