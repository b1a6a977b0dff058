// The workspace directory watchers: the tree changes built from notifications, the automatic index
// debounce and suppression on a test clock, and whole watchers on real temporary folders.
#include "veltra/core/workspace_watch/directory_watcher.hpp"

#include <algorithm>
#include <latch>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "veltra/base/time/clock.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"
#include "watch_recorder.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::Recorder;

// The task queue as the tests see it: every submission recorded, answering with an id or an error.
class RecordingIndexQueue final : public AutomaticIndexQueue {
 public:
  base::Result<std::string> submit(const IndexTaskSubmission& submission) override {
    submissions.add(submission);
    if (fail) return base::fail("database is locked");
    return std::string("17");
  }
  std::vector<std::string> parameters() const {
    std::vector<std::string> out;
    for (const IndexTaskSubmission& s : submissions.items()) out.push_back(s.parameters_json);
    return out;
  }
  Recorder<IndexTaskSubmission> submissions;
  std::atomic<bool> fail{false};
};

std::string params(std::int32_t id, std::string_view path) { return automatic_index_parameters(id, path); }

// One watcher state on a test clock whose delayed runs the test drives, over a real folder.
class DirectoryWatcherTest : public ::testing::Test {
 protected:
  DirectoryWatcherTest() {
    fs::create_directories(root);
    DirectoryWatcherOptions options;
    options.emit = [this](const WorkspaceTreeChange& change) -> base::Result<void> {
      changes.add(change);
      return {};
    };
    options.index_queue = queue;
    options.clock = &clock;
    options.run_timer_thread = false;
    state = std::make_unique<DirectoryWatcherState>(std::move(options));
  }
  void notify(WatchChangeKind kind, std::vector<std::string> relative) {
    WatchNotification n{kind, {}};
    for (const std::string& r : relative) n.paths.push_back(r.empty() ? root : root / r);
    state->emit_workspace_tree_change(kId, root, n);
  }
  void touch(const std::string& relative) { base::testing::write_file_text(root / relative, "x"); }
  // Moves the clock and runs what is due; returns the submissions made.
  std::size_t advance(std::chrono::milliseconds step) {
    clock.advance(step);
    return state->run_due_automatic_indexes();
  }

  static constexpr std::int32_t kId = 7;
  base::TempDirectory dir;
  fs::path root = dir / "ws";
  base::TestClock clock;
  std::shared_ptr<RecordingIndexQueue> queue = std::make_shared<RecordingIndexQueue>();
  Recorder<WorkspaceTreeChange> changes;
  std::unique_ptr<DirectoryWatcherState> state;
};

TEST_F(DirectoryWatcherTest, NotificationsBecomeUpsertsAndRemoves) {
  fs::create_directories(root / "sub" / ".git");
  touch("a.mp4");
  touch("b.mp4");
  touch("notes.txt");
  touch("sub/.DS_Store");
  touch("sub/.git/c.mp4");
  fs::create_directories(root / ".veltra");
  touch(".veltra/p.mp4");
  struct Case {
    WatchChangeKind kind;
    std::vector<std::string> paths;
    std::vector<std::string> expected;  // "upsert a.mp4", "remove x"
  };
  const Case cases[] = {
      {WatchChangeKind::create, {"a.mp4", "b.mp4"}, {"upsert a.mp4", "upsert b.mp4"}},
      {WatchChangeKind::modify, {"a.mp4"}, {"upsert a.mp4"}},
      {WatchChangeKind::rename_both, {"old.mp4", "b.mp4"}, {"remove old.mp4", "upsert b.mp4"}},
      {WatchChangeKind::rename_both, {"b.mp4"}, {"upsert b.mp4"}},
      {WatchChangeKind::rename_from, {"gone.mp4", "b.mp4"}, {"remove gone.mp4"}},
      {WatchChangeKind::rename_to, {"a.mp4", "b.mp4"}, {"upsert a.mp4"}},
      {WatchChangeKind::remove, {"x.mp4", "sub/y"}, {"remove x.mp4", "remove sub/y"}},
      // Nothing for: the root itself, text files, missing entries, hidden data and .DS_Store.
      {WatchChangeKind::remove, {""}, {}},
      {WatchChangeKind::create, {"notes.txt", "missing.mp4"}, {}},
      {WatchChangeKind::create, {".veltra/p.mp4", "sub/.DS_Store"}, {}},
      {WatchChangeKind::remove, {".git/objects", ".miravo", "sub/.DS_Store"}, {}},
      // A .git folder below the first level is left to the node builder, which hides its last component only.
      {WatchChangeKind::remove, {"sub/.git/c.mp4"}, {"remove sub/.git/c.mp4"}},
  };
  for (const Case& c : cases) {
    const std::size_t before = changes.items().size();
    notify(c.kind, c.paths);
    const auto all = changes.items();
    std::vector<std::string> got;
    for (auto it = all.begin() + static_cast<std::ptrdiff_t>(before); it != all.end(); ++it) {
      got.push_back(it->change_type + " " + it->relative_path);
      EXPECT_EQ(it->workspace_id, kId);
      EXPECT_EQ(it->node.has_value(), it->change_type == "upsert");
      EXPECT_EQ(it->generated_at, 1'704'067'200'000.0);
    }
    EXPECT_EQ(got, c.expected) << c.paths.front();
  }
}

