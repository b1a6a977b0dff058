// The tree node of one changed path.
#include "veltra/core/workspace_watch/watched_tree_node.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <string>
#include <string_view>
#include <system_error>

#include <fmt/format.h>

#include "veltra/base/text/unicode.hpp"
#include "veltra/core/indexing/media_types.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kHiddenNames = {".git", ".veltra", ".miravo", ".DS_Store"};

bool is_hidden_name(const fs::path& path) {
  const std::string name = path.filename().string();
  return std::find(kHiddenNames.begin(), kHiddenNames.end(), name) != kHiddenNames.end();
}

bool is_media_file_name(const fs::path& path) {
  const auto extension = lowercase_extension(path);
  return extension && media_type_for_extension(*extension).has_value();
}

bool lies_under(const fs::path& path, const fs::path& root) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return false;
  }
  return true;
}

std::optional<double> millis_of(std::int64_t seconds, std::int64_t nanoseconds) {
  if (seconds < 0) return std::nullopt;
  return static_cast<double>(seconds * 1000 + nanoseconds / 1'000'000);
}

// Fills the node of `path` (already known to exist) from its status, `follow` choosing whether a
// link is followed. Returns false when the status cannot be read.
bool fill_node(const fs::path& root, const fs::path& path, bool follow, WorkspaceTreeNode& node) {
  struct statx sx {};
  const unsigned flags = AT_STATX_SYNC_AS_STAT | (follow ? 0U : static_cast<unsigned>(AT_SYMLINK_NOFOLLOW));
  if (::statx(AT_FDCWD, path.c_str(), static_cast<int>(flags), STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) return false;
  struct stat link {};
  const bool is_link = ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode);
  std::string relative = path.native().substr(std::min(path.native().size(), root.native().size() + 1));
  node.relative_path = base::to_valid_utf8(relative);
  node.id = node.relative_path;
  node.name = base::to_valid_utf8(path.filename().string());
  node.absolute_path = base::to_valid_utf8(path.string());
  node.is_directory = S_ISDIR(sx.stx_mode) && !is_link;
  node.size = node.is_directory ? std::nullopt : std::optional<double>(static_cast<double>(sx.stx_size));
  node.created_at = (sx.stx_mask & STATX_BTIME) ? millis_of(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec) : std::nullopt;
  node.modified_at = millis_of(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
  return true;
}

bool name_less(const WorkspaceTreeNode& a, const WorkspaceTreeNode& b) {
  const std::string la = base::to_lower_full(a.name);
  const std::string lb = base::to_lower_full(b.name);
  if (la != lb) return la < lb;
  if (a.name != b.name) return a.name < b.name;
  return a.relative_path < b.relative_path;
}

bool tree_order_less(const WorkspaceTreeNode& a, const WorkspaceTreeNode& b) {
  if (a.is_directory != b.is_directory) return a.is_directory;
  if (!a.is_directory) {
    if (a.created_at.has_value() != b.created_at.has_value()) return a.created_at.has_value();
    if (a.created_at && *a.created_at != *b.created_at) return *a.created_at > *b.created_at;
  }
  return name_less(a, b);
}

// The visible children of `folder`; false when the folder cannot be listed. `empty` tells whether the
// listing held no entry at all.
bool collect_children(const fs::path& root, const fs::path& folder, std::vector<WorkspaceTreeNode>& out, bool& empty) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  if (ec) return false;
  empty = true;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return false;
    empty = false;
    const fs::path child = it->path();
    if (is_hidden_name(child)) continue;
    WorkspaceTreeNode node;
    if (!fill_node(root, child, false, node)) continue;
    if (node.is_directory) {
      bool child_empty = false;
      if (!collect_children(root, child, node.children, child_empty)) continue;
      if (node.children.empty() && !child_empty) continue;
    } else if (!is_media_file_name(child)) {
      continue;
    }
    out.push_back(std::move(node));
  }
  std::stable_sort(out.begin(), out.end(), tree_order_less);
  return true;
}

}  // namespace

base::Result<std::optional<WorkspaceTreeNode>> watched_tree_node(const fs::path& root, const fs::path& path) {
  std::error_code ec;
  const fs::path canonical = fs::canonical(path, ec);
  if (ec) return base::fail(fmt::format("Failed to resolve workspace entry {}: {}", path.string(), ec.message()));
  if (!lies_under(canonical, root)) {
    return base::fail(fmt::format("Workspace path escapes the workspace root: {}", canonical.string()));
  }
  if (canonical == root || is_hidden_name(canonical)) return std::optional<WorkspaceTreeNode>();
  WorkspaceTreeNode node;
  if (!fill_node(root, canonical, true, node)) {
    return base::fail(fmt::format("Failed to read metadata for workspace entry {}: {}", canonical.string(),
                                  base::errno_text(errno)));
  }
  if (node.is_directory) {
    bool empty = false;
    if (!collect_children(root, canonical, node.children, empty)) return std::optional<WorkspaceTreeNode>();
    if (node.children.empty() && !empty) return std::optional<WorkspaceTreeNode>();
  } else if (!is_media_file_name(canonical)) {
    return std::optional<WorkspaceTreeNode>();
  }
  return std::optional<WorkspaceTreeNode>(std::move(node));
}

}  // namespace veltra::core
