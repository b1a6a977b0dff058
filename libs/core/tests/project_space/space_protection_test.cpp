// Space protection against a real workspace database and real files, with leases held by other
// processes (flock(1) on a lease file, and a forked copy of this process taking a "*" lease through
// take_media_lease) while this process evicts: a leased video is never deleted.
#include "veltra/core/project_space/space_protection.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/core/project_space/space_limit.hpp"
#include "veltra/core/video_cache/video_cache_prune.hpp"
#include "veltra/test_support/temp_app_paths.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

constexpr std::uint64_t kVideoBytes = 1000;
constexpr std::string_view kSupported = "https://www.bilibili.com/video/BV1xx411c7mD";

// A second process holding a shared lock on a lease file until it is let go.
class OtherProcessLease {
 public:
  explicit OtherProcessLease(const fs::path& lease_file) {
    base::SpawnOptions options;
    options.stdin_mode = base::StdioMode::pipe;
    auto child = base::ChildProcess::spawn(
        {"flock", {"-s", lease_file.string(), "sh", "-c", "echo locked; read line; exit 0"}}, options);
    EXPECT_TRUE(child) << child.error().message;
    child_.emplace(std::move(*child));
    auto ready = child_->read_line(base::OutputStream::standard_output);
    EXPECT_TRUE(ready && ready->value_or("") == "locked");
  }
  ~OtherProcessLease() {
    child_->close_stdin();
    (void)child_->wait();
  }

 private:
  std::optional<base::ChildProcess> child_;
};

class SpaceProtectionTest : public ::testing::Test {
 protected:
  SpaceProtectionTest() {
    fs::create_directories(root / ".veltra");
    auto db_path = base::workspace_file_db_path(root).value();
    EXPECT_TRUE(base::prepare_database(db_path, base::MAIN_SCHEMA_SQL));
    EXPECT_TRUE(prune_workspace_video_cache(root));  // creates the video cache tables
    db.emplace(base::Connection::open(db_path).value());
  }

  void add_video(const std::string& relative, std::int64_t opened_at, std::string_view url = kSupported) {
    base::testing::write_file_text(root / relative, std::string(kVideoBytes, 'v'));
    ASSERT_TRUE(db->execute("INSERT INTO video_cache (relative_path, source_url, downloaded_at, opened_at) VALUES (?, ?, 0, ?)",
                            relative, std::string(url), opened_at));
  }
  // The three cached videos of most cases: old, mid and new by their last opening.
  void add_three_videos() {
    add_video("videos/old.mp4", 1);
    add_video("videos/mid.mp4", 2);
    add_video("videos/new.mp4", 3);
  }
  std::uint64_t used() { return measure_managed_space(root, *db, {}).value(); }

  // A request that must free `to_free` bytes beyond what is in use now.
  SpaceProtectionRequest request_freeing(std::uint64_t to_free, std::optional<std::string> own_key = std::nullopt) {
    const std::uint64_t needed = 1500;
    return SpaceProtectionRequest{runtime,
                                  root,
                                  *db,
                                  {},
                                  used() + needed - to_free,
                                  needed,
                                  std::move(own_key),
                                  [](std::string_view link) { return link.starts_with("https://www.bilibili.com/"); }};
  }
  bool exists(const std::string& relative) { return fs::exists(root / relative); }

  base::TempDirectory dir;
  fs::path root = dir / "workspace";
  std::optional<base::Connection> db;
  SpaceRuntime runtime;
};

TEST_F(SpaceProtectionTest, FittingReservationDeletesNothing) {
  add_three_videos();
  const std::uint64_t before = used();
  auto request = request_freeing(0);
  auto reserved = check_space_protection(request);
  ASSERT_TRUE(reserved) << reserved.error().message;
  EXPECT_EQ(*reserved, before + 1500);
  EXPECT_TRUE(exists("videos/old.mp4") && exists("videos/mid.mp4") && exists("videos/new.mp4"));
}

TEST_F(SpaceProtectionTest, VideoLargerThanTheLimitIsRefusedWithoutTheMediaLock) {
  std::lock_guard held(runtime.media_lock());
  std::optional<base::Result<std::uint64_t>> result;
  std::jthread other([&] {
    SpaceProtectionRequest request{runtime, root, *db, {}, 1'000'000'000, 1'000'000'001, std::nullopt, {}};
    result = check_space_protection(request);
  });
  other.join();
  ASSERT_FALSE(*result);
  EXPECT_EQ(result->error().message, base::translate("space.video_too_large"));
}