TEST_F(DirectoryWatcherTest, TreeChangeJsonHasTheEventKeys) {
  touch("clip.mp4");
  notify(WatchChangeKind::create, {"clip.mp4"});
  notify(WatchChangeKind::remove, {"clip.mp4"});
  const auto all = changes.items();
  ASSERT_EQ(all.size(), 2u);
  const auto upsert = nlohmann::json::parse(base::write_json(all[0]));
  EXPECT_EQ(upsert["node"]["relativePath"], "clip.mp4");
  EXPECT_EQ(upsert["node"]["absolutePath"], (root / "clip.mp4").string());
  EXPECT_EQ(upsert["node"]["size"], 1.0);
  EXPECT_EQ(base::write_json(all[1]),
            R"({"workspaceId":7,"changeType":"remove","relativePath":"clip.mp4","node":null,"generatedAt":1704067200000.0})");
}

TEST_F(DirectoryWatcherTest, BurstOfChangesSubmitsOnceAfterTheLastChange) {
  touch("new.mp4");
  notify(WatchChangeKind::create, {"new.mp4"});
  EXPECT_EQ(advance(300ms), 0u);
  notify(WatchChangeKind::modify, {"new.mp4"});
  EXPECT_EQ(advance(300ms), 0u);
  notify(WatchChangeKind::modify, {"new.mp4"});
  EXPECT_EQ(advance(999ms), 0u);
  EXPECT_EQ(advance(1ms), 1u);
  EXPECT_EQ(advance(5s), 0u);
  const auto submitted = queue->submissions.items();
  ASSERT_EQ(submitted.size(), 1u);
  EXPECT_EQ(submitted[0], (IndexTaskSubmission{7, std::nullopt, "workspace_index", "workspace-indexer",
                                               R"({"lightweight":true,"relativePath":"new.mp4","workspaceId":7})"}));
  EXPECT_EQ(state->pending_automatic_index_count(), 0u);
}

TEST_F(DirectoryWatcherTest, ALateChangePostponesTheSubmission) {
  touch("v.mkv");
  notify(WatchChangeKind::create, {"v.mkv"});
  EXPECT_EQ(advance(900ms), 0u);
  notify(WatchChangeKind::modify, {"v.mkv"});
  EXPECT_EQ(advance(100ms), 0u) << "the first run finds a newer generation and ends";
  EXPECT_EQ(advance(899ms), 0u);  // 1.899 s
  EXPECT_EQ(advance(1ms), 1u);
}

