// Checks of workspace folders and workspace-relative paths. Each call does a handful of stat and
// realpath calls and keeps nothing between calls.
#include "veltra/models/workspaces/workspace_paths.hpp"

#include <optional>
#include <system_error>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::models {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view relative_path_empty = "Workspace relative path cannot be empty";
constexpr std::string_view relative_path_invalid = "Workspace relative path contains invalid segments";

// What the platform reports for a path with a NUL byte, which it cannot pass to the kernel.
constexpr std::string_view nul_byte_reason = "file name contained an unexpected NUL byte";

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

bool is_separator(char c) { return c == '/' || c == '\\'; }

// The pieces of `text` between "/" and "\" separators, empty pieces included.
std::vector<std::string_view> split_at_separators(std::string_view text) {
  std::vector<std::string_view> pieces;
  std::size_t start = 0;
  while (true) {
    std::size_t end = start;
    while (end < text.size() && !is_separator(text[end])) ++end;
    pieces.push_back(text.substr(start, end - start));
    if (end == text.size()) return pieces;
    start = end + 1;
  }
}

// True when every component of a non-empty relative path is a plain name: no root (a leading
// separator), no drive prefix ("C:"), no ".." and no "." as the first component. Empty components
// and later "." components are skipped, as the platform's path parsing does. NUL bytes are refused.
bool has_only_plain_components(std::string_view text) {
  if (text.empty() || has_nul(text) || is_separator(text.front())) return false;
  const bool ascii_letter = (text[0] >= 'A' && text[0] <= 'Z') || (text[0] >= 'a' && text[0] <= 'z');
  if (text.size() >= 2 && ascii_letter && text[1] == ':') return false;
  const std::vector<std::string_view> pieces = split_at_separators(text);
  if (pieces.front() == ".") return false;
  for (std::string_view piece : pieces) {
    if (piece == "..") return false;
  }
  return true;
}

// Names that a relative path may not start with: the repository folder and the hidden data folders.
bool is_reserved_top_name(std::string_view name) {
  return name == ".git" || name == ".veltra" || name == ".miravo";
}

// The components of `path` below `root` (none when they are equal), compared component by
// component; nothing when `path` is not `root` or below it. Both paths are expected canonical.
std::optional<std::vector<fs::path>> components_below(const fs::path& root, const fs::path& path) {
  auto parts = [](const fs::path& p) {
    std::vector<fs::path> out;
    for (const fs::path& part : p) {
      if (!part.empty() && part != ".") out.push_back(part);
    }
    return out;
  };
  const std::vector<fs::path> root_parts = parts(root);
  std::vector<fs::path> path_parts = parts(path);
  if (path_parts.size() < root_parts.size()) return std::nullopt;
  for (std::size_t i = 0; i < root_parts.size(); ++i) {
    if (path_parts[i] != root_parts[i]) return std::nullopt;
  }
  path_parts.erase(path_parts.begin(), path_parts.begin() + static_cast<std::ptrdiff_t>(root_parts.size()));
  return path_parts;
}

base::Error invalid_path() { return base::Error{base::translate("space.invalid_path")}; }

}  // namespace

base::Result<fs::path> resolve_workspace_directory(std::string_view path_text, std::string_view label) {
  std::string_view text = base::trim_white_space(path_text);
  if (text.empty()) return base::fail(fmt::format("{} cannot be empty", label));
  if (!fs::path(text).is_absolute()) return base::fail(fmt::format("{} must be an absolute path", label));
  if (has_nul(text)) return base::fail(fmt::format("{} does not exist: {}", label, nul_byte_reason));
  // A trailing "/" would make lstat follow a final symbolic link; "link/" is still the link.
  while (text.size() > 1 && text.back() == '/') text.remove_suffix(1);
  const fs::path path(text);
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (ec) return base::fail(fmt::format("{} does not exist: {}", label, ec.message()));
  if (!fs::is_directory(status)) return base::fail(fmt::format("{} must point to a directory", label));
  fs::path canonical = fs::canonical(path, ec);
  if (ec) return base::fail(fmt::format("Failed to resolve {}: {}", label, ec.message()));
  return canonical;
}

base::Result<std::string> normalize_workspace_relative_path(std::string_view relative_path) {
  std::string_view text = base::trim_white_space(relative_path);
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  if (text.empty()) return base::fail(std::string(relative_path_empty));
  if (!has_only_plain_components(text)) return base::fail(std::string(relative_path_invalid));
  return std::string(text);
}

