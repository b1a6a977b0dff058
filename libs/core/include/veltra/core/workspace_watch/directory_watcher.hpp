// The directory watchers of the workspaces: each follows the changes that anyone makes inside one
// workspace folder, turns them into `workspace-tree-changed` changes for the front end's file tree,
// and schedules the automatic lightweight indexing of the video files that come into the workspace.
//
// Invariants:
//   - At most one watcher per workspace id. Starting again with the same (canonical) folder keeps the
//     running watcher; another folder replaces it. `stop_workspace_watch` ends a workspace's watcher
//     (an archived workspace is no longer followed).
//   - Each watcher delivers its notifications on a thread of its own; the watchers map, the pending
//     automatic indexes and the suppressions each have their own lock, and no lock is held while
//     another is taken or while a change is emitted or a task submitted.
//   - Automatic indexing of a file is submitted once, `automatic_index_delay` (one second) after the
//     last change that scheduled it: each scheduling takes a new generation, and only the delayed
//     run that still finds its own generation submits. Folders and files without a video extension
//     are never scheduled; a change other than a creation or a rename schedules only a file that is
//     already pending.
//   - A path that the application itself is writing can be suppressed: for `suppression_window`
//     (ten seconds) it is not scheduled, and an index already pending for it is dropped.
//   - Paths whose first component below the root is ".git", ".veltra" or ".miravo", and files named
//     ".DS_Store", give no change.
// Workload: a handful of workspaces; bursts of thousands of notifications during copies, a few
// automatic indexes a minute. The delayed runs share one timer thread.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <atomic>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/core/indexing/automatic_index_queue.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"
#include "veltra/core/workspace_watch/recursive_watch.hpp"

namespace veltra::core {

inline constexpr std::string_view kWorkspaceTreeChangedEvent = "workspace-tree-changed";

// One change of a workspace's file tree, the payload of `workspace-tree-changed`.
struct WorkspaceTreeChange {
  std::int32_t workspace_id = 0;
  std::string change_type;                // "upsert" or "remove"
  std::string relative_path;              // "/" separators
  std::optional<WorkspaceTreeNode> node;  // the entry for "upsert", with its subtree; null for "remove"
  double generated_at = 0.0;              // milliseconds since the Unix epoch when the change was built
  bool operator==(const WorkspaceTreeChange&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceTreeChange>) {
  using namespace veltra::base;
  using R = WorkspaceTreeChange;
  return record<R>("WorkspaceTreeChange")
      .fields(required_field("workspaceId", &R::workspace_id),
              required_field("changeType", &R::change_type),
              required_field("relativePath", &R::relative_path),
              optional_field("node", &R::node),
              required_field("generatedAt", &R::generated_at));
}

// Sends one change to the front end; an error is logged and the next change is sent.
using TreeChangeEmitter = std::function<base::Result<void>(const WorkspaceTreeChange& change)>;

// The node of a changed path below the canonical root, nothing when the tree does not show it.
using TreeNodeBuilder = std::function<base::Result<std::optional<WorkspaceTreeNode>>(
    const std::filesystem::path& root, const std::filesystem::path& path)>;

struct DirectoryWatcherOptions {
  TreeChangeEmitter emit;        // empty: changes are built (and indexing scheduled) but not sent
  TreeNodeBuilder node_for_path;  // empty: `watched_tree_node`
  std::shared_ptr<AutomaticIndexQueue> index_queue;  // null: `UnavailableAutomaticIndexQueue`
  const base::Clock* clock = nullptr;                // null: the process clock
  std::chrono::milliseconds automatic_index_delay{1000};
  std::chrono::milliseconds suppression_window{10000};
  // False: nothing runs the delayed automatic indexes but `run_due_automatic_indexes` (tests that
  // move a test clock by hand).
  bool run_timer_thread = true;
};

class DirectoryWatcherState {
 public:
  explicit DirectoryWatcherState(DirectoryWatcherOptions options = {});
  // Stops every watcher and the timer thread; automatic indexes still waiting are dropped.
  ~DirectoryWatcherState();
  DirectoryWatcherState(const DirectoryWatcherState&) = delete;
  DirectoryWatcherState& operator=(const DirectoryWatcherState&) = delete;