TEST_F(DirectoryWatcherTest, OnlyNewVideosAreScheduled) {
  touch("old.mp4");
  touch("song.mp3");
  touch("notes.txt");
  fs::create_directories(root / "batch" / "inner");
  touch("batch/one.mp4");
  touch("batch/inner/two.MOV");
  touch("batch/three.wav");
  notify(WatchChangeKind::modify, {"old.mp4"});  // an edit in place, nothing pending
  notify(WatchChangeKind::create, {"song.mp3", "notes.txt"});
  notify(WatchChangeKind::create, {"batch"});
  notify(WatchChangeKind::rename_both, {"elsewhere.mp4", "old.mp4"});
  EXPECT_EQ(advance(1s), 3u);
  auto got = queue->parameters();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{params(7, "batch/inner/two.MOV"), params(7, "batch/one.mp4"),
                                           params(7, "old.mp4")}));
}

TEST_F(DirectoryWatcherTest, SuppressedPathsAreNotIndexedWhileTheSuppressionLasts) {
  touch("download.mp4");
  touch("pending.mp4");
  notify(WatchChangeKind::create, {"pending.mp4"});
  state->suppress_watcher_path(kId, "pending.mp4");  // drops the index already pending
  state->suppress_watcher_path(kId, "download.mp4");
  notify(WatchChangeKind::create, {"download.mp4"});
  EXPECT_EQ(changes.items().size(), 2u) << "a suppressed video is still shown";
  EXPECT_EQ(advance(1s), 0u);
  EXPECT_TRUE(state->is_watcher_path_suppressed(kId, "download.mp4"));
  EXPECT_FALSE(state->is_watcher_path_suppressed(kId + 1, "download.mp4"));

  // Suppressed after scheduling, before the run: the run drops it and removes its entry.
  clock.advance(8s);
  state->suppress_watcher_path(kId, "late.mp4");
  touch("late.mp4");
  EXPECT_EQ(advance(0ms), 0u);
  EXPECT_EQ(state->pending_automatic_index_count(), 0u);

  // Ten seconds after the suppression a new change schedules again.
  clock.advance(1s);
  EXPECT_FALSE(state->is_watcher_path_suppressed(kId, "download.mp4"));
  notify(WatchChangeKind::create, {"download.mp4"});
  EXPECT_EQ(advance(1s), 1u);
  EXPECT_EQ(queue->parameters(), (std::vector<std::string>{params(7, "download.mp4")}));
}

TEST_F(DirectoryWatcherTest, FailedSubmissionLeavesNoPendingEntry) {
  queue->fail = true;
  touch("v.mp4");
  notify(WatchChangeKind::create, {"v.mp4"});
  EXPECT_EQ(advance(1s), 0u);
  EXPECT_EQ(queue->submissions.items().size(), 1u);
  EXPECT_EQ(state->pending_automatic_index_count(), 0u);
  // A later modification is not a new file: nothing is retried.
  notify(WatchChangeKind::modify, {"v.mp4"});
  EXPECT_EQ(advance(1s), 0u);
  EXPECT_EQ(queue->submissions.items().size(), 1u);
}

TEST_F(DirectoryWatcherTest, AFailedEmissionDoesNotStopTheNextChangeOrTheIndexing) {
  int calls = 0;
  DirectoryWatcherOptions options;
  options.emit = [&](const WorkspaceTreeChange& change) -> base::Result<void> {
    if (++calls == 1) return base::fail("window closed");
    changes.add(change);
    return {};
  };
  options.index_queue = queue;
  options.clock = &clock;
  options.run_timer_thread = false;
  state = std::make_unique<DirectoryWatcherState>(std::move(options));
  touch("a.mp4");
  touch("b.mp4");
  notify(WatchChangeKind::create, {"a.mp4", "b.mp4"});
  EXPECT_EQ(calls, 2);
  ASSERT_EQ(changes.items().size(), 1u);
  EXPECT_EQ(changes.items()[0].relative_path, "b.mp4");
  EXPECT_EQ(advance(1s), 2u);
  // A notification error is logged and changes nothing.
  state->emit_workspace_tree_change(kId, root, base::fail("Failed to watch folder x: No space left on device"));
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(state->pending_automatic_index_count(), 0u);
}

