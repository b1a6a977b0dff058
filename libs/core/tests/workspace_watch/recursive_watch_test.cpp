// The recursive inotify watch on real temporary folders: creations, renames and removals, folders
// created or moved in after the watch started, folders moved out, skipped hidden folders, and the
// rescan after lost events.
#include "veltra/core/workspace_watch/recursive_watch.hpp"

#include <algorithm>
#include <fstream>
#include <latch>

#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"
#include "watch_recorder.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;
using testing::Recorder;

using Notifications = std::vector<WatchNotification>;

bool has(const Notifications& seen, WatchChangeKind kind, std::vector<fs::path> paths) {
  const WatchNotification wanted{kind, std::move(paths)};
  return std::find(seen.begin(), seen.end(), wanted) != seen.end();
}

class RecursiveWatchTest : public ::testing::Test {
 protected:
  void start(const fs::path& watched_root) {
    auto created = RecursiveWatch::create([this](const base::Result<WatchNotification>& notification) {
      if (notification) {
        recorder.add(*notification);
      } else {
        errors.add(notification.error().message);
      }
    });
    ASSERT_TRUE(created.has_value()) << created.error().message;
    watch = std::move(*created);
    auto started = watch->watch(watched_root);
    ASSERT_TRUE(started.has_value()) << started.error().message;
  }
  bool wait_for(WatchChangeKind kind, std::vector<fs::path> paths) {
    return recorder.wait_for([&](const Notifications& seen) { return has(seen, kind, paths); });
  }

  base::TempDirectory dir;
  fs::path root = dir / "ws";
  Recorder<WatchNotification> recorder;
  Recorder<std::string> errors;
  std::unique_ptr<RecursiveWatch> watch;
};

TEST_F(RecursiveWatchTest, CreateRenameAndDeleteOfAFileAreReportedInOrder) {
  fs::create_directories(root / "sub");
  start(root);
  base::testing::write_file_text(root / "sub" / "a.mp4", "data");
  ASSERT_TRUE(wait_for(WatchChangeKind::create, {root / "sub" / "a.mp4"}));
  fs::rename(root / "sub" / "a.mp4", root / "b.mp4");
  ASSERT_TRUE(wait_for(WatchChangeKind::rename_both, {root / "sub" / "a.mp4", root / "b.mp4"}));
  fs::remove(root / "b.mp4");
  ASSERT_TRUE(wait_for(WatchChangeKind::remove, {root / "b.mp4"}));

  // Order: the creation before the rename before the removal; no half-moves for a move inside the tree.
  const Notifications seen = recorder.items();
  const auto index_of = [&](WatchChangeKind kind) {
    return std::find_if(seen.begin(), seen.end(), [&](const WatchNotification& n) { return n.kind == kind; }) - seen.begin();
  };
  EXPECT_LT(index_of(WatchChangeKind::create), index_of(WatchChangeKind::rename_both));
  EXPECT_LT(index_of(WatchChangeKind::rename_both), index_of(WatchChangeKind::remove));
  EXPECT_FALSE(has(seen, WatchChangeKind::rename_from, {root / "sub" / "a.mp4"}));
  EXPECT_TRUE(errors.items().empty());
}

TEST_F(RecursiveWatchTest, FoldersCreatedOrMovedInLaterAreWatchedToo) {
  fs::create_directories(root);
  fs::create_directories(dir / "outside" / "deep");
  start(root);

  fs::create_directories(root / "new" / "nested");
  ASSERT_TRUE(wait_for(WatchChangeKind::create, {root / "new"}));
  base::testing::write_file_text(root / "new" / "nested" / "clip.mp4", "x");
  ASSERT_TRUE(wait_for(WatchChangeKind::create, {root / "new" / "nested" / "clip.mp4"}));

  fs::rename(dir / "outside", root / "moved-in");
  ASSERT_TRUE(wait_for(WatchChangeKind::rename_to, {root / "moved-in"}));
  base::testing::write_file_text(root / "moved-in" / "deep" / "late.mp4", "x");
  ASSERT_TRUE(wait_for(WatchChangeKind::create, {root / "moved-in" / "deep" / "late.mp4"}));

  // A renamed folder keeps being watched under its new name.
  fs::rename(root / "new", root / "renamed");
  ASSERT_TRUE(wait_for(WatchChangeKind::rename_both, {root / "new", root / "renamed"}));
  base::testing::write_file_text(root / "renamed" / "nested" / "after.mp4", "x");
  ASSERT_TRUE(wait_for(WatchChangeKind::create, {root / "renamed" / "nested" / "after.mp4"}));
}

