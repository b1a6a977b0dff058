// Runs the built veltra-cli and checks what its entry prints for --version, --help and --lang.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

extern char** environ;

namespace {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs veltra-cli with `args`, its standard output and error going to files that are read back.
CliRun run_cli(const std::vector<std::string>& args) {
  const veltra::base::TempDirectory dir;
  const std::filesystem::path out = dir / "stdout";
  const std::filesystem::path err = dir / "stderr";
  std::vector<char*> argv;
  std::string program = VELTRA_CLI_PATH;
  argv.push_back(program.data());
  std::vector<std::string> copies = args;
  for (auto& arg : copies) argv.push_back(arg.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = 0;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  CliRun run;
  if (spawned != 0) {
    ADD_FAILURE() << "cannot start " << program << ": error " << spawned;
    return run;
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  run.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  run.out = veltra::base::testing::read_file_text(out);
  run.err = veltra::base::testing::read_file_text(err);
  std::filesystem::remove(out);
  std::filesystem::remove(err);
  return run;
}

TEST(CliEntry, VersionHelpAndLanguage) {
  using veltra::base::translate;
  const std::string version_zh =
      "维拉总结 Veltra 0.7.1\n\n下载视频、转录文稿、提炼总结，快速掌握视频重点，提升学习效率。\n";
  const std::string version_en =
      "维拉总结 Veltra 0.7.1\n\n"
      "Download videos, transcribe speech, and summarize the key points to learn more efficiently.\n";
  const std::string help_en = translate("rust.cli.help", "en") + "\n";
  const std::string help_zh = translate("rust.cli.help", "zh") + "\n";
  ASSERT_TRUE(help_en.starts_with("Veltra CLI\n"));
  ASSERT_TRUE(help_zh.starts_with("veltra 命令行工具\n"));

  struct Case {
    std::vector<std::string> args;
    int status;
    std::string out;
    std::string err;
  };
  const Case cases[] = {
      {{"--version"}, 0, version_zh, ""},
      {{"-v"}, 0, version_zh, ""},
      {{"--version", "--lang", "en"}, 0, version_en, ""},
      {{"--lang", "zh", "-v"}, 0, version_zh, ""},
      {{"--lang", "en", "--help", "--version"}, 0, version_en, ""},
      {{}, 0, help_en, ""},
      {{"--help"}, 0, help_en, ""},
      {{"-h", "--lang", "zh"}, 0, help_zh, ""},
      {{"--lang", "zh"}, 0, help_zh, ""},
      {{"--lang", "en", "--lang", "xx", "-h"}, 0, help_en, ""},  // only the first --lang counts
      // Values other than exactly "zh" or "en" are refused, in the language they normalise to.
      {{"--lang", "ZH", "--version"}, 2, "", "参数无效或缺失：--lang\n"},
      {{"--lang", "zh-CN", "-h"}, 2, "", "参数无效或缺失：--lang\n"},
      {{"--lang", "fr", "--version"}, 2, "", "Invalid or missing argument: --lang\n"},
      {{"--lang", "", "--version"}, 2, "", "Invalid or missing argument: --lang\n"},
      {{"--version", "--lang"}, 2, "", "Invalid or missing argument: --lang\n"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const auto& arg : c.args) shown += "[" + arg + "] ";
    SCOPED_TRACE(shown);
    CliRun run = run_cli(c.args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

TEST(CliEntry, CommandsAreRefusedUntilAvailable) {
  for (const auto& [args, prefix] : {std::pair<std::vector<std::string>, std::string>{{"workspace", "list"},
                                                                                     "Operation failed: "},
                                     {{"--lang", "zh", "import", "a.mp4"}, "操作失败："}}) {
    CliRun run = run_cli(args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_TRUE(run.err.starts_with(prefix)) << run.err;
    EXPECT_NE(run.err.find("--help"), std::string::npos) << run.err;
  }
}

}  // namespace
