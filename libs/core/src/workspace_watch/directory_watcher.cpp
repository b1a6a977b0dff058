// The workspaces' directory watchers, their tree changes and the automatic indexing they schedule.
#include "veltra/core/workspace_watch/directory_watcher.hpp"

#include <algorithm>
#include <array>
#include <vector>

#include <fmt/format.h>

#include "veltra/base/logging/log.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/core/indexing/media_types.hpp"
#include "veltra/core/workspace_watch/watched_tree_node.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::WorkspaceTreeChange)

namespace veltra::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "veltra::core::directory_watcher";
constexpr std::array<std::string_view, 3> kIgnoredTopLevel = {".git", ".veltra", ".miravo"};
constexpr std::string_view kIgnoredFileName = ".DS_Store";

// The path below `root` as "/"-separated text; nothing when it does not lie below the root.
std::optional<std::string> relative_below(const fs::path& root, const fs::path& path) {
  auto p = path.begin();
  for (auto r = root.begin(); r != root.end(); ++r, ++p) {
    if (p == path.end() || *p != *r) return std::nullopt;
  }
  std::string relative;
  for (; p != path.end(); ++p) {
    if (p->empty()) continue;
    if (!relative.empty()) relative += '/';
    relative += p->string();
  }
  std::replace(relative.begin(), relative.end(), '\\', '/');
  return base::to_valid_utf8(relative);
}

// Whether the watcher ignores the path: below a hidden data or version-control folder of the root,
// or a ".DS_Store" file.
bool is_ignored_path(const fs::path& root, const fs::path& path) {
  if (path.filename() == kIgnoredFileName) return true;
  const auto relative = relative_below(root, path);
  if (!relative) return false;
  const std::string_view first = std::string_view(*relative).substr(0, relative->find('/'));
  return std::find(kIgnoredTopLevel.begin(), kIgnoredTopLevel.end(), first) != kIgnoredTopLevel.end();
}

double now_millis(const base::Clock& clock) {
  const auto since = clock.wall_now().time_since_epoch();
  if (since.count() < 0) return 0.0;
  return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
}

// Every node of the subtree, a node before its children.
void collect_nodes(const WorkspaceTreeNode& node, std::vector<const WorkspaceTreeNode*>& out) {
  out.push_back(&node);
  for (const WorkspaceTreeNode& child : node.children) collect_nodes(child, out);
}

}  // namespace

DirectoryWatcherState::DirectoryWatcherState(DirectoryWatcherOptions options) : options_(std::move(options)) {
  if (!options_.node_for_path) options_.node_for_path = watched_tree_node;
  index_queue_ = options_.index_queue ? options_.index_queue : std::make_shared<UnavailableAutomaticIndexQueue>();
  if (options_.run_timer_thread) timer_thread_ = std::thread([this] { run_timer(); });
}

DirectoryWatcherState::~DirectoryWatcherState() {
  std::map<std::int32_t, Watcher> watchers;
  {
    std::lock_guard lock(watchers_mutex_);
    watchers.swap(watchers_);
  }
  watchers.clear();  // joins each watcher's thread
  {
    std::lock_guard lock(timer_mutex_);
    timer_stopping_ = true;
  }
  timer_wake_.notify_all();
  if (timer_thread_.joinable()) timer_thread_.join();
}

const base::Clock& DirectoryWatcherState::clock() const {
  return options_.clock != nullptr ? *options_.clock : base::process_clock();
}

base::Result<void> DirectoryWatcherState::start_directory_watcher(std::int32_t workspace_id, std::string_view root) {
  auto canonical = models::resolve_workspace_directory(root, models::workspace_path_label);
  if (!canonical) {
    return base::fail(fmt::format("Failed to resolve workspace directory {} for watcher: {}", root,
                                  canonical.error().message));
  }
  std::unique_ptr<RecursiveWatch> replaced;
  std::lock_guard lock(watchers_mutex_);
  if (const auto running = watchers_.find(workspace_id); running != watchers_.end() && running->second.root == *canonical) {
    return {};
  }
  const fs::path watched_root = *canonical;
  auto watch = RecursiveWatch::create([this, workspace_id, watched_root](const base::Result<WatchNotification>& notification) {
    emit_workspace_tree_change(workspace_id, watched_root, notification);
  });
  if (!watch) {
    return base::fail(fmt::format("Failed to create directory watcher for {}: {}", watched_root.string(),
                                  watch.error().message));
  }
  if (auto started = (*watch)->watch(watched_root); !started) {
    return base::fail(fmt::format("Failed to start directory watcher for {}: {}", watched_root.string(),
                                  started.error().message));
  }
  Watcher& slot = watchers_[workspace_id];
  replaced = std::move(slot.watch);  // stopped when this function returns
  slot.root = watched_root;
  slot.watch = std::move(*watch);
  return {};
}