TEST_F(SpaceProtectionTest, EvictionPassesByTheVideoAnotherProcessLeasesAndStopsWhenEnoughIsFree) {
  add_three_videos();
  const std::uint64_t before = used();
  OtherProcessLease lease(lease_file_path(root, "videos/old.mp4").value());
  auto request = request_freeing(kVideoBytes);
  auto reserved = check_space_protection(request);
  ASSERT_TRUE(reserved) << reserved.error().message;
  EXPECT_EQ(*reserved, before - kVideoBytes + 1500);
  EXPECT_TRUE(exists("videos/old.mp4")) << "leased by the other process";
  EXPECT_FALSE(exists("videos/mid.mp4")) << "the oldest free video goes first";
  EXPECT_TRUE(exists("videos/new.mp4")) << "one eviction was enough";
  auto rows = db->query_value<std::int64_t>("SELECT COUNT(*) FROM video_cache");
  EXPECT_EQ(rows.value(), 3) << "rows stay so that videos can be restored";
}

TEST_F(SpaceProtectionTest, AllVideosLeaseInAForkedProcessKeepsEveryVideo) {
  add_three_videos();
  int ready[2];
  int release[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(release), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other process: its own runtime, a "*" lease taken the way the application takes one.
    SpaceRuntime own;
    auto token = take_media_lease(own, root, kAllVideosLeaseKey);
    const char state = token ? 'y' : 'n';
    (void)!::write(ready[1], &state, 1);
    char go = 0;
    (void)!::read(release[0], &go, 1);
    ::_exit(0);
  }
  char state = 0;
  ASSERT_EQ(::read(ready[0], &state, 1), 1);
  ASSERT_EQ(state, 'y');

  auto request = request_freeing(3 * kVideoBytes);
  auto refused = check_space_protection(request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, base::translate("space.insufficient"));
  EXPECT_TRUE(exists("videos/old.mp4") && exists("videos/mid.mp4") && exists("videos/new.mp4"));

  (void)!::write(release[1], "x", 1);
  int status = 0;
  ::waitpid(child, &status, 0);
  for (int fd : {ready[0], ready[1], release[0], release[1]}) ::close(fd);

  // Once the other process has ended, its lease is gone with it.
  auto freed = check_space_protection(request_freeing(kVideoBytes));
  ASSERT_TRUE(freed) << freed.error().message;
  EXPECT_FALSE(exists("videos/old.mp4"));
}

TEST_F(SpaceProtectionTest, OwnVideoLeasedVideosAndUnrestorableVideosStay) {
  add_video("videos/old.mp4", 1, "https://example.com/not-a-platform");
  add_video("videos/mid.mp4", 2);
  add_video("videos/new.mp4", 3);
  auto token = take_media_lease(runtime, root, "videos/mid.mp4");
  ASSERT_TRUE(token) << token.error().message;

  auto refused = check_space_protection(request_freeing(kVideoBytes, "videos/new.mp4"));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, base::translate("space.insufficient"));
  EXPECT_TRUE(exists("videos/old.mp4") && exists("videos/mid.mp4") && exists("videos/new.mp4"));

  release_media_lease(runtime, *token);
  release_media_lease(runtime, *token);  // a second release changes nothing
  release_media_lease(runtime, "not-a-token");
  auto freed = check_space_protection(request_freeing(kVideoBytes, "videos/new.mp4"));
  ASSERT_TRUE(freed) << freed.error().message;
  EXPECT_FALSE(exists("videos/mid.mp4"));
  EXPECT_TRUE(exists("videos/old.mp4") && exists("videos/new.mp4"));
}

TEST_F(SpaceProtectionTest, LinksAreMeasuredAsNothingAndNeverDeleted) {
  // A cached path that is a link to a file of the workspace that the cache does not own.
  base::testing::write_file_text(root / "mine" / "kept.mp4", std::string(5000, 'x'));
  fs::create_directories(root / "videos");
  fs::create_symlink(root / "mine" / "kept.mp4", root / "videos" / "link.mp4");
  ASSERT_TRUE(db->execute("INSERT INTO video_cache (relative_path, source_url, opened_at) VALUES ('videos/link.mp4', ?, 1)",
                          std::string(kSupported)));
  const std::uint64_t hidden_only = used();
  auto refused = check_space_protection(request_freeing(1));
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, base::translate("space.insufficient"));
  EXPECT_TRUE(fs::is_symlink(root / "videos" / "link.mp4"));
  EXPECT_TRUE(fs::exists(root / "mine" / "kept.mp4"));
  std::set<fs::path> seen;
  EXPECT_EQ(measure_path_size(root / "videos", seen).value(), 0u);
  EXPECT_GT(hidden_only, 0u);
}

