// The recursive inotify watch: one thread per watched root, waiting on the inotify descriptor and an
// eventfd that wakes it for a stop or a simulated overflow.
#include "veltra/core/workspace_watch/recursive_watch.hpp"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

namespace veltra::core {

namespace fs = std::filesystem;

namespace {

constexpr std::uint32_t kWatchMask = IN_CREATE | IN_DELETE | IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVED_FROM |
                                     IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR | IN_DONT_FOLLOW | IN_EXCL_UNLINK;
// How long the first half of a move waits for its partner after the end of a read.
constexpr std::chrono::milliseconds kMovePairingWait{20};

// What the rescan compares: the type, size and last-write time of one entry.
struct EntryInfo {
  bool is_dir = false;
  std::int64_t size = 0;
  std::int64_t mtime_ns = 0;
  bool operator==(const EntryInfo&) const = default;
};

// One kernel event, copied out of the read buffer.
struct RawEvent {
  int wd = -1;
  std::uint32_t mask = 0;
  std::uint32_t cookie = 0;
  std::string name;
  bool consumed = false;
};

std::optional<EntryInfo> entry_info(const fs::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  EntryInfo info;
  info.is_dir = S_ISDIR(st.st_mode);
  info.size = info.is_dir ? 0 : static_cast<std::int64_t>(st.st_size);
  info.mtime_ns = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec;
  return info;
}

// The parent of a "/"-separated relative path ("" for a top-level entry).
std::string_view parent_of(std::string_view relative) {
  const std::size_t slash = relative.rfind('/');
  return slash == std::string_view::npos ? std::string_view{} : relative.substr(0, slash);
}

}  // namespace

struct RecursiveWatch::State {
  WatchHandler handler;
  RecursiveWatchOptions options;
  int inotify_fd = -1;
  int wake_fd = -1;
  fs::path root;
  int root_wd = -1;
  std::unordered_map<int, fs::path> watched;  // watch descriptor -> absolute folder path
  std::map<std::string, EntryInfo> known;     // relative path -> entry, every entry below the root
  std::vector<RawEvent> carried;              // an unpaired move-out waiting for its partner
  std::chrono::steady_clock::time_point carried_deadline{};
  std::vector<WatchNotification> batch;
  std::atomic<bool> stopping{false};
  std::atomic<bool> overflow_requested{false};
  std::thread thread;

  ~State() {
    if (inotify_fd >= 0) ::close(inotify_fd);
    if (wake_fd >= 0) ::close(wake_fd);
  }

  std::string relative_of(const fs::path& path) const {
    const std::string& base = root.native();
    const std::string& full = path.native();
    if (full.size() <= base.size() + 1) return {};
    return full.substr(base.size() + 1);
  }

  bool is_skipped_folder(const fs::path& path) const {
    if (path.parent_path() != root) return false;
    const std::string name = path.filename().string();
    return std::find(options.skipped_top_level.begin(), options.skipped_top_level.end(), name) !=
           options.skipped_top_level.end();
  }

  void report_error(std::string message) { handler(base::fail(std::move(message))); }

  // Watches `dir`; the error text names the folder and the system's reason.
  base::Result<void> add_watch(const fs::path& dir) {
    const int wd = ::inotify_add_watch(inotify_fd, dir.c_str(), kWatchMask);
    if (wd < 0) {
      const int error = errno;
      std::string reason = base::errno_text(error);
      if (error == ENOSPC) reason += " (the inotify watch limit fs.inotify.max_user_watches is reached)";
      return base::fail(fmt::format("Failed to watch folder {}: {}", dir.string(), reason));
    }
    watched[wd] = dir;
    return {};
  }