TEST_F(RecursiveWatchTest, FoldersMovedOutAndHiddenFoldersAreNotFollowed) {
  fs::create_directories(root / "leaving");
  fs::create_directories(root / ".veltra" / "proxy");
  start(root);

  fs::rename(root / "leaving", dir / "gone");
  ASSERT_TRUE(wait_for(WatchChangeKind::rename_from, {root / "leaving"}));
  base::testing::write_file_text(dir / "gone" / "ghost.mp4", "x");
  base::testing::write_file_text(root / ".veltra" / "proxy" / "p.mp4", "x");
  // A file at the root after both: once it is reported, the two before would have been as well.
  base::testing::write_file_text(root / "marker.mp4", "x");
  ASSERT_TRUE(wait_for(WatchChangeKind::create, {root / "marker.mp4"}));
  for (const WatchNotification& n : recorder.items()) {
    for (const fs::path& p : n.paths) {
      EXPECT_EQ(p.string().find("ghost"), std::string::npos) << p;
      EXPECT_EQ(p.string().find("proxy"), std::string::npos) << p;
    }
  }
}

TEST_F(RecursiveWatchTest, LostEventsAreRecoveredByARescan) {
  fs::create_directories(root);
  base::testing::write_file_text(root / "gone.mp4", "x");
  base::testing::write_file_text(root / "grows.mp4", "x");
  base::testing::write_file_text(root / "same.mp4", "x");
  std::latch release(1);
  std::atomic<bool> held{false};
  std::latch holding(1);
  auto created = RecursiveWatch::create([&](const base::Result<WatchNotification>& notification) {
    if (!notification) return;
    if (!held.exchange(true)) {
      holding.count_down();
      release.wait();  // keeps the thread busy while the test changes the tree
    }
    recorder.add(*notification);
  });
  ASSERT_TRUE(created.has_value());
  watch = std::move(*created);
  ASSERT_TRUE(watch->watch(root).has_value());

  base::testing::write_file_text(root / "trigger.txt", "x");
  holding.wait();
  // These events queue up in the kernel and are then dropped by the simulated overflow.
  fs::create_directories(root / "new" / "inner");
  base::testing::write_file_text(root / "new" / "inner" / "v.mp4", "x");
  fs::remove(root / "gone.mp4");
  {
    std::ofstream append(root / "grows.mp4", std::ios::app);
    append << "more data";
  }
  watch->simulate_overflow();
  release.count_down();

  ASSERT_TRUE(wait_for(WatchChangeKind::create, {root / "new"}));
  ASSERT_TRUE(wait_for(WatchChangeKind::remove, {root / "gone.mp4"}));
  ASSERT_TRUE(wait_for(WatchChangeKind::modify, {root / "grows.mp4"}));
  const Notifications seen = recorder.items();
  EXPECT_FALSE(has(seen, WatchChangeKind::create, {root / "new" / "inner" / "v.mp4"}))
      << "the rescan reports the topmost new entry only";
  EXPECT_FALSE(has(seen, WatchChangeKind::modify, {root / "same.mp4"}));

  // The rescan watched the folders it found.
  base::testing::write_file_text(root / "new" / "inner" / "later.mp4", "x");
  ASSERT_TRUE(wait_for(WatchChangeKind::create, {root / "new" / "inner" / "later.mp4"}));
  watch.reset();  // its handler refers to this test's latches
}

TEST_F(RecursiveWatchTest, StopEndsTheThreadAndIsIdempotent) {
  fs::create_directories(root);
  start(root);
  watch->stop();
  watch->stop();
  base::testing::write_file_text(root / "after-stop.mp4", "x");
  watch.reset();
  EXPECT_TRUE(recorder.items().empty());
}

TEST(RecursiveWatchStart, MissingRootFailsWithTheSystemText) {
  base::TempDirectory dir;
  auto created = RecursiveWatch::create([](const base::Result<WatchNotification>&) {});
  ASSERT_TRUE(created.has_value());
  auto started = (*created)->watch(dir / "missing");
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().message, "No such file or directory");
}

}  // namespace
}  // namespace veltra::core