TEST_F(SpaceProtectionTest, RowClimbingOutOfTheWorkspaceEndsTheCheck) {
  add_video("videos/old.mp4", 1);
  ASSERT_TRUE(db->execute("INSERT INTO video_cache (relative_path, source_url, opened_at) VALUES ('../escape.mp4', ?, 2)",
                          std::string(kSupported)));
  SpaceProtectionRequest request{runtime, root, *db, {}, 1'000'000, 10, std::nullopt, {}};
  auto refused = check_space_protection(request);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, base::translate("space.invalid_path"));
  EXPECT_TRUE(exists("videos/old.mp4"));
}

TEST(MeasurePathSize, CountsEachFileOnceAndFollowsNoLinks) {
  base::TempDirectory dir;
  base::testing::write_file_text(dir / "a" / "one.bin", std::string(100, 'x'));
  base::testing::write_file_text(dir / "a" / "sub" / "two.bin", std::string(20, 'x'));
  fs::create_symlink(dir / "a" / "one.bin", dir / "a" / "link.bin");
  fs::create_directory_symlink(dir / "a", dir / "a" / "sub" / "loop");
  std::set<fs::path> seen;
  EXPECT_EQ(measure_path_size(dir / "a", seen).value(), 120u);
  EXPECT_EQ(measure_path_size(dir / "a" / "sub", seen).value(), 0u) << "already counted through a";
  EXPECT_EQ(measure_path_size(dir / "missing", seen).value(), 0u);
}

TEST(DownloadStagingGuard, RemovesItsFolderWhenDropped) {
  base::TempDirectory dir;
  base::testing::write_file_text(dir / "staging" / "part" / "video.part", "partial");
  { DownloadStagingGuard guard(dir / "staging"); }
  EXPECT_FALSE(fs::exists(dir / "staging"));
  { DownloadStagingGuard already_gone(dir / "staging"); }
}

}  // namespace
}  // namespace veltra::core

namespace veltra::core {
namespace {

// Reservations for downloads read the configured limit from a real configuration store.
class ReserveDownloadSpaceTest : public base::testing::TempAppPathsTest {
 protected:
  ReserveDownloadSpaceTest() {
    fs::create_directories(root / ".veltra");
    auto db_path = base::workspace_file_db_path(root).value();
    EXPECT_TRUE(base::prepare_database(db_path, base::MAIN_SCHEMA_SQL));
    EXPECT_TRUE(prune_workspace_video_cache(root));
    db.emplace(base::Connection::open(db_path).value());
  }
  base::Result<std::uint64_t> reserve(std::optional<std::uint64_t> expected) {
    return reserve_download_space({expected, root / "download.mp4.part"},
                                  SpaceProtectionRequest{runtime, root, *db, {root / "download.mp4.part"}, 0, 0, std::nullopt, {}});
  }
  fs::path root = dir / "workspace";
  std::optional<base::Connection> db;
  SpaceRuntime runtime;
};

TEST_F(ReserveDownloadSpaceTest, ReservesWhatThePartialDownloadStillLacks) {
  ASSERT_TRUE(init_config_store());
  auto stored = set_config_value(kProjectSpaceLimitKey, 1);
  ASSERT_TRUE(stored) << stored.error().message;
  base::testing::write_file_text(root / "download.mp4.part", std::string(4000, 'p'));
  const std::uint64_t in_use = measure_managed_space(root, *db, {root / "download.mp4.part"}).value();

  auto partial = reserve(10'000);
  ASSERT_TRUE(partial) << partial.error().message;
  EXPECT_EQ(*partial, in_use + 6000);

  auto unknown = reserve(std::nullopt);
  ASSERT_TRUE(unknown) << unknown.error().message;
  EXPECT_EQ(*unknown, in_use + 10'000'000) << "1 % of a 1 GB limit";

  auto too_large = reserve(1'000'004'001);
  ASSERT_FALSE(too_large);
  EXPECT_EQ(too_large.error().message, base::translate("space.video_too_large"));
}

}  // namespace
}  // namespace veltra::core
