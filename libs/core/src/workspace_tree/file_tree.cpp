// The workspace file tree: listing, search and the file-system side of the entry operations (see the
// header for the invariants). Listing reads each folder once with readdir and one `statx` per entry
// relative to the open folder, so no path is resolved twice.
#include "veltra/core/workspace_tree/file_tree.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <memory>
#include <system_error>
#include <utility>

#include <fmt/format.h>

#include "veltra/base/files/path_containment.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/core/indexing/media_types.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

namespace {

constexpr std::array<std::string_view, 4> kHiddenNames = {".git", ".veltra", ".miravo", ".DS_Store"};

std::string lossy(const fs::path& path) { return base::to_valid_utf8(path.native()); }

std::string errno_text(int error) { return std::generic_category().message(error); }

struct DirCloser {
  void operator()(DIR* dir) const { ::closedir(dir); }
};
using DirHandle = std::unique_ptr<DIR, DirCloser>;

// Milliseconds since the Unix epoch of a file time; none before 1970.
std::optional<double> time_ms(const struct statx_timestamp& stamp) {
  // Past this second the milliseconds no longer fit in 64 bits.
  if (stamp.tv_sec < 0 || stamp.tv_sec > (INT64_MAX - 999) / 1000) return std::nullopt;
  return static_cast<double>(stamp.tv_sec * 1000 + static_cast<std::int64_t>(stamp.tv_nsec / 1000000));
}

constexpr unsigned kStatxMask = STATX_TYPE | STATX_SIZE | STATX_MTIME | STATX_BTIME;

// The relative path of `path` below `root` with "/" separators (lossy).
std::string relative_text(const fs::path& root, const fs::path& path) {
  std::string text = lossy(path.lexically_relative(root));
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

// The node of one entry from its attributes; a folder comes with its visible children.
base::Result<WorkspaceTreeNode> build_node(const fs::path& root, const fs::path& path, std::string relative,
                                           const struct statx& info);

// True when listing `directory` succeeds and yields no entry at all.
bool is_completely_empty(const fs::path& directory) {
  DirHandle dir(::opendir(directory.c_str()));
  if (!dir) return false;
  while (const dirent* entry = ::readdir(dir.get())) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") return false;
  }
  return true;
}

bool is_visible_node(const WorkspaceTreeNode& node, const fs::path& path) {
  if (!node.is_directory) return is_supported_media_path(path);
  return !node.children.empty() || is_completely_empty(path);
}

// Sorts siblings in tree order, lower-casing each name once.
void sort_tree_nodes(std::vector<WorkspaceTreeNode>& nodes) {
  struct Keyed {
    std::string lower;
    WorkspaceTreeNode node;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(nodes.size());
  for (WorkspaceTreeNode& node : nodes) {
    std::string lower = base::to_lower_full(node.name);
    keyed.push_back({std::move(lower), std::move(node)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (a.node.is_directory != b.node.is_directory) return a.node.is_directory;
    if (!a.node.is_directory) {
      if (a.node.created_at.has_value() != b.node.created_at.has_value()) return a.node.created_at.has_value();
      if (a.node.created_at && *a.node.created_at != *b.node.created_at) return *a.node.created_at > *b.node.created_at;
    }
    if (a.lower != b.lower) return a.lower < b.lower;
    if (a.node.name != b.node.name) return a.node.name < b.node.name;
    return a.node.relative_path < b.node.relative_path;
  });
  for (std::size_t i = 0; i < nodes.size(); ++i) nodes[i] = std::move(keyed[i].node);
}

// The visible entries of one folder in tree order.
base::Result<std::vector<WorkspaceTreeNode>> collect_workspace_entries(const fs::path& root, const fs::path& directory,
                                                                       std::string_view directory_relative) {
  DirHandle dir(::opendir(directory.c_str()));
  if (!dir) {
    return base::fail(fmt::format("Failed to read workspace directory {}: {}", lossy(directory), errno_text(errno)));
  }
  const int fd = ::dirfd(dir.get());
  std::vector<WorkspaceTreeNode> nodes;
  for (;;) {
    errno = 0;
    const dirent* entry = ::readdir(dir.get());
    if (entry == nullptr) {
      if (errno != 0) {
        return base::fail(
            fmt::format("Failed to inspect an entry under {}: {}", lossy(directory), errno_text(errno)));
      }
      break;
    }
    const std::string_view name = entry->d_name;
    if (name == "." || name == ".." || is_hidden_tree_entry_name(name)) continue;
    struct statx info {};
    if (::statx(fd, entry->d_name, AT_SYMLINK_NOFOLLOW | AT_NO_AUTOMOUNT, kStatxMask, &info) != 0) {
      return base::fail(fmt::format("Failed to inspect an entry under {}: {}", lossy(directory), errno_text(errno)));
    }
    fs::path path = directory / fs::path(std::string(name));
    std::string relative = directory_relative.empty()
                               ? base::to_valid_utf8(name)
                               : fmt::format("{}/{}", directory_relative, base::to_valid_utf8(name));
    auto node = build_node(root, path, std::move(relative), info);
    if (!node) return std::unexpected(node.error());
    if (is_visible_node(*node, path)) nodes.push_back(std::move(*node));
  }
  sort_tree_nodes(nodes);
  return nodes;
}

base::Result<WorkspaceTreeNode> build_node(const fs::path& root, const fs::path& path, std::string relative,
                                           const struct statx& info) {
  WorkspaceTreeNode node;
  if (!path.has_filename()) return base::fail(fmt::format("Workspace entry is missing a file name: {}", lossy(path)));
  std::replace(relative.begin(), relative.end(), '\\', '/');
  node.id = relative;
  node.relative_path = std::move(relative);
  node.name = lossy(path.filename());
  node.absolute_path = lossy(path);
  node.is_directory = S_ISDIR(info.stx_mode);
  if (node.is_directory) {
    auto children = collect_workspace_entries(root, path, node.relative_path);
    if (!children) return std::unexpected(children.error());
    node.children = std::move(*children);
  } else {
    node.size = static_cast<double>(info.stx_size);
  }
  if (info.stx_mask & STATX_BTIME) node.created_at = time_ms(info.stx_btime);
  if (info.stx_mask & STATX_MTIME) node.modified_at = time_ms(info.stx_mtime);
  return node;
}

// The root's attributes, following links.
base::Result<struct statx> stat_root(const fs::path& root) {
  struct statx info {};
  if (::statx(AT_FDCWD, root.c_str(), 0, kStatxMask, &info) != 0) {
    return base::fail(fmt::format("Failed to stat workspace directory {}: {}", lossy(root), errno_text(errno)));
  }
  return info;
}

// Keeps the nodes that match `lower_query` or have matching descendants, post-order ids.
std::vector<WorkspaceTreeNode> filter_nodes(const std::vector<WorkspaceTreeNode>& nodes, std::string_view lower_query,
                                            WorkspaceTreeSearchResult& result) {
  std::vector<WorkspaceTreeNode> kept;
  for (const WorkspaceTreeNode& node : nodes) {
    std::vector<WorkspaceTreeNode> children = filter_nodes(node.children, lower_query, result);
    const bool matches = base::to_lower_full(node.name).find(lower_query) != std::string::npos ||
                         base::to_lower_full(node.relative_path).find(lower_query) != std::string::npos;
    if (!matches && children.empty()) continue;
    if (matches) result.matched_ids.push_back(node.id);
    if (node.is_directory && !children.empty()) result.expanded_ids.push_back(node.id);
    WorkspaceTreeNode copy;
    copy.id = node.id;
    copy.name = node.name;
    copy.relative_path = node.relative_path;
    copy.absolute_path = node.absolute_path;
    copy.is_directory = node.is_directory;
    copy.size = node.size;
    copy.created_at = node.created_at;
    copy.modified_at = node.modified_at;
    copy.children = std::move(children);
    kept.push_back(std::move(copy));
  }
  return kept;
}

// True when some scalar of `name` is a control character or one of the folder-name blacklist.
bool has_forbidden_folder_character(std::string_view name) {
  for (char32_t c : base::decode_utf8(name)) {
    if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return true;
    if (c == U':' || c == U'<' || c == U'>' || c == U'"' || c == U'|' || c == U'?' || c == U'*') return true;
  }
  return false;
}

// Refuses a relative path that names a hidden data folder or leaves the workspace through a link.
base::Result<void> check_workspace_relative_path(const fs::path& root, std::string_view relative) {
  auto checked = models::resolve_workspace_relative_path(root, relative);
  if (!checked) return std::unexpected(checked.error());
  return {};
}

}  // namespace

bool is_hidden_tree_entry_name(std::string_view name) {
  return std::find(kHiddenNames.begin(), kHiddenNames.end(), name) != kHiddenNames.end();
}

bool is_supported_media_path(const fs::path& path) {
  const std::optional<std::string> extension = lowercase_extension(path);
  return media_type_for_extension(extension ? std::optional<std::string_view>(*extension) : std::nullopt).has_value();
}

base::Result<std::string> validate_entry_name(std::string_view name) {
  const std::string_view trimmed = base::trim_white_space(name);
  if (trimmed.empty()) return base::fail("Workspace entry name cannot be empty");
  if (trimmed == "." || trimmed == ".." || trimmed.find('\0') != std::string_view::npos) {
    return base::fail("Workspace entry name is invalid");
  }
  if (trimmed.find_first_of("/\\") != std::string_view::npos) {
    return base::fail("Workspace entry name cannot contain path separators");
  }
  return std::string(trimmed);
}

base::Result<std::string> validate_workspace_relative_path(std::string_view relative_path) {
  return models::normalize_workspace_relative_path(relative_path);
}

base::Result<fs::path> resolve_tree_root(const fs::path& workspace) {
  std::error_code ec;
  fs::path root = fs::canonical(workspace, ec);
  if (ec) {
    return base::fail(fmt::format("Failed to resolve workspace directory {}: {}", lossy(workspace), ec.message()));
  }
  auto info = stat_root(root);
  if (!info) return std::unexpected(info.error());
  if (!S_ISDIR(info->stx_mode)) return base::fail(fmt::format("Workspace path must point to a directory: {}", lossy(root)));
  return root;
}

base::Result<void> ensure_inside_workspace(const fs::path& root, const fs::path& path) {
  if (!base::path_lies_within(root, path)) return base::fail(fmt::format("Workspace path escapes the workspace root: {}", lossy(path)));
  return {};
}

base::Result<fs::path> resolve_existing_entry(const fs::path& root, std::string_view relative_path) {
  auto relative = validate_workspace_relative_path(relative_path);
  if (!relative) return std::unexpected(relative.error());
  // The entry itself is not followed (a link is moved or renamed as the link), its folder is: the
  // folder must lie inside the workspace, whatever links lead there.
  fs::path joined = (root / fs::path(*relative)).lexically_normal();
  if (!joined.has_filename()) joined = joined.parent_path();
  std::error_code ec;
  const fs::path folder = fs::canonical(joined.parent_path(), ec);
  if (ec) return base::fail(fmt::format("Failed to resolve workspace entry {}: {}", lossy(joined), ec.message()));
  const fs::path entry = folder / joined.filename();
  if (auto inside = ensure_inside_workspace(root, folder); !inside) return std::unexpected(inside.error());
  if (entry == root) return base::fail("Cannot operate on the workspace root");
  const fs::file_status status = fs::symlink_status(entry, ec);
  if (!fs::exists(status)) {
    const std::string reason = ec ? ec.message() : std::make_error_code(std::errc::no_such_file_or_directory).message();
    return base::fail(fmt::format("Failed to resolve workspace entry {}: {}", lossy(joined), reason));
  }
  return entry;
}

namespace {

// The canonical path of an existing folder inside the workspace; links to folders are followed.
base::Result<fs::path> resolve_existing_directory(const fs::path& root, std::string_view relative_path) {
  auto relative = validate_workspace_relative_path(relative_path);
  if (!relative) return std::unexpected(relative.error());
  const fs::path joined = root / fs::path(*relative);
  std::error_code ec;
  fs::path entry = fs::canonical(joined, ec);
  if (ec) return base::fail(fmt::format("Failed to resolve workspace entry {}: {}", lossy(joined), ec.message()));
  if (auto inside = ensure_inside_workspace(root, entry); !inside) return std::unexpected(inside.error());
  if (entry == root) return base::fail("Cannot operate on the workspace root");
  return entry;
}

}  // namespace

base::Result<fs::path> resolve_target_directory(const fs::path& root, std::string_view relative_path) {
  if (base::trim_white_space(relative_path).empty()) return root;
  auto entry = resolve_existing_directory(root, relative_path);
  if (!entry) return std::unexpected(entry.error());
  std::error_code ec;
  const fs::file_status status = fs::status(*entry, ec);
  if (ec) return base::fail(fmt::format("Failed to inspect workspace directory {}: {}", lossy(*entry), ec.message()));
  if (!fs::is_directory(status)) {
    return base::fail(fmt::format("Target workspace path must point to a directory: {}", lossy(*entry)));
  }
  return entry;
}

base::Result<void> check_move_target(const fs::path& root, std::string_view relative_path, const fs::path& source,
                                     const fs::path& destination) {
  if (auto inside = ensure_inside_workspace(root, destination); !inside) return inside;
  if (destination == root) return base::fail("Cannot target the workspace root");
  if (destination == source) return {};
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(destination, ec))) return {};
  const fs::path canonical = fs::canonical(destination, ec);
  if (ec || canonical != source) {
    return base::fail(fmt::format("Target path already exists for workspace entry {}", relative_path));
  }
  return {};
}