  // Records every entry below `dir` in `into` and watches every folder (`dir` included) unless
  // `watch_folders` is false. Folders that cannot be watched or listed are reported and skipped.
  void scan_folder(const fs::path& dir, std::map<std::string, EntryInfo>& into, bool watch_folders) {
    if (watch_folders) {
      if (auto added = add_watch(dir); !added) {
        report_error(added.error().message);
        return;
      }
    }
    std::error_code ec;
    fs::directory_iterator it(dir, fs::directory_options::skip_permission_denied, ec);
    if (ec) return;  // gone meanwhile or unreadable: nothing below it to know
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) break;
      const fs::path child = it->path();
      const auto info = entry_info(child);
      if (!info) continue;
      if (info->is_dir && is_skipped_folder(child)) continue;
      into[relative_of(child)] = *info;
      if (info->is_dir) scan_folder(child, into, watch_folders);
    }
  }

  // Forgets the entries at and below `relative`.
  void forget(const std::string& relative) {
    known.erase(relative);
    const std::string prefix = relative + "/";
    auto it = known.lower_bound(prefix);
    while (it != known.end() && it->first.compare(0, prefix.size(), prefix) == 0) it = known.erase(it);
  }

  // Learns the entry at `path` (with everything below a folder, whose folders are watched).
  void learn(const fs::path& path) {
    const std::string relative = relative_of(path);
    if (relative.empty()) return;
    forget(relative);
    const auto info = entry_info(path);
    if (!info) return;
    if (info->is_dir && is_skipped_folder(path)) return;
    known[relative] = *info;
    if (info->is_dir) scan_folder(path, known, true);
  }

  // Stops watching `dir` and every folder below it.
  void unwatch_below(const fs::path& dir) {
    const std::string base = dir.native();
    for (auto it = watched.begin(); it != watched.end();) {
      const std::string& path = it->second.native();
      const bool below = path == base || (path.size() > base.size() && path.compare(0, base.size(), base) == 0 &&
                                          path[base.size()] == '/');
      if (below) {
        ::inotify_rm_watch(inotify_fd, it->first);
        it = watched.erase(it);
      } else {
        ++it;
      }
    }
  }

  void add_notification(WatchChangeKind kind, std::vector<fs::path> paths) {
    WatchNotification notification{kind, std::move(paths)};
    if (!batch.empty() && batch.back() == notification) return;  // coalesce repeats within a read
    batch.push_back(std::move(notification));
  }

  void deliver_batch() {
    std::vector<WatchNotification> ready;
    ready.swap(batch);
    for (const WatchNotification& notification : ready) {
      if (stopping.load()) return;
      handler(notification);
    }
  }

  // Handles the events of one read (with a carried move-out first). When `final` is false, a
  // move-out at the very end without its partner is carried to the next read.
  void process_events(std::vector<RawEvent> events, bool final) {
    if (!carried.empty()) {
      events.insert(events.begin(), carried.begin(), carried.end());
      carried.clear();
    }
    for (std::size_t i = 0; i < events.size(); ++i) {
      RawEvent& event = events[i];
      if (event.consumed) continue;
      if (event.mask & IN_Q_OVERFLOW) {
        deliver_batch();
        rescan();
        continue;
      }
      if (event.mask & IN_IGNORED) {
        watched.erase(event.wd);
        continue;
      }
      const auto folder = watched.find(event.wd);
      if (folder == watched.end()) continue;
      const fs::path path = event.name.empty() ? folder->second : folder->second / event.name;
      if (event.mask & IN_DELETE_SELF) {
        if (event.wd == root_wd) add_notification(WatchChangeKind::remove, {path});
        continue;
      }
      if (event.mask & IN_CREATE) {
        learn(path);
        add_notification(WatchChangeKind::create, {path});
      } else if (event.mask & (IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE)) {
        if (const auto info = entry_info(path); info && !info->is_dir) known[relative_of(path)] = *info;
        add_notification(WatchChangeKind::modify, {path});
      } else if (event.mask & IN_DELETE) {
        forget(relative_of(path));
        add_notification(WatchChangeKind::remove, {path});
      } else if (event.mask & IN_MOVED_FROM) {
        std::optional<fs::path> destination;
        for (std::size_t j = i + 1; j < events.size(); ++j) {
          RawEvent& other = events[j];
          if (other.consumed || !(other.mask & IN_MOVED_TO) || other.cookie != event.cookie) continue;
          const auto to_folder = watched.find(other.wd);
          if (to_folder == watched.end()) continue;
          other.consumed = true;
          destination = other.name.empty() ? to_folder->second : to_folder->second / other.name;
          break;
        }
        if (!destination && !final && i + 1 == events.size()) {
          carried.push_back(event);
          carried_deadline = std::chrono::steady_clock::now() + kMovePairingWait;
          continue;
        }
        const bool was_folder = (event.mask & IN_ISDIR) != 0;
        forget(relative_of(path));
        if (destination) {
          if (was_folder && is_skipped_folder(*destination)) unwatch_below(path);
          learn(*destination);  // re-adding a watched folder keeps its descriptor, now at the new path
          add_notification(WatchChangeKind::rename_both, {path, *destination});
        } else {
          if (was_folder) unwatch_below(path);
          add_notification(WatchChangeKind::rename_from, {path});
        }
      } else if (event.mask & IN_MOVED_TO) {
        learn(path);
        add_notification(WatchChangeKind::rename_to, {path});
      }
    }
    deliver_batch();
  }

  // After lost events: watches every folder again and reports what differs from the known entries.
  void rescan() {
    std::map<std::string, EntryInfo> current;
    if (auto added = add_watch(root); !added) {
      report_error(added.error().message);
      return;
    }
    scan_folder(root, current, true);
    std::set<std::string> added;
    std::set<std::string> removed;
    for (const auto& [relative, info] : current) {
      const auto before = known.find(relative);
      if (before == known.end() || before->second.is_dir != info.is_dir) {
        if (before != known.end()) removed.insert(relative);
        added.insert(relative);
      } else if (!info.is_dir && before->second != info) {
        add_notification(WatchChangeKind::modify, {root / relative});
      }
    }
    for (const auto& [relative, info] : known) {
      if (!current.contains(relative)) removed.insert(relative);
    }
    for (const std::string& relative : removed) {
      if (!removed.contains(std::string(parent_of(relative)))) add_notification(WatchChangeKind::remove, {root / relative});
    }
    for (const std::string& relative : added) {
      if (!added.contains(std::string(parent_of(relative)))) add_notification(WatchChangeKind::create, {root / relative});
    }
    known = std::move(current);
    deliver_batch();
  }

  std::vector<RawEvent> read_events() {
    alignas(inotify_event) char buffer[64 * 1024];
    std::vector<RawEvent> events;
    const ssize_t length = ::read(inotify_fd, buffer, sizeof(buffer));
    if (length < 0) {
      const int error = errno;
      if (error != EAGAIN && error != EINTR) report_error("Failed to read file-system notifications: " + base::errno_text(error));
      return events;
    }
    for (ssize_t offset = 0; offset < length;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
      RawEvent raw;
      raw.wd = event->wd;
      raw.mask = event->mask;
      raw.cookie = event->cookie;
      if (event->len > 0) raw.name = std::string(event->name, ::strnlen(event->name, event->len));
      events.push_back(std::move(raw));
      offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return events;
  }

  void run() {
    while (!stopping.load()) {
      int timeout = -1;
      if (!carried.empty()) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(carried_deadline -
                                                                                std::chrono::steady_clock::now());
        timeout = static_cast<int>(std::max<std::int64_t>(0, left.count()));
      }
      pollfd fds[2] = {{inotify_fd, POLLIN, 0}, {wake_fd, POLLIN, 0}};
      const int ready = ::poll(fds, 2, timeout);
      if (ready < 0) {
        if (errno == EINTR) continue;
        report_error("Failed to wait for file-system notifications: " + base::errno_text(errno));
        return;
      }
      if (fds[1].revents & POLLIN) {
        std::uint64_t count = 0;
        [[maybe_unused]] const ssize_t ignored = ::read(wake_fd, &count, sizeof(count));
        if (stopping.load()) return;
        if (overflow_requested.exchange(false)) {
          // As after a real overflow, what the kernel still holds is lost.
          while (!read_events().empty()) {
          }
          carried.clear();
          RawEvent overflow;
          overflow.mask = IN_Q_OVERFLOW;
          process_events({overflow}, false);
        }
      }
      if (fds[0].revents & POLLIN) {
        process_events(read_events(), false);
      } else if (!carried.empty() && std::chrono::steady_clock::now() >= carried_deadline) {
        process_events({}, true);
      }
    }
  }

  void wake() {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wake_fd, &one, sizeof(one));
  }
};

