// The engine program's command line, exit statuses, standard streams and parent watchdog.
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

#include "engine_process.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace tessary::testing {
namespace {

class CommandLineTest : public ::testing::Test {
 protected:
  struct Outcome {
    int status;
    std::string out;
    std::string err;
  };

  Outcome run(const std::vector<std::string>& args) {
    const int status = run_program(engine_binary(), args, dir_ / "out", dir_ / "err");
    return {status, read_file_text(dir_ / "out"), read_file_text(dir_ / "err")};
  }

  veltra::base::TempDirectory temp_;
  std::filesystem::path dir_ = temp_.path();
};

constexpr const char* usage_text = "Usage: tessary-engine serve | --version\n";

TEST_F(CommandLineTest, InformationalSwitchesPrintOneLineAndExitZero) {
  EXPECT_EQ(run({"--version"}).out, "tessary-engine 0.1.0-local.20261117 cpu\n");
  EXPECT_EQ(run({"--version"}).status, 0);
  EXPECT_EQ(run({"--runtime-info"}).out, "{\"backend\":\"cpu\",\"bundle_id\":\"\",\"bundled_dlls\":[]}\n");
  const Outcome prepared = run({"--prepare-runtime"});
  EXPECT_EQ(prepared.status, 0);
  EXPECT_EQ(prepared.out, "{\"backend\":\"cpu\",\"bundle_id\":\"\",\"bundled_dlls\":[],\"cache_dir\":\"\"}\n");
}

TEST_F(CommandLineTest, UsageErrorsPrintTheUsageAndExitTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--version", "serve"},
      {"serve", "--version"},
      {"serve", "--parent-pid"},
      {"serve", "--parent", "12"},
      {"serve", "--parent-pid", "12", "more"},
      {"--parent-pid", "12", "serve"},
      {"Serve"},
  };
  for (const auto& args : cases) {
    const Outcome outcome = run(args);
    EXPECT_EQ(outcome.status, 2) << ::testing::PrintToString(args);
    EXPECT_EQ(outcome.err, usage_text) << ::testing::PrintToString(args);
    EXPECT_EQ(outcome.out, "") << ::testing::PrintToString(args);
  }
}

TEST_F(CommandLineTest, InvalidParentNumbersExitTwoSilently) {
  for (const std::string value : {"0", "1", "12x", "", "x", "-", "99999999999", " +", "1.5"}) {
    const Outcome outcome = run({"serve", "--parent-pid", value});
    EXPECT_EQ(outcome.status, 2) << "'" << value << "'";
    EXPECT_EQ(outcome.err, "") << "'" << value << "'";
  }
}

TEST_F(CommandLineTest, ParentThatCannotBeOpenedExitsThree) {
  // A process that has ended and been reaped: its number names no process any more.
  pid_t gone = 0;
  {
    EngineProcess child({}, "/dev/null", "/bin/true");
    gone = child.pid();
    ASSERT_EQ(child.wait(), 0);
  }
  for (const std::string& value : std::vector<std::string>{std::to_string(gone), "-5", " 2147483647", "4294967295"}) {
    const Outcome outcome = run({"serve", "--parent-pid", value});
    EXPECT_EQ(outcome.status, 3) << value;
    EXPECT_EQ(outcome.err, "") << value;
  }
}

TEST_F(CommandLineTest, ServeEndsWithZeroAtTheEndOfInput) {
  EngineProcess engine({"serve"});
  engine.close_input();
  EXPECT_FALSE(engine.read_line().has_value());
  EXPECT_EQ(engine.wait(), 0);

  // Leading white space and a plus sign are allowed in the parent's number.
  EngineProcess watched({"serve", "--parent-pid", " +" + std::to_string(::getpid())});
  EXPECT_EQ(watched.call(request("info"))["ok"], true);
  watched.close_input();
  EXPECT_EQ(watched.wait(), 0);
}