bool tree_node_less(const WorkspaceTreeNode& a, const WorkspaceTreeNode& b) {
  if (a.is_directory != b.is_directory) return a.is_directory;
  if (!a.is_directory) {
    if (a.created_at.has_value() != b.created_at.has_value()) return a.created_at.has_value();
    if (a.created_at && *a.created_at != *b.created_at) return *a.created_at > *b.created_at;
  }
  const std::string lower_a = base::to_lower_full(a.name);
  const std::string lower_b = base::to_lower_full(b.name);
  if (lower_a != lower_b) return lower_a < lower_b;
  if (a.name != b.name) return a.name < b.name;
  return a.relative_path < b.relative_path;
}

base::Result<WorkspaceTreeSnapshot> workspace_tree_snapshot(const fs::path& workspace) {
  auto root = resolve_tree_root(workspace);
  if (!root) return std::unexpected(root.error());
  auto info = stat_root(*root);
  if (!info) return std::unexpected(info.error());
  WorkspaceTreeSnapshot snapshot;
  snapshot.root_name = lossy(root->filename());
  if (snapshot.root_name.empty()) snapshot.root_name = lossy(*root);
  snapshot.root_path = lossy(*root);
  snapshot.generated_at = time_ms(info->stx_mtime).value_or(0.0);
  auto nodes = collect_workspace_entries(*root, *root, "");
  if (!nodes) return std::unexpected(nodes.error());
  snapshot.nodes = std::move(*nodes);
  return snapshot;
}

