// The directory watcher's hot paths on a real folder: starting the watch of a workspace of 10,000
// entries (the scan that watches every folder and learns every entry), a burst of 2,000 new files
// (a copy of a season of videos) until every creation is reported, and the rescan after a kernel
// queue overflow. Prints milliseconds and notifications per second.
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <fmt/format.h>

#include "veltra/core/workspace_watch/recursive_watch.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using veltra::base::Result;
using veltra::core::RecursiveWatch;
using veltra::core::WatchChangeKind;
using veltra::core::WatchNotification;
using Clock = std::chrono::steady_clock;

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 100;
constexpr int kBurst = 2000;

double millis_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void write_file(const fs::path& path) { std::ofstream(path) << "v"; }

// Counts creations and wakes a waiter once `target` of them were seen.
struct CreationCounter {
  std::mutex mutex;
  std::condition_variable seen;
  long creations = 0;
  long notifications = 0;

  void add(const Result<WatchNotification>& n) {
    std::lock_guard lock(mutex);
    ++notifications;
    if (n && n->kind == WatchChangeKind::create) ++creations;
    seen.notify_all();
  }
  bool wait_for(long target) {
    std::unique_lock lock(mutex);
    return seen.wait_for(lock, std::chrono::seconds(60), [&] { return creations >= target; });
  }
};

}  // namespace

int main() {
  veltra::base::TempDirectory dir;
  const fs::path root = dir / "ws";
  for (int f = 0; f < kFolders; ++f) {
    const fs::path folder = root / fmt::format("folder-{:03}", f);
    fs::create_directories(folder);
    for (int i = 0; i < kFilesPerFolder; ++i) write_file(folder / fmt::format("clip-{:03}.mp4", i));
  }

  CreationCounter counter;
  auto watch = RecursiveWatch::create([&](const Result<WatchNotification>& n) { counter.add(n); });
  if (!watch) {
    fmt::print(stderr, "cannot create the watch: {}\n", watch.error().message);
    return 1;
  }
  auto start = Clock::now();
  if (auto started = (*watch)->watch(root); !started) {
    fmt::print(stderr, "cannot watch: {}\n", started.error().message);
    return 1;
  }
  fmt::print("start watching {} folders, {} entries: {:.1f} ms\n", kFolders, kFolders * (kFilesPerFolder + 1),
             millis_since(start));

  const fs::path burst = root / "burst";
  fs::create_directories(burst);
  counter.wait_for(1);
  start = Clock::now();
  for (int i = 0; i < kBurst; ++i) write_file(burst / fmt::format("new-{:04}.mp4", i));
  if (!counter.wait_for(1 + kBurst)) fmt::print("burst: not every creation was reported within 60 s\n");
  const double burst_ms = millis_since(start);
  long notifications = 0;
  {
    std::lock_guard lock(counter.mutex);
    notifications = counter.notifications;
  }
  fmt::print("burst of {} new files reported: {:.1f} ms ({:.0f} notifications/s, {} notifications in all)\n", kBurst,
             burst_ms, static_cast<double>(notifications) * 1000.0 / burst_ms, notifications);

  // A file written right after the overflow is reported once the rescan is done (by the rescan
  // itself when its event was dropped, else by its own event after it), which ends the timing.
  long before = 0;
  {
    std::lock_guard lock(counter.mutex);
    before = counter.creations;
  }
  start = Clock::now();
  (*watch)->simulate_overflow();
  write_file(root / "after-overflow.mp4");
  counter.wait_for(before + 1);
  fmt::print("rescan of {} entries after an overflow: {:.1f} ms\n", kFolders * (kFilesPerFolder + 1) + kBurst + 1,
             millis_since(start));
  return 0;
}
