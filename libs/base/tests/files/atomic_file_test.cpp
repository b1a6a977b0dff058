// Atomic whole-file replacement on real files, including a process killed between the write and the
// rename.
#include "veltra/base/files/atomic_file.hpp"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "veltra/test_support/file_text.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::base {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;

std::vector<std::string> entries_of(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(WriteFileAtomically, CreatesAndReplacesWithTheGivenMode) {
  TempDirectory dir;
  auto path = dir / "preferences.json";
  std::string binary("a\0b\nc", 5);
  ASSERT_TRUE(write_file_atomically(path, binary, 0600));
  EXPECT_EQ(file_text(path), binary);
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  ASSERT_TRUE(write_file_atomically(path, "{\"theme\":\"dark\"}"));
  EXPECT_EQ(file_text(path), "{\"theme\":\"dark\"}");
  ASSERT_TRUE(write_file_atomically(path, ""));
  EXPECT_EQ(file_text(path), "");
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"preferences.json"}) << "a temporary file was left";
}

TEST(WriteFileAtomically, FailureBeforeTheRenameKeepsTheOldContent) {
  TempDirectory dir;
  auto path = dir / "recovery.json";
  ASSERT_TRUE(write_file_atomically(path, "old"));
  std::filesystem::path seen_temp;
  AtomicWriteHooks hooks;
  hooks.before_rename = [&](const std::filesystem::path& temp) -> Result<void> {
    seen_temp = temp;
    EXPECT_EQ(file_text(temp), "new") << "the hook runs after the whole content is written";
    EXPECT_EQ(temp.parent_path(), dir.path()) << "the temporary file lives beside the target";
    return fail("disk full (injected)");
  };
  auto result = write_file_atomically(path, "new", 0644, hooks);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message,
            "failed to write " + path.string() + ": interrupted before the rename: disk full (injected)");
  EXPECT_EQ(file_text(path), "old");
  EXPECT_FALSE(std::filesystem::exists(seen_temp));
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"recovery.json"});
}

TEST(WriteFileAtomically, FailedRenameRemovesTheTemporaryFile) {
  TempDirectory dir;
  std::filesystem::create_directory(dir / "taken");
  std::ofstream(dir / "taken" / "inside") << "x";
  auto result = write_file_atomically(dir / "taken", "new");
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error().message, HasSubstr("cannot rename"));
  EXPECT_EQ(entries_of(dir.path()), std::vector<std::string>{"taken"});
}

TEST(WriteFileAtomically, ErrorsNameWhatFailed) {
  TempDirectory dir;
  auto missing = dir / "missing" / "file.json";
  auto result = write_file_atomically(missing, "x");
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().message, "failed to write " + missing.string() + ": cannot create a temporary file in " +
                                        (dir / "missing").string() + ": No such file or directory");
  auto no_name = write_file_atomically(dir.path() / "", "x");
  ASSERT_FALSE(no_name);
  EXPECT_THAT(no_name.error().message, HasSubstr("the path does not name a file"));
}

TEST(WriteFileAtomically, ProcessKilledBeforeTheRenameLeavesTheOldContent) {
  TempDirectory dir;
  auto path = dir / "session.json";
  ASSERT_TRUE(write_file_atomically(path, "old content"));

  pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    AtomicWriteHooks hooks;
    hooks.before_rename = [](const std::filesystem::path&) -> Result<void> {
      ::raise(SIGKILL);
      return {};
    };
    (void)write_file_atomically(path, "new content", 0644, hooks);
    ::_exit(0);  // reached only if the kill did not happen
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the writer was not killed in the hook";

  EXPECT_EQ(file_text(path), "old content");
  // What the killed writer leaves is a hidden temporary file holding the complete new content.
  auto names = entries_of(dir.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_THAT(names[0], StartsWith(".session.json."));
  EXPECT_EQ(file_text(dir / names[0]), "new content");
}

}  // namespace
}  // namespace veltra::base