base::Result<std::optional<WorkspaceTreeNode>> tree_node_for_path(const fs::path& workspace, const fs::path& changed) {
  auto root = resolve_tree_root(workspace);
  if (!root) return std::unexpected(root.error());
  std::error_code ec;
  const fs::path path = fs::canonical(changed, ec);
  if (ec) return base::fail(fmt::format("Failed to resolve workspace entry {}: {}", lossy(changed), ec.message()));
  if (auto inside = ensure_inside_workspace(*root, path); !inside) return std::unexpected(inside.error());
  if (path == *root || is_hidden_tree_entry_name(path.filename().native())) return std::optional<WorkspaceTreeNode>{};
  struct statx info {};
  if (::statx(AT_FDCWD, path.c_str(), 0, kStatxMask, &info) != 0) {
    return base::fail(
        fmt::format("Failed to read metadata for workspace entry {}: {}", lossy(path), errno_text(errno)));
  }
  auto node = build_node(*root, path, relative_text(*root, path), info);
  if (!node) return std::unexpected(node.error());
  if (!is_visible_node(*node, path)) return std::optional<WorkspaceTreeNode>{};
  return std::optional<WorkspaceTreeNode>(std::move(*node));
}

base::Result<WorkspaceTreeSearchResult> search_tree_snapshot(WorkspaceTreeSnapshot snapshot, std::string_view query) {
  WorkspaceTreeSearchResult result;
  result.query = std::string(base::trim_white_space(query));
  if (result.query.empty()) {
    result.snapshot = std::move(snapshot);
    return result;
  }
  const std::string lower_query = base::to_lower_full(result.query);
  std::vector<WorkspaceTreeNode> nodes = filter_nodes(snapshot.nodes, lower_query, result);
  if (result.matched_ids.size() > static_cast<std::size_t>(INT32_MAX)) {
    return base::fail("out of range integral type conversion attempted");
  }
  result.match_count = static_cast<std::int32_t>(result.matched_ids.size());
  snapshot.nodes = std::move(nodes);
  result.snapshot = std::move(snapshot);
  return result;
}