TEST_F(CommandLineTest, LibraryOutputGoesToStandardErrorNotToTheReplies) {
  EngineProcess engine({"serve"}, dir_ / "err");
  ASSERT_EQ(engine.call(request("info"))["ok"], true);
  // Once serving, descriptor 1 is the engine's standard error; the replies have their own descriptor.
  const auto fd_target = [&](int fd) {
    return std::filesystem::read_symlink("/proc/" + std::to_string(engine.pid()) + "/fd/" + std::to_string(fd));
  };
  EXPECT_EQ(fd_target(1), fd_target(2));
  EXPECT_EQ(fd_target(1), dir_ / "err");
}

TEST_F(CommandLineTest, EngineEndsWithZeroWhenItsParentEnds) {
  // The parent is a shell that starts the engine, prints its number and waits on a gate pipe; closing
  // the gate ends the shell. This test process adopts the orphaned engine (child subreaper) to read its
  // exit status. The engine is inside a request whose payload never arrives when its parent goes.
  ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
  int input[2];
  int gate[2];
  int report[2];
  ASSERT_EQ(::pipe(input), 0);
  ASSERT_EQ(::pipe(gate), 0);
  ASSERT_EQ(::pipe(report), 0);
  const pid_t shell = ::fork();
  ASSERT_GE(shell, 0);
  if (shell == 0) {
    ::dup2(input[0], 3);
    ::dup2(gate[0], 4);
    ::dup2(report[1], STDOUT_FILENO);
    ::close(input[1]);
    ::close(gate[1]);
    ::close(report[0]);
    const char* script = "\"$0\" serve --parent-pid $$ <&3 >/dev/null 2>&1 3<&- 4<&- & echo $!; exec >&-; read -r _ <&4";
    ::execl("/bin/sh", "sh", "-c", script, engine_binary().c_str(), nullptr);
    ::_exit(127);
  }
  ::close(input[0]);
  ::close(gate[0]);
  ::close(report[1]);
  char digits[32] = {};
  ASSERT_GT(::read(report[0], digits, sizeof digits - 1), 0);
  ::close(report[0]);
  const pid_t engine = static_cast<pid_t>(std::stol(digits));

  // The parent may only go once the engine watches it (an engine that finds its parent already gone
  // at start-up ends with 3 instead): wait for the engine to hold the parent's process handle.
  const auto watching = [engine] {
    std::error_code ec;
    for (const auto& fd : std::filesystem::directory_iterator("/proc/" + std::to_string(engine) + "/fd", ec)) {
      std::error_code link_ec;
      if (std::filesystem::read_symlink(fd.path(), link_ec) == "anon_inode:[pidfd]") return true;
    }
    return false;
  };
  for (int attempt = 0; attempt < 3000 && !watching(); ++attempt) {
    ::usleep(10000);
  }
  ASSERT_TRUE(watching()) << "the engine never started watching its parent";

  // Busy: a request that announces a payload which is never sent.
  const std::string request = R"({"version":1,"id":1,"op":"info","pcm_f32le_bytes":400})" "\n";
  ASSERT_EQ(::write(input[1], request.data(), request.size()), static_cast<ssize_t>(request.size()));
  ::usleep(100000);

  ::close(gate[1]);
  int raw = 0;
  ASSERT_EQ(::waitpid(shell, &raw, 0), shell);
  // The engine is now this process's child. Bound the wait so that a missing watchdog fails the test
  // instead of hanging it.
  pid_t reaped = 0;
  for (int attempt = 0; attempt < 3000 && reaped == 0; ++attempt) {
    reaped = ::waitpid(engine, &raw, WNOHANG);
    if (reaped == 0) {
      ::usleep(10000);
    }
  }
  if (reaped == 0) {
    ::kill(engine, SIGKILL);
    ::waitpid(engine, &raw, 0);
    FAIL() << "the engine outlived its parent";
  }
  ASSERT_EQ(reaped, engine);
  ASSERT_TRUE(WIFEXITED(raw));
  EXPECT_EQ(WEXITSTATUS(raw), 0);
  ::close(input[1]);
}

}  // namespace
}  // namespace tessary::testing
