// The process-starting seam: the system runner starts real programs exactly as the child-process
// functions do, and the fake runner stands in for them in a module that takes a runner, recording
// what it was asked to start and answering from its script.
#include "veltra/base/process/process_runner.hpp"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "veltra/test_support/fake_process_runner.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::base {
namespace {

using namespace std::chrono_literals;

ProcessCommand shell(std::string script) { return {"/bin/sh", {"-c", std::move(script)}}; }

// What a module that starts a program does with its runner: runs `<program> -version` and takes the
// version from the first line of its output ("<name> version <version> ...").
Result<std::string> probe_version(ProcessRunner& runner, const std::string& program) {
  RunOptions options;
  std::vector<std::string> lines;
  options.on_stdout_line = [&lines](std::string_view line) { lines.emplace_back(line); };
  options.timeout = 10s;
  auto output = runner.run({program, {"-version"}}, options);
  if (!output) return fail(fmt::format("{} could not be started: {}", program, output.error().message));
  if (!output->status.success()) {
    return fail(fmt::format("{} -version {}: {}", program, output->status.describe(), output->stderr_text));
  }
  if (lines.empty()) return fail(fmt::format("{} -version printed nothing", program));
  const std::string& first = lines.front();
  const std::size_t at = first.find(" version ");
  if (at == std::string::npos) return fail(fmt::format("{} -version printed \"{}\"", program, first));
  const std::size_t start = at + 9;
  return first.substr(start, first.find(' ', start) - start);
}

TEST(SystemProcessRunner, StartsRealProgramsAsTheChildProcessFunctionsDo) {
  ProcessRunner& runner = system_process_runner();

  // A real program on a real pipe: exit status, both streams and the line callback.
  RunOptions options;
  std::vector<std::string> lines;
  options.on_stdout_line = [&lines](std::string_view line) { lines.emplace_back(line); };
  auto ran = runner.run(shell("printf 'one\\r\\ntwo'; echo oops >&2; exit 3"), options);
  ASSERT_TRUE(ran) << ran.error().message;
  EXPECT_EQ(ran->status.exit_code, 3);
  EXPECT_EQ(ran->stdout_text, "one\r\ntwo");
  EXPECT_EQ(ran->stderr_text, "oops\n");
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two"}));

  // The same start failure as run_process.
  auto missing = runner.run({"/nonexistent/veltra-program", {}}, {});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, run_process({"/nonexistent/veltra-program", {}}).error().message);

  // A child the caller owns and talks to.
  SpawnOptions pipes;
  pipes.stdin_mode = StdioMode::pipe;
  auto child = runner.spawn(shell("read word; echo \"got $word\""), pipes);
  ASSERT_TRUE(child) << child.error().message;
  ASSERT_TRUE(child->write_stdin("hello\n"));
  child->close_stdin();
  EXPECT_EQ(child->read_line(OutputStream::standard_output).value(), "got hello");
  EXPECT_TRUE(child->wait().value().success());

  // A detached start really runs the program.
  TempDirectory dir;
  const auto marker = dir / "detached";
  auto pid = runner.spawn_detached(shell(fmt::format("echo done > '{0}.part' && mv '{0}.part' '{0}'", marker.string())), {});
  ASSERT_TRUE(pid) << pid.error().message;
  EXPECT_GT(*pid, 0);
  for (int attempt = 0; attempt < 500 && !std::filesystem::exists(marker); ++attempt) std::this_thread::sleep_for(10ms);
  std::string text;
  std::getline(std::ifstream(marker), text);
  EXPECT_EQ(text, "done");
}

TEST(SystemProcessRunner, ServesTheModuleThatTakesARunner) {
  TempDirectory dir;
  const auto program = dir / "fake-tool";
  std::ofstream(program) << "#!/bin/sh\necho \"fake-tool version 6.0-test Copyright\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);
  EXPECT_EQ(probe_version(system_process_runner(), program.string()).value(), "6.0-test");
}