base::Result<TreeEntryMove> plan_tree_entry_move(const fs::path& workspace, std::string_view relative_path,
                                                 std::string_view target_directory,
                                                 std::optional<std::string_view> target_name) {
  auto root = resolve_tree_root(workspace);
  if (!root) return std::unexpected(root.error());
  auto source = resolve_existing_entry(*root, relative_path);
  if (!source) return std::unexpected(source.error());
  auto target = resolve_target_directory(*root, target_directory);
  if (!target) return std::unexpected(target.error());
  std::string name;
  if (target_name) {
    auto validated = validate_entry_name(*target_name);
    if (!validated) return std::unexpected(validated.error());
    name = std::move(*validated);
  } else {
    if (!source->has_filename()) return base::fail("Workspace entry must include a file name");
    name = source->filename().native();
  }
  if (*source == *root) return base::fail("Cannot move the workspace root");
  if (base::path_lies_within(*source, *target)) return base::fail("Cannot move a directory into itself");
  const fs::path destination = *target / fs::path(name);
  if (auto free = check_move_target(*root, relative_path, *source, destination); !free) {
    return std::unexpected(free.error());
  }
  TreeEntryMove move{*source, destination, relative_text(*root, *source), relative_text(*root, destination), false};
  for (std::string_view relative : {std::string_view(move.old_relative_path), std::string_view(move.new_relative_path)}) {
    if (auto checked = check_workspace_relative_path(*root, relative); !checked) return std::unexpected(checked.error());
  }
  return move;
}

