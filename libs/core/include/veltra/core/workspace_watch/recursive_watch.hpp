// A recursive inotify watch of one folder: every folder below it is watched, folders that appear
// later (created or moved in) are added as they appear, and the kernel's events are turned into
// notifications of the kinds the directory watcher builds its tree changes from.
//
// Invariants:
//   - One notification thread per watch; the handler runs on it, one notification at a time, in the
//     order the kernel reported the changes. `stop` (and the destructor) wakes the thread and joins
//     it; no handler call runs after `stop` returns. The handler must not call `stop` itself.
//   - A move within the watched tree whose two halves arrive together is one `rename_both`
//     notification (old path, new path); a half whose partner does not follow within a few
//     milliseconds is `rename_from` (moved out) or `rename_to` (moved in).
//   - Consecutive changes of the same kind to the same path within one read are coalesced into one
//     notification (a copy in progress writes thousands of times a second).
//   - Folders whose name is one of `skipped_top_level` directly under the root are never watched
//     (the workspace's own hidden data, version control); their own creation is still reported.
//   - When the kernel's queue overflows (events were lost), the whole tree is scanned again: watches
//     are added for folders that lack one and the difference to the entries known before is
//     reported as create, remove and modify notifications, so no change goes unreported.
//   - A folder that cannot be watched (the inotify watch limit, a folder gone meanwhile) is reported
//     to the handler as an error and skipped; the rest of the tree stays watched.
// Workload: workspaces of up to some ten thousand entries; bursts of thousands of events a second
// during copies. The watch keeps a map of every entry below the root (path, size, time) for the
// rescan.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// What happened to the paths of one notification.
enum class WatchChangeKind {
  create,       // paths: the new entries
  modify,       // paths: the changed entries (content or attributes)
  rename_both,  // paths: old path, new path
  rename_from,  // paths: the entry that was moved away (out of the tree or to an unknown place)
  rename_to,    // paths: the entry that was moved in
  remove,       // paths: the removed entries
};

// One notification: absolute paths below (or equal to) the watched root.
struct WatchNotification {
  WatchChangeKind kind = WatchChangeKind::create;
  std::vector<std::filesystem::path> paths;
  bool operator==(const WatchNotification&) const = default;
};

// Called on the watch's thread for every notification, or with the error text of a failure inside
// the watch (a folder that could not be watched, a failed read). Must not throw.
using WatchHandler = std::function<void(const base::Result<WatchNotification>& notification)>;

struct RecursiveWatchOptions {
  std::vector<std::string> skipped_top_level = {".git", ".veltra", ".miravo"};
};

class RecursiveWatch {
 public:
  // Opens the inotify instance and its wake-up descriptor. Error: the system's text ("Too many open
  // files" when the per-user instance limit is reached).
  static base::Result<std::unique_ptr<RecursiveWatch>> create(WatchHandler handler,
                                                             RecursiveWatchOptions options = {});
  ~RecursiveWatch();
  RecursiveWatch(const RecursiveWatch&) = delete;
  RecursiveWatch& operator=(const RecursiveWatch&) = delete;

  // Watches `root` (an existing folder, canonical) and every folder below it, then starts the
  // notification thread. Error: the system's text when the root itself cannot be watched; folders
  // below that cannot be watched are reported to the handler instead. Called once.
  base::Result<void> watch(const std::filesystem::path& root);

  // Stops the notification thread and closes the watch. Idempotent.
  void stop();

  // Test seam: at its next wake-up the thread drops the events the kernel still holds and handles the
  // loss exactly as a kernel queue overflow (a rescan).
  void simulate_overflow();

  const std::filesystem::path& root() const;

  struct State;  // the thread's state (defined in the implementation)

 private:
  explicit RecursiveWatch(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace veltra::core