bool DirectoryWatcherState::try_start_directory_watcher(std::int32_t workspace_id, std::string_view root) {
  auto started = start_directory_watcher(workspace_id, root);
  if (started) return true;
  VELTRA_LOG_WARN(kTarget, fmt::format("Directory watcher for workspace {} is not running: {}; changes made outside "
                                       "the application appear after the tree is reloaded",
                                       workspace_id, started.error().message));
  return false;
}

bool DirectoryWatcherState::stop_workspace_watch(std::int32_t workspace_id) {
  std::unique_ptr<RecursiveWatch> stopped;
  {
    std::lock_guard lock(watchers_mutex_);
    const auto running = watchers_.find(workspace_id);
    if (running == watchers_.end()) return false;
    stopped = std::move(running->second.watch);
    watchers_.erase(running);
  }
  stopped.reset();  // joins the watcher's thread outside the lock
  return true;
}

bool DirectoryWatcherState::is_watching(std::int32_t workspace_id) const {
  std::lock_guard lock(watchers_mutex_);
  return watchers_.contains(workspace_id);
}

void DirectoryWatcherState::suppress_watcher_path(std::int32_t workspace_id, std::string_view relative_path) {
  Key key{workspace_id, std::string(relative_path)};
  {
    std::lock_guard lock(pending_mutex_);
    pending_.erase(key);
  }
  std::lock_guard lock(suppressions_mutex_);
  suppressions_[std::move(key)] = clock().monotonic_now() + options_.suppression_window;
}

bool DirectoryWatcherState::is_watcher_path_suppressed(std::int32_t workspace_id, std::string_view relative_path) {
  const auto now = clock().monotonic_now();
  std::lock_guard lock(suppressions_mutex_);
  std::erase_if(suppressions_, [now](const auto& entry) { return entry.second <= now; });
  return suppressions_.contains(Key{workspace_id, std::string(relative_path)});
}

std::uint64_t DirectoryWatcherState::next_generation() {
  std::uint64_t current = generation_counter_.load();
  std::uint64_t next = 0;
  do {
    next = current == UINT64_MAX ? current : current + 1;
  } while (!generation_counter_.compare_exchange_weak(current, next));
  return next;
}

void DirectoryWatcherState::schedule_automatic_index(std::int32_t workspace_id, const WorkspaceTreeNode& node,
                                                     bool created_or_renamed) {
  if (node.is_directory || !is_video_path(fs::path(node.relative_path))) return;
  if (is_watcher_path_suppressed(workspace_id, node.relative_path)) return;
  Key key{workspace_id, node.relative_path};
  std::uint64_t generation = 0;
  {
    std::lock_guard lock(pending_mutex_);
    if (!created_or_renamed && !pending_.contains(key)) return;
    generation = next_generation();
    pending_[key] = generation;
  }
  {
    std::lock_guard lock(timer_mutex_);
    timer_.emplace(clock().monotonic_now() + options_.automatic_index_delay, DelayedIndex{std::move(key), generation});
  }
  timer_wake_.notify_all();
}

std::size_t DirectoryWatcherState::run_due_automatic_indexes() {
  std::vector<DelayedIndex> due;
  {
    const auto now = clock().monotonic_now();
    std::lock_guard lock(timer_mutex_);
    while (!timer_.empty() && timer_.begin()->first <= now) {
      due.push_back(std::move(timer_.begin()->second));
      timer_.erase(timer_.begin());
    }
  }
  std::size_t submitted = 0;
  for (const DelayedIndex& run : due) {
    {
      std::lock_guard lock(pending_mutex_);
      const auto entry = pending_.find(run.key);
      if (entry == pending_.end() || entry->second != run.generation) continue;  // a newer change will submit
      pending_.erase(entry);
    }
    const auto& [workspace_id, relative_path] = run.key;
    if (is_watcher_path_suppressed(workspace_id, relative_path)) continue;
    std::shared_ptr<AutomaticIndexQueue> queue;
    {
      std::lock_guard lock(queue_mutex_);
      queue = index_queue_;
    }
    auto task = queue->submit(automatic_index_submission(workspace_id, relative_path));
    if (!task) {
      VELTRA_LOG_WARN(kTarget, fmt::format("Failed to enqueue automatic index for workspace {} path {}: {}", workspace_id,
                                           relative_path, task.error().message));
      continue;
    }
    ++submitted;
  }
  return submitted;
}