base::Result<TreeEntryMove> plan_tree_entry_rename(const fs::path& workspace, std::string_view relative_path,
                                                   std::string_view next_name) {
  auto root = resolve_tree_root(workspace);
  if (!root) return std::unexpected(root.error());
  auto source = resolve_existing_entry(*root, relative_path);
  if (!source) return std::unexpected(source.error());
  auto name = validate_entry_name(next_name);
  if (!name) return std::unexpected(name.error());
  if (!source->has_parent_path()) return base::fail("Workspace entry must have a parent directory");
  const fs::path destination = source->parent_path() / fs::path(*name);
  if (auto free = check_move_target(*root, relative_path, *source, destination); !free) {
    return std::unexpected(free.error());
  }
  TreeEntryMove move{*source, destination, relative_text(*root, *source), relative_text(*root, destination), true};
  for (std::string_view relative : {std::string_view(move.old_relative_path), std::string_view(move.new_relative_path)}) {
    if (auto checked = check_workspace_relative_path(*root, relative); !checked) return std::unexpected(checked.error());
  }
  return move;
}

base::Result<void> carry_out_tree_entry_move(const TreeEntryMove& move) {
  std::error_code ec;
  fs::rename(move.source, move.destination, ec);
  if (ec) {
    return base::fail(fmt::format("Failed to {} workspace entry {} to {}: {}", move.is_rename ? "rename" : "move",
                                  lossy(move.source), lossy(move.destination), ec.message()));
  }
  return {};
}