RecursiveWatch::RecursiveWatch(std::unique_ptr<State> state) : state_(std::move(state)) {}

RecursiveWatch::~RecursiveWatch() { stop(); }

base::Result<std::unique_ptr<RecursiveWatch>> RecursiveWatch::create(WatchHandler handler, RecursiveWatchOptions options) {
  auto state = std::make_unique<State>();
  state->handler = std::move(handler);
  state->options = std::move(options);
  state->inotify_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (state->inotify_fd < 0) return base::fail(base::errno_text(errno));
  state->wake_fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (state->wake_fd < 0) return base::fail(base::errno_text(errno));
  return std::unique_ptr<RecursiveWatch>(new RecursiveWatch(std::move(state)));
}

base::Result<void> RecursiveWatch::watch(const fs::path& root) {
  State& state = *state_;
  if (state.thread.joinable()) return base::fail("the watch is already running");
  state.root = root;
  const int wd = ::inotify_add_watch(state.inotify_fd, root.c_str(), kWatchMask);
  if (wd < 0) return base::fail(base::errno_text(errno));
  state.root_wd = wd;
  // Folders below are watched by the scan; failures there are reported, not fatal. The handler is
  // called on this thread for them, before the notification thread starts.
  std::error_code ec;
  fs::directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  if (ec) return base::fail(ec.message());
  state.watched[wd] = root;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const fs::path child = it->path();
    const auto info = entry_info(child);
    if (!info || (info->is_dir && state.is_skipped_folder(child))) continue;
    state.known[state.relative_of(child)] = *info;
    if (info->is_dir) state.scan_folder(child, state.known, true);
  }
  state.thread = std::thread([&state] { state.run(); });
  return {};
}

void RecursiveWatch::stop() {
  if (!state_) return;
  state_->stopping.store(true);
  state_->wake();
  if (state_->thread.joinable() && state_->thread.get_id() != std::this_thread::get_id()) state_->thread.join();
}

void RecursiveWatch::simulate_overflow() {
  state_->overflow_requested.store(true);
  state_->wake();
}

const fs::path& RecursiveWatch::root() const { return state_->root; }

}  // namespace veltra::core