  // Watches the workspace folder `root` recursively for workspace `workspace_id`. Errors: "Failed to
  // resolve workspace directory <root> for watcher: <reason>", "Failed to create directory watcher
  // for <canonical root>: <reason>", "Failed to start directory watcher for <canonical root>: <reason>".
  base::Result<void> start_directory_watcher(std::int32_t workspace_id, std::string_view root);

  // `start_directory_watcher` for callers whose own work must not fail with it (listing the tree):
  // a watcher that cannot start is logged at warning level and false returned.
  bool try_start_directory_watcher(std::int32_t workspace_id, std::string_view root);

  // Stops and removes the watcher of the workspace (an archived or deleted workspace); its pending
  // automatic indexes still run. Returns false when none was running.
  bool stop_workspace_watch(std::int32_t workspace_id);

  // Whether a watcher runs for the workspace.
  bool is_watching(std::int32_t workspace_id) const;

  // Excludes the path (exactly as given, "/" separators) from automatic indexing for the suppression
  // window from now, and drops an automatic index pending for it.
  void suppress_watcher_path(std::int32_t workspace_id, std::string_view relative_path);

  // True while a suppression of the path has not expired; expired suppressions are removed first.
  bool is_watcher_path_suppressed(std::int32_t workspace_id, std::string_view relative_path);

  // Handles one notification of a workspace's watcher: builds its changes, schedules automatic
  // indexing for them and emits them in order. Errors are logged. Runs on the watcher's thread.
  void emit_workspace_tree_change(std::int32_t workspace_id, const std::filesystem::path& root,
                                  const base::Result<WatchNotification>& notification);

  // Runs the delayed automatic indexes whose time has come on the clock; returns how many submitted.
  std::size_t run_due_automatic_indexes();

  // The number of files whose automatic index is scheduled and not yet submitted.
  std::size_t pending_automatic_index_count() const;

  // Installs the queue that automatic indexes go to (the task queue, once it is open).
  void set_index_queue(std::shared_ptr<AutomaticIndexQueue> queue);

  // Test seam: the workspace's watcher handles its next wake-up as a kernel queue overflow.
  void simulate_overflow(std::int32_t workspace_id);

 private:
  using Key = std::pair<std::int32_t, std::string>;
  struct Watcher {
    std::filesystem::path root;
    std::unique_ptr<RecursiveWatch> watch;
  };
  struct DelayedIndex {
    Key key;
    std::uint64_t generation = 0;
  };

  const base::Clock& clock() const;
  std::uint64_t next_generation();
  void schedule_automatic_index(std::int32_t workspace_id, const WorkspaceTreeNode& node, bool created_or_renamed);
  void run_timer();

  DirectoryWatcherOptions options_;

  mutable std::mutex watchers_mutex_;
  std::map<std::int32_t, Watcher> watchers_;

  mutable std::mutex pending_mutex_;
  std::map<Key, std::uint64_t> pending_;

  std::mutex suppressions_mutex_;
  std::map<Key, std::chrono::steady_clock::time_point> suppressions_;

  std::atomic<std::uint64_t> generation_counter_{0};

  std::mutex queue_mutex_;
  std::shared_ptr<AutomaticIndexQueue> index_queue_;

  std::mutex timer_mutex_;
  std::condition_variable timer_wake_;
  std::multimap<std::chrono::steady_clock::time_point, DelayedIndex> timer_;
  bool timer_stopping_ = false;
  std::thread timer_thread_;
};

}  // namespace veltra::core

// Built once, in src/workspace_watch/directory_watcher.cpp.
VELTRA_EXTERN_RECORD(veltra::core::WorkspaceTreeChange)