base::Result<TreeEntryMove> move_tree_entry_on_disk(const fs::path& workspace, std::string_view relative_path,
                                                    std::string_view target_directory,
                                                    std::optional<std::string_view> target_name) {
  auto move = plan_tree_entry_move(workspace, relative_path, target_directory, target_name);
  if (!move) return move;
  if (auto done = carry_out_tree_entry_move(*move); !done) return std::unexpected(done.error());
  return move;
}

base::Result<TreeEntryMove> rename_tree_entry_on_disk(const fs::path& workspace, std::string_view relative_path,
                                                      std::string_view next_name) {
  auto move = plan_tree_entry_rename(workspace, relative_path, next_name);
  if (!move) return move;
  if (auto done = carry_out_tree_entry_move(*move); !done) return std::unexpected(done.error());
  return move;
}

base::Result<WorkspaceTreeSnapshot> move_tree_entry(const fs::path& workspace, std::string_view relative_path,
                                                    std::string_view target_directory,
                                                    std::optional<std::string_view> target_name) {
  auto moved = move_tree_entry_on_disk(workspace, relative_path, target_directory, target_name);
  if (!moved) return std::unexpected(moved.error());
  return workspace_tree_snapshot(workspace);
}

base::Result<WorkspaceTreeSnapshot> rename_tree_entry(const fs::path& workspace, std::string_view relative_path,
                                                      std::string_view next_name) {
  auto renamed = rename_tree_entry_on_disk(workspace, relative_path, next_name);
  if (!renamed) return std::unexpected(renamed.error());
  return workspace_tree_snapshot(workspace);
}

base::Result<void> create_tree_directory(const fs::path& workspace, std::string_view parent_relative_path,
                                         std::string_view name) {
  auto root = resolve_tree_root(workspace);
  if (!root) return std::unexpected(root.error());
  // One text for the check and the lookup: the lookup trims, so the check must see the trimmed form.
  const std::string_view parent_text = base::trim_white_space(parent_relative_path);
  if (!parent_text.empty()) {
    if (auto checked = check_workspace_relative_path(*root, parent_text); !checked) return checked;
  }
  auto parent = resolve_target_directory(*root, parent_text);
  if (!parent) return std::unexpected(parent.error());
  auto validated = validate_entry_name(name);
  if (!validated) return std::unexpected(validated.error());
  if (validated->front() == '.' || validated->back() == '.' || has_forbidden_folder_character(*validated)) {
    return base::fail(base::translate("rust.workspace.invalidFolderName"));
  }
  const fs::path folder = *parent / fs::path(*validated);
  if (::mkdir(folder.c_str(), 0777) != 0) {
    VELTRA_LOG_ERROR(file_tree_log_target, fmt::format("Create workspace folder failed: {}", errno_text(errno)));
    return base::fail(base::translate("rust.workspace.createFolderFailed"));
  }
  return {};
}

void insert_cached_entry_path(std::vector<WorkspaceTreeNode>& nodes, std::span<const std::string> components,
                              std::string_view parent_relative_path, const fs::path& root,
                              const CachedEntryTimes& times) {
  if (components.empty()) return;
  const std::string path = parent_relative_path.empty() ? components.front()
                                                        : fmt::format("{}/{}", parent_relative_path, components.front());
  const bool more = components.size() > 1;
  auto found = std::find_if(nodes.begin(), nodes.end(),
                            [&](const WorkspaceTreeNode& node) { return node.relative_path == path; });
  if (found == nodes.end()) {
    WorkspaceTreeNode node;
    node.id = path;
    node.relative_path = path;
    node.name = components.front();
    node.absolute_path = lossy(root / fs::path(path));
    node.is_directory = more;
    node.created_at = static_cast<double>(times.downloaded_at);
    if (times.opened_at) node.modified_at = static_cast<double>(*times.opened_at);
    nodes.push_back(std::move(node));
    found = std::prev(nodes.end());
  }
  if (more && found->is_directory) {
    insert_cached_entry_path(found->children, components.subspan(1), path, root, times);
  }
  std::stable_sort(nodes.begin(), nodes.end(), tree_node_less);
}

}  // namespace veltra::core
