// Runs the built veltra-cli and checks what its entry prints for --version, --help and --lang.
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/test_support/fake_crash_collector.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

struct CliRun {
  int status = -1;
  std::string out;
  std::string err;
};

// Runs veltra-cli with `args` in a private HOME and data directory, with `environment` added.
CliRun run_cli(const std::vector<std::string>& args, const std::map<std::string, std::string>& environment = {}) {
  static const veltra::base::TempDirectory home;
  veltra::base::RunOptions options;
  options.environment_set["HOME"] = home.path().string();
  options.environment_set["XDG_DATA_HOME"] = (home.path() / "data").string();
  options.environment_unset.push_back("SENTRY_DSN");
  for (const auto& [name, value] : environment) options.environment_set[name] = value;
  auto output = veltra::base::run_process({VELTRA_CLI_PATH, args}, options);
  EXPECT_TRUE(output) << (output ? "" : output.error().message);
  if (!output) return {};
  return {output->status.exit_code.value_or(-1), output->stdout_text, output->stderr_text};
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

TEST(CliEntry, CommandRunsReportCrashesUnlessAProfileIsNamed) {
  veltra::base::testing::FakeCollector collector;
  CliRun run = run_cli({"workspace", "list"}, {{"SENTRY_DSN", collector.dsn()}});
  EXPECT_EQ(run.status, 2);
  // One release-health session: started with the client, ended when the program ended.
  const auto sessions = collector.wait_for_sessions(2);
  ASSERT_EQ(sessions.size(), 2u);
  EXPECT_EQ(sessions[0].at("status"), "ok");
  EXPECT_EQ(sessions[1].at("status"), "exited");
  EXPECT_EQ(sessions[1].at("attrs").at("release"), "miravo@0.7.1");

  // Help and version runs, and runs under a profile, start no crash reporting.
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"--version"}, {"--help"}, {"--profile", "dev", "workspace", "list"}}) {
    run_cli(args, {{"SENTRY_DSN", collector.dsn()}});
  }
  EXPECT_EQ(collector.sessions().size(), 2u);
}

}  // namespace