base::Result<fs::path> resolve_workspace_media_file(const fs::path& root, std::string_view relative_path) {
  base::Result<std::string> cleaned = normalize_workspace_relative_path(relative_path);
  if (!cleaned) return std::unexpected(cleaned.error());
  if (is_reserved_top_name(split_at_separators(*cleaned).front())) return std::unexpected(invalid_path());
  const fs::path joined = root / *cleaned;
  std::error_code ec;
  const fs::path canonical = fs::canonical(joined, ec);
  if (ec) {
    return base::fail(fmt::format("Failed to resolve workspace media file {}: {}", joined.string(), ec.message()));
  }
  const std::optional<std::vector<fs::path>> below = components_below(root, canonical);
  if (!below) {
    return base::fail(fmt::format("Workspace media file escapes the workspace root: {}", canonical.string()));
  }
  // A link inside the workspace must not lead into the hidden folders either.
  if (!below->empty() && is_reserved_top_name(below->front().native())) return std::unexpected(invalid_path());
  const fs::file_status status = fs::status(canonical, ec);
  if (ec) {
    return base::fail(
        fmt::format("Failed to inspect workspace media file {}: {}", canonical.string(), ec.message()));
  }
  if (!fs::is_regular_file(status)) {
    return base::fail(fmt::format("Workspace media path must point to a file: {}", canonical.string()));
  }
  return canonical;
}

base::Result<fs::path> resolve_workspace_relative_path(const fs::path& root, std::string_view relative_path) {
  if (relative_path.empty() || has_nul(relative_path)) return std::unexpected(invalid_path());
  if (is_reserved_top_name(split_at_separators(relative_path).front())) return std::unexpected(invalid_path());
  if (!has_only_plain_components(relative_path)) return std::unexpected(invalid_path());

  std::error_code ec;
  const fs::path canonical_root = fs::canonical(root, ec);
  if (ec) return base::fail(ec.message());
  const fs::path candidate = canonical_root / relative_path;

  // The candidate and each of its ancestors down to the root, as the platform splits the path.
  std::vector<fs::path> probes{canonical_root};
  for (const fs::path& part : fs::path(relative_path)) {
    if (part.empty() || part == ".") continue;
    probes.push_back(probes.back() / part);
  }
  for (auto probe = probes.rbegin(); probe != probes.rend(); ++probe) {
    const fs::file_status status = fs::status(*probe, ec);
    if (status.type() == fs::file_type::not_found) {
      // A dangling link would let a later write create its target, wherever that is.
      if (fs::is_symlink(fs::symlink_status(*probe, ec))) return std::unexpected(invalid_path());
      continue;
    }
    if (ec) return base::fail(ec.message());
    const fs::path resolved = fs::canonical(*probe, ec);
    if (ec) return base::fail(ec.message());
    const std::optional<std::vector<fs::path>> below = components_below(canonical_root, resolved);
    if (!below) return std::unexpected(invalid_path());
    // A link inside the workspace must not lead into the folders a relative path may not name.
    if (!below->empty() && is_reserved_top_name(below->front().native())) return std::unexpected(invalid_path());
    return candidate;
  }
  return std::unexpected(invalid_path());
}

base::Result<std::string> canonical_workspace_entry_path(const fs::path& root, std::string_view relative_path) {
  auto checked = resolve_workspace_relative_path(root, relative_path);
  if (!checked) return std::unexpected(checked.error());
  std::error_code ec;
  const fs::path canonical_root = fs::canonical(root, ec);
  if (ec) return base::fail(ec.message());
  // "a//b", "a/./b" and a trailing "/" name the same entry; the entry itself is never followed.
  fs::path joined = (canonical_root / fs::path(relative_path)).lexically_normal();
  if (!joined.has_filename()) joined = joined.parent_path();
  const fs::path parent = fs::weakly_canonical(joined.parent_path(), ec);
  if (ec) return base::fail(ec.message());
  const std::optional<std::vector<fs::path>> below = components_below(canonical_root, parent / joined.filename());
  if (!below || below->empty() || is_reserved_top_name(below->front().native())) {
    return std::unexpected(invalid_path());
  }
  std::string text;
  for (const fs::path& part : *below) {
    if (!text.empty()) text += '/';
    text += part.native();
  }
  return text;
}

}  // namespace veltra::models