TEST(AutomaticIndexParameters, PathIsWrittenUnchangedExceptJsonEscapes) {
  EXPECT_EQ(automatic_index_parameters(3, "My Videos/\xE8\xA7\x86\xE9\xA2\x91 1.mp4"),
            "{\"lightweight\":true,\"relativePath\":\"My Videos/\xE8\xA7\x86\xE9\xA2\x91 1.mp4\",\"workspaceId\":3}");
  EXPECT_EQ(automatic_index_parameters(-1, "a\"b\\c.mp4"),
            R"({"lightweight":true,"relativePath":"a\"b\\c.mp4","workspaceId":-1})");
}

// Whole watchers on real folders with the real clock and a short debounce.
class LiveDirectoryWatcherTest : public ::testing::Test {
 protected:
  LiveDirectoryWatcherTest() {
    fs::create_directories(root);
    fs::create_directories(other);
    DirectoryWatcherOptions options;
    options.emit = [this](const WorkspaceTreeChange& change) -> base::Result<void> {
      changes.add(change);
      return {};
    };
    options.index_queue = queue;
    options.automatic_index_delay = 100ms;
    state = std::make_unique<DirectoryWatcherState>(std::move(options));
  }
  bool wait_change(std::int32_t id, std::string type, std::string relative) {
    return changes.wait_for([&](const std::vector<WorkspaceTreeChange>& seen) {
      return std::any_of(seen.begin(), seen.end(), [&](const WorkspaceTreeChange& c) {
        return c.workspace_id == id && c.change_type == type && c.relative_path == relative;
      });
    });
  }
  std::size_t count_changes(std::int32_t id, std::string type, std::string relative) {
    const auto seen = changes.items();
    return static_cast<std::size_t>(std::count_if(seen.begin(), seen.end(), [&](const WorkspaceTreeChange& c) {
      return c.workspace_id == id && c.change_type == type && c.relative_path == relative;
    }));
  }

  base::TempDirectory dir;
  fs::path root = dir / "ws";
  fs::path other = dir / "other";
  std::shared_ptr<RecordingIndexQueue> queue = std::make_shared<RecordingIndexQueue>();
  Recorder<WorkspaceTreeChange> changes;
  std::unique_ptr<DirectoryWatcherState> state;
};

TEST_F(LiveDirectoryWatcherTest, FilesComingInAreShownAndIndexedOnce) {
  ASSERT_TRUE(state->start_directory_watcher(1, root.string()).has_value());
  fs::create_directories(root / "later");
  ASSERT_TRUE(wait_change(1, "upsert", "later"));
  base::testing::write_file_text(root / "later" / "clip.mp4", std::string(4096, 'v'));
  ASSERT_TRUE(wait_change(1, "upsert", "later/clip.mp4"));
  ASSERT_TRUE(queue->submissions.wait_for([](const auto& s) { return !s.empty(); }));

  fs::rename(root / "later" / "clip.mp4", root / "later" / "renamed.mp4");
  ASSERT_TRUE(wait_change(1, "remove", "later/clip.mp4"));
  ASSERT_TRUE(wait_change(1, "upsert", "later/renamed.mp4"));
  fs::remove(root / "later" / "renamed.mp4");
  ASSERT_TRUE(wait_change(1, "remove", "later/renamed.mp4"));
  const auto seen = changes.items();
  const auto removed = std::find_if(seen.begin(), seen.end(), [](const auto& c) { return c.relative_path == "later/renamed.mp4"; });
  ASSERT_NE(removed, seen.end());
  EXPECT_FALSE(removed->node.has_value() && removed->change_type == "remove");

  ASSERT_TRUE(queue->submissions.wait_for([](const auto& s) { return s.size() >= 2; }));
  auto got = queue->parameters();
  std::sort(got.begin(), got.end());
  EXPECT_EQ(got, (std::vector<std::string>{params(1, "later/clip.mp4"), params(1, "later/renamed.mp4")}));
}

