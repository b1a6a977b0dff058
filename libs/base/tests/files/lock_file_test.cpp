// Lock files against real second processes (util-linux flock(1)): exclusion, release, waiting, and
// that a child started while the lock is held does not keep it.
#include "veltra/base/files/lock_file.hpp"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <optional>
#include <string>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/process/child_process.hpp"

extern char** environ;

namespace veltra::base {
namespace {

// Exit status of `flock -n <path> true`: 0 when a second process could take the lock, 1 when not.
int second_process_try_lock(const std::filesystem::path& path) {
  auto result = run_process({"flock", {"-n", "-E", "1", path.string(), "true"}});
  EXPECT_TRUE(result) << result.error().message;
  return result && result->status.exit_code ? *result->status.exit_code : -1;
}

TEST(LockFile, ExcludesOtherHoldersUntilReleased) {
  TempDirectory dir;
  auto path = dir / "db.executor.lock";
  {
    auto lock = LockFile::try_acquire(path);
    ASSERT_TRUE(lock) << lock.error().message;
    ASSERT_TRUE(lock->has_value());
    EXPECT_EQ((*lock)->path(), path);

    EXPECT_EQ(second_process_try_lock(path), 1);
    // A second open in the same process is excluded too (flock, not fcntl record locks).
    auto second = LockFile::try_acquire(path);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_FALSE(second->has_value());

    // Moving the lock keeps it held.
    LockFile moved = std::move(**lock);
    lock->reset();
    EXPECT_EQ(second_process_try_lock(path), 1);
  }
  EXPECT_EQ(second_process_try_lock(path), 0);
  EXPECT_TRUE(std::filesystem::exists(path)) << "the lock file is kept";
  auto again = LockFile::try_acquire(path);
  ASSERT_TRUE(again && again->has_value());
}

// Exit status of `flock -s -n <path> true`: 0 when a second process could take a shared lock.
int second_process_try_shared_lock(const std::filesystem::path& path) {
  auto result = run_process({"flock", {"-s", "-n", "-E", "1", path.string(), "true"}});
  EXPECT_TRUE(result) << result.error().message;
  return result && result->status.exit_code ? *result->status.exit_code : -1;
}

TEST(LockFile, SharedHoldersCoexistAndKeepExclusiveOut) {
  TempDirectory dir;
  auto path = dir / "lease.lock";
  {
    auto first = LockFile::try_acquire(path, LockMode::shared);
    ASSERT_TRUE(first && first->has_value());
    auto second = LockFile::acquire(path, LockMode::shared);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_EQ(second_process_try_shared_lock(path), 0);
    EXPECT_EQ(second_process_try_lock(path), 1);
    auto exclusive = LockFile::try_acquire(path, LockMode::exclusive);
    ASSERT_TRUE(exclusive);
    EXPECT_FALSE(exclusive->has_value()) << "a shared holder in this process keeps an exclusive one out";
  }
  {
    auto exclusive = LockFile::try_acquire(path);
    ASSERT_TRUE(exclusive && exclusive->has_value());
    auto shared = LockFile::try_acquire(path, LockMode::shared);
    ASSERT_TRUE(shared);
    EXPECT_FALSE(shared->has_value()) << "an exclusive holder keeps shared ones out";
    EXPECT_EQ(second_process_try_shared_lock(path), 1);
  }
  EXPECT_EQ(second_process_try_lock(path), 0);
}

TEST(LockFile, TryAcquireSeesAnotherProcessHoldingIt) {
  TempDirectory dir;
  auto path = dir / "config.store.lock";
  SpawnOptions options;
  options.stdin_mode = StdioMode::pipe;
  auto holder = ChildProcess::spawn({"flock", {path.string(), "sh", "-c", "echo locked; read line; exit 0"}}, options);
  ASSERT_TRUE(holder) << holder.error().message;
  auto ready = holder->read_line(OutputStream::standard_output);
  ASSERT_TRUE(ready && ready->value_or("") == "locked");

  auto busy = LockFile::try_acquire(path);
  ASSERT_TRUE(busy) << busy.error().message;
  EXPECT_FALSE(busy->has_value());

  // acquire() waits for the holder; let it go once the waiter is on its way.
  std::optional<Result<LockFile>> waited;
  std::jthread waiter([&] { waited = LockFile::acquire(path); });
  holder->close_stdin();
  waiter.join();
  ASSERT_TRUE(*waited) << waited->error().message;
  EXPECT_EQ(holder->wait()->exit_code, 0);
  EXPECT_EQ(second_process_try_lock(path), 1);
}

TEST(LockFile, ChildStartedWhileHoldingDoesNotKeepIt) {
  TempDirectory dir;
  auto path = dir / "db.cli-worker.lock";
  // A raw posix_spawn, without the descriptor clean-up of ChildProcess: only close-on-exec on the
  // lock's own descriptor keeps it out of this child.
  pid_t child = -1;
  {
    auto lock = LockFile::acquire(path);
    ASSERT_TRUE(lock) << lock.error().message;
    char program[] = "/bin/sleep";
    char seconds[] = "100";
    char* argv[] = {program, seconds, nullptr};
    ASSERT_EQ(::posix_spawn(&child, program, nullptr, nullptr, argv, environ), 0);
  }
  EXPECT_EQ(second_process_try_lock(path), 0) << "the child kept the lock";
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(LockFile, UnopenablePathIsAnError) {
  TempDirectory dir;
  auto path = dir / "missing" / "db.analytics.lock";
  auto tried = LockFile::try_acquire(path);
  ASSERT_FALSE(tried);
  EXPECT_EQ(tried.error().message, "failed to lock " + path.string() + ": cannot open it: No such file or directory");
  auto waited = LockFile::acquire(path);
  ASSERT_FALSE(waited);
  EXPECT_EQ(waited.error().message, tried.error().message);
}

}  // namespace
}  // namespace veltra::base