std::size_t DirectoryWatcherState::pending_automatic_index_count() const {
  std::lock_guard lock(pending_mutex_);
  return pending_.size();
}

void DirectoryWatcherState::set_index_queue(std::shared_ptr<AutomaticIndexQueue> queue) {
  if (!queue) queue = std::make_shared<UnavailableAutomaticIndexQueue>();
  std::lock_guard lock(queue_mutex_);
  index_queue_ = std::move(queue);
}

void DirectoryWatcherState::simulate_overflow(std::int32_t workspace_id) {
  std::lock_guard lock(watchers_mutex_);
  if (const auto running = watchers_.find(workspace_id); running != watchers_.end()) running->second.watch->simulate_overflow();
}

void DirectoryWatcherState::run_timer() {
  std::unique_lock lock(timer_mutex_);
  while (!timer_stopping_) {
    if (timer_.empty()) {
      timer_wake_.wait(lock);
      continue;
    }
    const auto wait = timer_.begin()->first - clock().monotonic_now();
    if (wait > std::chrono::steady_clock::duration::zero()) {
      timer_wake_.wait_for(lock, wait);
      continue;
    }
    lock.unlock();
    run_due_automatic_indexes();
    lock.lock();
  }
}

void DirectoryWatcherState::emit_workspace_tree_change(std::int32_t workspace_id, const fs::path& root,
                                                       const base::Result<WatchNotification>& notification) {
  if (!notification) {
    VELTRA_LOG_WARN(kTarget, fmt::format("Directory watcher error for workspace {} ({}): {}", workspace_id, root.string(),
                                         notification.error().message));
    return;
  }
  const std::vector<fs::path>& paths = notification->paths;
  std::vector<WorkspaceTreeChange> changes;
  const auto upsert = [&](const fs::path& path) {
    if (is_ignored_path(root, path)) return;
    auto node = options_.node_for_path(root, path);
    if (!node || !node->has_value()) return;
    WorkspaceTreeChange change;
    change.workspace_id = workspace_id;
    change.change_type = "upsert";
    change.relative_path = (*node)->relative_path;
    change.node = std::move(**node);
    change.generated_at = now_millis(clock());
    changes.push_back(std::move(change));
  };
  const auto remove = [&](const fs::path& path) {
    if (is_ignored_path(root, path)) return;
    const auto relative = relative_below(root, path);
    if (!relative || relative->empty()) return;
    WorkspaceTreeChange change;
    change.workspace_id = workspace_id;
    change.change_type = "remove";
    change.relative_path = *relative;
    change.generated_at = now_millis(clock());
    changes.push_back(std::move(change));
  };
  bool created_or_renamed = false;
  switch (notification->kind) {
    case WatchChangeKind::create:
      created_or_renamed = true;
      for (const fs::path& path : paths) upsert(path);
      break;
    case WatchChangeKind::modify:
      for (const fs::path& path : paths) upsert(path);
      break;
    case WatchChangeKind::rename_to:
      created_or_renamed = true;
      if (!paths.empty()) upsert(paths.front());
      break;
    case WatchChangeKind::rename_from:
      if (!paths.empty()) remove(paths.front());
      break;
    case WatchChangeKind::rename_both:
      created_or_renamed = true;
      if (paths.size() >= 2) {
        remove(paths[0]);
        upsert(paths[1]);
      } else {
        for (const fs::path& path : paths) upsert(path);
      }
      break;
    case WatchChangeKind::remove:
      for (const fs::path& path : paths) remove(path);
      break;
  }

  for (const WorkspaceTreeChange& change : changes) {
    if (!change.node) continue;
    std::vector<const WorkspaceTreeNode*> nodes;
    collect_nodes(*change.node, nodes);
    for (const WorkspaceTreeNode* node : nodes) schedule_automatic_index(workspace_id, *node, created_or_renamed);
  }

  if (!options_.emit) return;
  for (const WorkspaceTreeChange& change : changes) {
    if (auto sent = options_.emit(change); !sent) {
      VELTRA_LOG_WARN(kTarget, fmt::format("Failed to emit workspace tree change event for workspace {}: {}", workspace_id,
                                           sent.error().message));
    }
  }
}

}  // namespace veltra::core