TEST_F(LiveDirectoryWatcherTest, StartingAgainKeepsOrReplacesTheWatcher) {
  ASSERT_TRUE(state->start_directory_watcher(1, root.string()).has_value());
  ASSERT_TRUE(state->start_directory_watcher(1, root.string() + "/").has_value());
  fs::create_directories(root / "once");
  base::testing::write_file_text(root / "sentinel.mp4", "x");
  ASSERT_TRUE(wait_change(1, "upsert", "sentinel.mp4"));
  ASSERT_TRUE(wait_change(1, "upsert", "once"));
  EXPECT_EQ(count_changes(1, "upsert", "once"), 1u) << "one watcher, one event stream";

  ASSERT_TRUE(state->start_directory_watcher(1, other.string()).has_value());
  fs::create_directories(root / "old-root");
  fs::create_directories(other / "new-root");
  ASSERT_TRUE(wait_change(1, "upsert", "new-root"));
  EXPECT_EQ(count_changes(1, "upsert", "old-root"), 0u);
}

TEST_F(LiveDirectoryWatcherTest, StoppedWorkspacesAreNoLongerFollowed) {
  ASSERT_TRUE(state->start_directory_watcher(1, root.string()).has_value());
  ASSERT_TRUE(state->start_directory_watcher(2, other.string()).has_value());
  EXPECT_TRUE(state->stop_workspace_watch(1));
  EXPECT_FALSE(state->stop_workspace_watch(1));
  EXPECT_FALSE(state->is_watching(1));
  EXPECT_TRUE(state->is_watching(2));
  fs::create_directories(root / "unseen");
  fs::create_directories(other / "seen");
  ASSERT_TRUE(wait_change(2, "upsert", "seen"));
  EXPECT_EQ(count_changes(1, "upsert", "unseen"), 0u);
}

TEST_F(LiveDirectoryWatcherTest, VideosArrivingDuringAnOverflowAreShownAndIndexed) {
  // The emitter holds the watcher's thread on its first change while the test changes the folder;
  // the simulated overflow then drops the events the kernel queued meanwhile.
  std::latch holding(1);
  std::latch release(1);
  std::atomic<bool> held{false};
  DirectoryWatcherOptions options;
  options.emit = [&](const WorkspaceTreeChange& change) -> base::Result<void> {
    if (!held.exchange(true)) {
      holding.count_down();
      release.wait();
    }
    changes.add(change);
    return {};
  };
  options.index_queue = queue;
  options.automatic_index_delay = 100ms;
  state = std::make_unique<DirectoryWatcherState>(std::move(options));
  base::testing::write_file_text(root / "gone.mp4", "x");
  ASSERT_TRUE(state->start_directory_watcher(1, root.string()).has_value());

  fs::create_directories(root / "first");
  holding.wait();
  fs::create_directories(root / "copied");
  base::testing::write_file_text(root / "copied" / "lost.mp4", "x");
  fs::remove(root / "gone.mp4");
  state->simulate_overflow(1);
  release.count_down();

  ASSERT_TRUE(wait_change(1, "upsert", "copied"));
  ASSERT_TRUE(wait_change(1, "remove", "gone.mp4"));
  const auto seen = changes.items();
  const auto copied = std::find_if(seen.begin(), seen.end(), [](const auto& c) { return c.relative_path == "copied"; });
  ASSERT_TRUE(copied->node.has_value());
  ASSERT_EQ(copied->node->children.size(), 1u);
  EXPECT_EQ(copied->node->children[0].relative_path, "copied/lost.mp4");
  ASSERT_TRUE(queue->submissions.wait_for([](const auto& s) { return !s.empty(); }));
  EXPECT_EQ(queue->parameters(), (std::vector<std::string>{params(1, "copied/lost.mp4")}));
  state.reset();  // its watcher calls the emitter, which refers to this test's latches
}

TEST_F(LiveDirectoryWatcherTest, AWatcherThatCannotStartIsReportedOrLogged) {
  const std::string missing = (dir / "missing").string();
  auto started = state->start_directory_watcher(1, missing);
  ASSERT_FALSE(started.has_value());
  EXPECT_EQ(started.error().message.rfind("Failed to resolve workspace directory " + missing + " for watcher: ", 0), 0u)
      << started.error().message;
  EXPECT_FALSE(state->try_start_directory_watcher(1, missing));
  EXPECT_FALSE(state->is_watching(1));
  base::testing::write_file_text(dir / "file.txt", "x");
  EXPECT_FALSE(state->try_start_directory_watcher(1, (dir / "file.txt").string()));
}

}  // namespace
}  // namespace veltra::core