TEST(FakeProcessRunner, RecordsCommandsAndAnswersFromItsScript) {
  struct Case {
    std::string name;
    std::optional<FakeProcessRunner::Reply> reply;  // nullopt: nothing scripted
    std::string version;                            // empty: the probe fails
    std::string error;
  };
  const std::vector<Case> cases = {
      {"version on the first line", FakeProcessRunner::exits(0, "ffmpeg version 5.1.6 Copyright\r\nbuilt with gcc\n"),
       "5.1.6", ""},
      {"exit status and standard error", FakeProcessRunner::exits(1, "", "libavutil missing"), "",
       "ffmpeg -version exited with status 1: libavutil missing"},
      {"killed", [] {
         auto reply = FakeProcessRunner::exits(0);
         reply.output.status = ExitStatus{std::nullopt, SIGKILL};
         return reply;
       }(),
       "", "ffmpeg -version killed by signal 9 (Killed): "},
      {"unexpected output", FakeProcessRunner::exits(0, "usage: ffmpeg [options]"), "",
       "ffmpeg -version printed \"usage: ffmpeg [options]\""},
      {"start failure", FakeProcessRunner::fails("failed to start ffmpeg: No such file or directory"), "",
       "ffmpeg could not be started: failed to start ffmpeg: No such file or directory"},
      {"nothing scripted", std::nullopt, "", "ffmpeg could not be started: no scripted reply for ffmpeg"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeProcessRunner fake;
    if (c.reply) fake.script_run("ffmpeg", *c.reply);
    auto version = probe_version(fake, "ffmpeg");
    if (c.version.empty()) {
      ASSERT_FALSE(version);
      EXPECT_EQ(version.error().message, c.error);
    } else {
      ASSERT_TRUE(version) << version.error().message;
      EXPECT_EQ(*version, c.version);
    }
    const auto calls = fake.calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, FakeProcessRunner::CallKind::run);
    EXPECT_EQ(calls[0].command.program, "ffmpeg");
    EXPECT_EQ(calls[0].command.arguments, std::vector<std::string>{"-version"});
  }
}

TEST(FakeProcessRunner, RepliesArePerProgramInOrderAndStartsGetARealStandIn) {
  FakeProcessRunner fake;
  fake.script_run("yt-dlp", FakeProcessRunner::exits(0, "first"));
  fake.script_run("yt-dlp", FakeProcessRunner::exits(2, "second"));
  fake.script_run("ffprobe", FakeProcessRunner::exits(0, "probe"));
  fake.script_start("tessary-engine", shell("read request; echo \"ready $request\""));
  fake.script_start("tessary-engine", fail("failed to start tessary-engine: Permission denied"));

  RunOptions in_dir;
  in_dir.working_directory = "/work/space";
  in_dir.environment_set = {{"LANG", "C"}};
  EXPECT_EQ(fake.run({"ffprobe", {"a.mp4"}}, {}).value().stdout_text, "probe");
  EXPECT_EQ(fake.run({"yt-dlp", {"-J", "url"}}, in_dir).value().stdout_text, "first");
  EXPECT_EQ(fake.run({"yt-dlp", {"url"}}, {}).value().status.exit_code, 2);
  EXPECT_FALSE(fake.run({"yt-dlp", {"url"}}, {})) << "the script is used up";

  SpawnOptions pipes;
  pipes.stdin_mode = StdioMode::pipe;
  auto engine = fake.spawn({"tessary-engine", {"--serve"}}, pipes);
  ASSERT_TRUE(engine) << engine.error().message;
  ASSERT_TRUE(engine->write_stdin("transcribe\n"));
  EXPECT_EQ(engine->read_line(OutputStream::standard_output).value(), "ready transcribe");
  EXPECT_TRUE(engine->wait().value().success());
  auto refused = fake.spawn({"tessary-engine", {"--serve"}}, pipes);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "failed to start tessary-engine: Permission denied");

  const auto calls = fake.calls();
  ASSERT_EQ(calls.size(), 6u);
  EXPECT_EQ(calls[1].command.arguments, (std::vector<std::string>{"-J", "url"}));
  EXPECT_EQ(calls[1].setup.working_directory, std::filesystem::path("/work/space"));
  EXPECT_EQ(calls[1].setup.environment_set.at("LANG"), "C");
  EXPECT_EQ(calls[4].kind, FakeProcessRunner::CallKind::spawn);
  EXPECT_EQ(calls[4].command.program, "tessary-engine") << "the command asked for, not the stand-in";
  EXPECT_EQ(calls[4].command.arguments, std::vector<std::string>{"--serve"});
}

}  // namespace
}  // namespace veltra::base
