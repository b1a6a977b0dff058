// Child processes against real programs: exit statuses, pipes under load, line callbacks, timeouts
// and cancellation reaching grandchildren, descriptor hygiene, and the detached worker start.
#include "veltra/base/process/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/files/lock_file.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::base {
namespace {

using testing::read_file_text;

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

ProcessCommand shell(std::string script) { return {"/bin/sh", {"-c", std::move(script)}}; }

// Makes this test process the reaper of its orphaned descendants, so that a grandchild whose parent
// died is reaped here (and can be waited for) whatever init does.
void adopt_orphans() { ASSERT_EQ(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }

// True once the descendant `pid` no longer runs (reaping it when it was re-parented here). Gives up
// after a generous bound so that a surviving process fails the test instead of hanging it.
bool process_ends(pid_t pid) {
  for (int attempt = 0; attempt < 2000; ++attempt) {
    int status = 0;
    pid_t reaped = ::waitpid(pid, &status, WNOHANG);
    if (reaped == pid) return true;
    if (reaped < 0 && errno == ECHILD && !std::filesystem::exists(fmt::format("/proc/{}", pid))) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

pid_t first_pid_in(std::string_view text) { return static_cast<pid_t>(std::stol(std::string(text))); }

// Bytes that are not all alike, so that a reordered or dropped chunk shows.
std::string sample_bytes(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

TEST(RunProcess, ReportsExitCodesAndSignals) {
  struct Case {
    std::string script;
    std::optional<int> exit_code;
    std::optional<int> signal;
    std::string description;
  };
  const Case cases[] = {
      {"exit 0", 0, {}, "exited with status 0"},
      {"exit 3", 3, {}, "exited with status 3"},
      {"exit 255", 255, {}, "exited with status 255"},
      {"kill -TERM $$", {}, SIGTERM, "killed by signal 15 (Terminated)"},
      {"kill -KILL $$", {}, SIGKILL, "killed by signal 9 (Killed)"},
  };
  for (const auto& c : cases) {
    auto result = run_process(shell(c.script));
    ASSERT_TRUE(result) << result.error().message;
    EXPECT_EQ(result->status.exit_code, c.exit_code) << c.script;
    EXPECT_EQ(result->status.signal, c.signal) << c.script;
    EXPECT_EQ(result->status.describe(), c.description) << c.script;
    EXPECT_EQ(result->status.success(), c.exit_code == 0) << c.script;
    EXPECT_FALSE(result->timed_out);
    EXPECT_FALSE(result->cancelled);
  }
}

TEST(RunProcess, DrainsLargeOutputOnBothStreams) {
  // Several MB on stderr before anything on stdout: reading one stream to its end first deadlocks.
  auto result = run_process(
      shell("head -c 4000000 /dev/zero | tr '\\0' e >&2; head -c 5000000 /dev/zero | tr '\\0' o"));
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->status.exit_code, 0);
  EXPECT_EQ(result->stdout_text, std::string(5000000, 'o'));
  EXPECT_EQ(result->stderr_text, std::string(4000000, 'e'));
}

TEST(RunProcess, FeedsStdinWhileDrainingBothStreams) {
  // tee echoes its input on both streams while input is still arriving: writing all of stdin before
  // reading deadlocks as soon as the pipes fill.
  std::string input = sample_bytes(6 * 1024 * 1024);
  RunOptions options;
  options.stdin_mode = StdioMode::pipe;
  options.stdin_data = input;
  auto result = run_process(shell("tee /dev/stderr"), options);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->status.exit_code, 0);
  EXPECT_TRUE(result->stdout_text == input) << "stdout differs, " << result->stdout_text.size() << " bytes";
  EXPECT_TRUE(result->stderr_text == input) << "stderr differs, " << result->stderr_text.size() << " bytes";
}

TEST(RunProcess, StdinIsClosedAfterTheData) {
  RunOptions options;
  options.stdin_mode = StdioMode::pipe;
  options.stdin_data = "three\nlines\nhere";
  auto result = run_process({"/usr/bin/wc", {"-l"}}, options);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->stdout_text, "2\n");

  // A program that does not read its input is not an error, and SIGPIPE does not reach this process.
  options.stdin_data = sample_bytes(4 * 1024 * 1024);
  auto ignored = run_process(shell("exit 0"), options);
  ASSERT_TRUE(ignored) << ignored.error().message;
  EXPECT_EQ(ignored->status.exit_code, 0);
}

TEST(RunProcess, CallsLineCallbacksPerStream) {
  std::vector<std::string> out_lines;
  std::vector<std::string> err_lines;
  RunOptions options;
  options.on_stdout_line = [&](std::string_view line) { out_lines.emplace_back(line); };
  options.on_stderr_line = [&](std::string_view line) { err_lines.emplace_back(line); };
  // A line far longer than one read, CRLF endings, an empty line and an unterminated last line.
  auto result = run_process(
      shell("head -c 300000 /dev/zero | tr '\\0' x; printf '\\ntwo\\r\\n\\nlast'; printf 'e1\\ne2\\n' >&2"),
      options);
  ASSERT_TRUE(result) << result.error().message;
  ASSERT_EQ(out_lines.size(), 4u);
  EXPECT_EQ(out_lines[0], std::string(300000, 'x'));
  EXPECT_EQ(out_lines[1], "two");
  EXPECT_EQ(out_lines[2], "");
  EXPECT_EQ(out_lines[3], "last");
  EXPECT_EQ(err_lines, (std::vector<std::string>{"e1", "e2"}));
  // The captured text is kept whole beside the callbacks.
  std::string expected_stdout(300000, 'x');
  expected_stdout += "\ntwo\r\n\nlast";
  EXPECT_EQ(result->stdout_text, expected_stdout);
  EXPECT_EQ(result->stderr_text, "e1\ne2\n");
}

TEST(RunProcess, TimeoutKillsTheWholeGroup) {
  adopt_orphans();
  RunOptions options;
  options.timeout = 300ms;
  auto result = run_process(shell("sleep 100 & echo $!; sleep 100"), options);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->timed_out);
  EXPECT_FALSE(result->cancelled);
  EXPECT_EQ(result->status.signal, SIGTERM);
  EXPECT_TRUE(process_ends(first_pid_in(result->stdout_text))) << "the grandchild survived the timeout";
}

TEST(RunProcess, TimeoutEscalatesToSigkillWhenSigtermIsIgnored) {
  adopt_orphans();
  RunOptions options;
  options.timeout = 200ms;
  options.termination_grace = 200ms;
  auto result = run_process(shell("trap '' TERM; sleep 100 & echo $!; sleep 100"), options);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->timed_out);
  EXPECT_EQ(result->status.signal, SIGKILL);
  EXPECT_TRUE(process_ends(first_pid_in(result->stdout_text))) << "the grandchild survived SIGKILL";
}

TEST(RunProcess, LeftoversInTheGroupDoNotOutliveTheProgram) {
  // The background sleep keeps stdout open: waiting for end of file would hang until it ends.
  adopt_orphans();
  auto result = run_process(shell("sleep 100 & echo $!"));
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->status.exit_code, 0);
  EXPECT_FALSE(result->timed_out);
  EXPECT_TRUE(process_ends(first_pid_in(result->stdout_text))) << "the background process was left running";
}

TEST(RunProcess, StopRequestFromAnotherThreadCancels) {
  adopt_orphans();
  std::stop_source source;
  std::promise<pid_t> grandchild;
  RunOptions options;
  options.stop_token = source.get_token();
  options.on_stdout_line = [&](std::string_view line) { grandchild.set_value(first_pid_in(line)); };
  std::jthread canceller([&, started = grandchild.get_future()]() mutable {
    started.wait();
    source.request_stop();
  });
  auto result = run_process(shell("sleep 100 & echo $!; wait"), options);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->cancelled);
  EXPECT_FALSE(result->timed_out);
  EXPECT_EQ(result->status.signal, SIGTERM);
  EXPECT_TRUE(process_ends(first_pid_in(result->stdout_text))) << "the grandchild survived the cancellation";
}

TEST(RunProcess, StopRequestedBeforeTheStartCancelsAtOnce) {
  std::stop_source source;
  source.request_stop();
  RunOptions options;
  options.stop_token = source.get_token();
  auto result = run_process({"/bin/sleep", {"100"}}, options);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_TRUE(result->cancelled);
  EXPECT_EQ(result->status.signal, SIGTERM);
}

TEST(RunProcess, StartFailuresSayWhatFailed) {
  TempDirectory dir;
  std::ofstream(dir / "not-executable") << "#!/bin/sh\n";
  struct Case {
    ProcessCommand command;
    std::optional<std::filesystem::path> working_directory;
    std::string message;
  };
  const Case cases[] = {
      {{"/nonexistent/veltra-program", {}},
       {},
       "failed to start /nonexistent/veltra-program: No such file or directory"},
      {{"veltra-no-such-program", {}}, {}, "failed to start veltra-no-such-program: No such file or directory"},
      {{(dir / "not-executable").string(), {}},
       {},
       fmt::format("failed to start {}: Permission denied", (dir / "not-executable").string())},
      {{"/bin/true", {}},
       "/nonexistent-dir",
       "failed to start /bin/true in /nonexistent-dir: No such file or directory"},
      {{"", {}}, {}, "failed to start a program: the program path is empty"},
      {{"/bin/echo", {std::string("a\0b", 3)}}, {}, "failed to start /bin/echo: argument 1 contains a NUL byte"},
  };
  for (const auto& c : cases) {
    RunOptions options;
    options.working_directory = c.working_directory;
    auto result = run_process(c.command, options);
    ASSERT_FALSE(result) << c.command.program;
    EXPECT_EQ(result.error().message, c.message);
  }
}

TEST(RunProcess, RejectsOptionsThatContradictEachOther) {
  RunOptions stdin_not_piped;
  stdin_not_piped.stdin_data = "data";
  RunOptions stdout_not_piped;
  stdout_not_piped.stdout_mode = StdioMode::null_device;
  stdout_not_piped.on_stdout_line = [](std::string_view) {};
  RunOptions stderr_not_piped;
  stderr_not_piped.stderr_mode = StdioMode::inherit;
  stderr_not_piped.on_stderr_line = [](std::string_view) {};
  RunOptions bad_environment;
  bad_environment.environment_set["A=B"] = "x";

  EXPECT_EQ(run_process({"/bin/cat", {}}, stdin_not_piped).error().message,
            "cannot feed 4 bytes to /bin/cat: stdin_mode is not pipe");
  EXPECT_EQ(run_process({"/bin/cat", {}}, stdout_not_piped).error().message,
            "cannot read lines of /bin/cat: stdout_mode is not pipe");
  EXPECT_EQ(run_process({"/bin/cat", {}}, stderr_not_piped).error().message,
            "cannot read lines of /bin/cat: stderr_mode is not pipe");
  EXPECT_THAT(run_process({"/bin/cat", {}}, bad_environment).error().message,
              HasSubstr("invalid environment variable name \"A=B\""));
}

// fd number -> link target, from `ls -l /proc/self/fd` run in the child.
std::map<int, std::string> descriptors_in(const std::string& listing) {
  std::map<int, std::string> descriptors;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    auto arrow = line.find(" -> ");
    if (arrow == std::string::npos) continue;
    auto number_start = line.rfind(' ', arrow - 1) + 1;
    descriptors[std::stoi(line.substr(number_start, arrow - number_start))] = line.substr(arrow + 4);
  }
  return descriptors;
}

TEST(RunProcess, ChildSeesOnlyItsStandardStreams) {
  TempDirectory dir;
  // Descriptors this process holds while the child starts: one without close-on-exec, the pipes
  // and pidfd of another running child, and a held lock file.
  int leaky = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(leaky, 0);
  SpawnOptions cat_options;
  cat_options.stdin_mode = StdioMode::pipe;
  auto other = ChildProcess::spawn({"/bin/cat", {}}, cat_options);
  ASSERT_TRUE(other) << other.error().message;
  auto lock = LockFile::acquire(dir / "held.lock");
  ASSERT_TRUE(lock) << lock.error().message;

  RunOptions options;
  options.stderr_mode = StdioMode::null_device;
  auto result = run_process({"/bin/ls", {"-l", "/proc/self/fd"}}, options);
  ::close(leaky);
  ASSERT_TRUE(result) << result.error().message;
  auto descriptors = descriptors_in(result->stdout_text);
  ASSERT_TRUE(descriptors.contains(0) && descriptors.contains(1) && descriptors.contains(2))
      << result->stdout_text;
  EXPECT_EQ(descriptors[0], "/dev/null");
  EXPECT_THAT(descriptors[1], StartsWith("pipe:"));
  EXPECT_EQ(descriptors[2], "/dev/null");
  for (const auto& [fd, target] : descriptors) {
    if (fd > 2) {
      EXPECT_THAT(target, StartsWith("/proc/")) << "descriptor " << fd << " leaked into the child";
    }
  }

  // An inherited stream is the parent's own.
  options.stderr_mode = StdioMode::inherit;
  auto inherited = run_process({"/bin/ls", {"-l", "/proc/self/fd"}}, options);
  ASSERT_TRUE(inherited) << inherited.error().message;
  EXPECT_EQ(descriptors_in(inherited->stdout_text)[2], std::filesystem::read_symlink("/proc/self/fd/2").string());
}

TEST(RunProcess, StreamsReadAndWriteFiles) {
  TempDirectory dir;
  std::ofstream(dir / "in") << "from the file\n";
  std::ofstream(dir / "out") << "an older and longer content that is replaced\n";
  std::ofstream(dir / "err") << "kept\n";
  RunOptions options;
  options.stdin_mode = StdioMode::file;
  options.stdin_file = {dir / "in"};
  options.stdout_mode = StdioMode::file;
  options.stdout_file = {dir / "out"};
  options.stderr_mode = StdioMode::file;
  options.stderr_file = {dir / "err", true};
  auto result = run_process(shell("cat; echo added >&2"), options);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->status.exit_code, 0);
  EXPECT_EQ(result->stdout_text, "");
  EXPECT_EQ(result->stderr_text, "");
  EXPECT_EQ(read_file_text(dir / "out"), "from the file\n");
  EXPECT_EQ(read_file_text(dir / "err"), "kept\nadded\n");

  options.stdout_file = {dir / "listing"};
  auto listed = run_process({"/bin/ls", {"-l", "/proc/self/fd"}}, options);
  ASSERT_TRUE(listed) << listed.error().message;
  auto descriptors = descriptors_in(read_file_text(dir / "listing"));
  EXPECT_EQ(descriptors[0], (dir / "in").string());
  EXPECT_EQ(descriptors[1], (dir / "listing").string());
  EXPECT_EQ(descriptors[2], (dir / "err").string());

  // A missing output file is created.
  options.stdin_mode = StdioMode::null_device;
  options.stdout_file = {dir / "new"};
  auto created = run_process(shell("echo created"), options);
  ASSERT_TRUE(created) << created.error().message;
  EXPECT_EQ(read_file_text(dir / "new"), "created\n");
}

TEST(RunProcess, FilesThatCannotBeOpenedAreStartErrors) {
  SpawnOptions no_path;
  no_path.stdout_mode = StdioMode::file;
  EXPECT_EQ(ChildProcess::spawn({"/bin/true", {}}, no_path).error().message,
            "failed to start /bin/true: no file is given for standard output");
  SpawnOptions missing_input;
  missing_input.stdin_mode = StdioMode::file;
  missing_input.stdin_file = {"/nonexistent-dir/in"};
  EXPECT_EQ(ChildProcess::spawn({"/bin/true", {}}, missing_input).error().message,
            "failed to start /bin/true: failed to open /nonexistent-dir/in for standard input: No such file or "
            "directory");
  RunOptions missing_directory;
  missing_directory.stderr_mode = StdioMode::file;
  missing_directory.stderr_file = {"/nonexistent-dir/err", true};
  EXPECT_EQ(run_process({"/bin/true", {}}, missing_directory).error().message,
            "failed to start /bin/true: failed to open /nonexistent-dir/err for standard error: No such file or "
            "directory");
  RunOptions lines_of_a_file;
  lines_of_a_file.stdout_mode = StdioMode::file;
  lines_of_a_file.stdout_file = {"/dev/null"};
  lines_of_a_file.on_stdout_line = [](std::string_view) {};
  EXPECT_EQ(run_process({"/bin/true", {}}, lines_of_a_file).error().message,
            "cannot read lines of /bin/true: stdout_mode is not pipe");
}

TEST(RunProcess, UsesWorkingDirectoryAndEnvironmentChanges) {
  TempDirectory dir;
  ASSERT_EQ(::setenv("VELTRA_TEST_REMOVED", "parent", 1), 0);
  ASSERT_EQ(::setenv("VELTRA_TEST_REPLACED", "parent", 1), 0);
  ASSERT_EQ(::setenv("VELTRA_TEST_KEPT", "parent", 1), 0);
  RunOptions options;
  options.working_directory = dir.path();
  options.environment_set = {{"VELTRA_TEST_ADDED", "added value"}, {"VELTRA_TEST_REPLACED", "child"}};
  options.environment_unset = {"VELTRA_TEST_REMOVED"};
  auto result = run_process(
      shell("pwd; echo \"$VELTRA_TEST_ADDED|$VELTRA_TEST_REPLACED|$VELTRA_TEST_KEPT|${VELTRA_TEST_REMOVED-unset}\"; "
            "env | grep -c '^VELTRA_TEST_REPLACED='"),
      options);
  ::unsetenv("VELTRA_TEST_REMOVED");
  ::unsetenv("VELTRA_TEST_REPLACED");
  ::unsetenv("VELTRA_TEST_KEPT");
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->stdout_text, dir.path().string() + "\nadded value|child|parent|unset\n1\n");
}

TEST(RunProcess, RelativeProgramPathIsTakenFromTheParentsDirectory) {
  TempDirectory dir;
  auto here = std::filesystem::current_path();
  std::filesystem::current_path("/bin");
  RunOptions options;
  options.working_directory = dir.path();
  auto result = run_process({"./pwd", {}}, options);
  std::filesystem::current_path(here);
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(result->stdout_text, dir.path().string() + "\n");
}

TEST(ChildProcess, SpeaksALineProtocol) {
  SpawnOptions options;
  options.stdin_mode = StdioMode::pipe;
  auto child = ChildProcess::spawn({"/bin/cat", {}}, options);
  ASSERT_TRUE(child) << child.error().message;
  for (const std::string& request : {std::string("{\"id\":1}"), std::string("{\"id\":2}"), std::string(200000, 'z')}) {
    // A line longer than both pipes together is written from another thread while this one reads.
    std::jthread writer([&] { EXPECT_TRUE(child->write_stdin(request + "\n")); });
    auto line = child->read_line(OutputStream::standard_output);
    ASSERT_TRUE(line) << line.error().message;
    ASSERT_TRUE(line->has_value());
    EXPECT_EQ(**line, request);
  }
  ASSERT_TRUE(child->write_stdin("partial"));
  child->close_stdin();
  char buffer[4];
  auto some = child->read_some(OutputStream::standard_output, buffer);
  ASSERT_TRUE(some);
  EXPECT_EQ(std::string_view(buffer, *some), std::string_view("partial").substr(0, *some));
  auto rest = child->read_line(OutputStream::standard_output);
  ASSERT_TRUE(rest && rest->has_value());
  EXPECT_EQ(std::string(buffer, *some) + **rest, "partial");
  auto end = child->read_line(OutputStream::standard_output);
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->has_value());
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->exit_code, 0);

  EXPECT_EQ(child->write_stdin("late").error().message, "the standard input of /bin/cat is already closed");
  EXPECT_EQ(child->read_line(OutputStream::standard_error).value(), std::nullopt);
}

TEST(ChildProcess, WritingToAChildThatStoppedReadingIsAnError) {
  SpawnOptions options;
  options.stdin_mode = StdioMode::pipe;
  auto child = ChildProcess::spawn(shell("exit 0"), options);
  ASSERT_TRUE(child) << child.error().message;
  ASSERT_TRUE(child->wait());
  auto written = child->write_stdin("nobody reads this");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().message, "failed to write to the standard input of /bin/sh: Broken pipe");

  auto no_pipe = ChildProcess::spawn({"/bin/true", {}}, SpawnOptions{});
  ASSERT_TRUE(no_pipe);
  EXPECT_EQ(no_pipe->write_stdin("x").error().message, "the standard input of /bin/true is not a pipe");
}

TEST(ChildProcess, ReleasedStdinIsTheCallersToWriteAndClose) {
  SpawnOptions options;
  options.stdin_mode = StdioMode::pipe;
  auto child = ChildProcess::spawn({"/bin/cat", {}}, options);
  ASSERT_TRUE(child) << child.error().message;
  const int fd = child->release_stdin();
  ASSERT_GE(fd, 0);
  EXPECT_EQ(child->release_stdin(), -1);
  EXPECT_EQ(child->write_stdin("x").error().message, "the standard input of /bin/cat is already closed");
  EXPECT_EQ(::write(fd, "raw\n", 4), 4);
  auto line = child->read_line(OutputStream::standard_output);
  ASSERT_TRUE(line && line->has_value());
  EXPECT_EQ(**line, "raw");
  // The child's input ends only when the caller closes the descriptor.
  ::close(fd);
  auto end = child->read_line(OutputStream::standard_output);
  ASSERT_TRUE(end);
  EXPECT_FALSE(end->has_value());
  EXPECT_EQ(child->wait()->exit_code, 0);

  auto no_pipe = ChildProcess::spawn({"/bin/true", {}});
  ASSERT_TRUE(no_pipe) << no_pipe.error().message;
  EXPECT_EQ(no_pipe->release_stdin(), -1);
}

TEST(ChildProcess, KillGroupAndWait) {
  auto child = ChildProcess::spawn({"/bin/sleep", {"100"}});
  ASSERT_TRUE(child) << child.error().message;
  auto running = child->try_wait();
  ASSERT_TRUE(running);
  EXPECT_FALSE(running->has_value());
  ASSERT_TRUE(child->kill_group(SIGTERM));
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->signal, SIGTERM);
  // The status stays available, and a signal after the reap is a no-op.
  auto again = child->try_wait();
  ASSERT_TRUE(again && again->has_value());
  EXPECT_EQ((*again)->signal, SIGTERM);
  EXPECT_TRUE(child->kill_group(SIGKILL));
  EXPECT_EQ(child->wait()->signal, SIGTERM);
}

TEST(ChildProcess, LeadsItsOwnProcessGroup) {
  auto child = ChildProcess::spawn({"/bin/sleep", {"100"}});
  ASSERT_TRUE(child) << child.error().message;
  EXPECT_EQ(::getpgid(child->pid()), child->pid());
  EXPECT_NE(::getpgid(child->pid()), ::getpgrp());
}

TEST(ChildProcess, DestructorKillsAndReapsTheWholeGroup) {
  adopt_orphans();
  pid_t leader = -1;
  pid_t grandchild = -1;
  {
    auto child = ChildProcess::spawn(shell("sleep 100 & echo $!; sleep 100"));
    ASSERT_TRUE(child) << child.error().message;
    leader = child->pid();
    auto line = child->read_line(OutputStream::standard_output);
    ASSERT_TRUE(line && line->has_value());
    grandchild = first_pid_in(**line);
  }
  // The leader was reaped by the destructor: it is no child of this process any more (no zombie).
  EXPECT_EQ(::waitpid(leader, nullptr, WNOHANG), -1);
  EXPECT_EQ(errno, ECHILD);
  EXPECT_TRUE(process_ends(grandchild)) << "the grandchild survived the destructor";
}

TEST(ChildProcess, WaitKillsWhatTheChildLeftInItsGroup) {
  adopt_orphans();
  auto child = ChildProcess::spawn(shell("sleep 100 & echo $!"));
  ASSERT_TRUE(child) << child.error().message;
  auto line = child->read_line(OutputStream::standard_output);
  ASSERT_TRUE(line && line->has_value());
  auto status = child->wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(status->exit_code, 0);
  EXPECT_TRUE(process_ends(first_pid_in(**line)));
}

std::string proc_stat_field(pid_t pid, int field) {
  std::string text = read_file_text(fmt::format("/proc/{}/stat", pid));
  std::istringstream after_name(text.substr(text.rfind(')') + 2));
  std::string value;
  for (int i = 3; i <= field; ++i) after_name >> value;
  return value;
}

TEST(SpawnDetached, RunsInItsOwnGroupWithNullStreamsAndLeavesNoZombie) {
  TempDirectory dir;
  ProcessSetup setup;
  setup.working_directory = dir.path();
  setup.environment_set["VELTRA_TEST_DETACHED"] = "worker";
  auto marker = spawn_detached(shell("echo \"$VELTRA_TEST_DETACHED\" > marker.tmp && mv marker.tmp marker"), setup);
  ASSERT_TRUE(marker) << marker.error().message;

  auto pid = spawn_detached({"/bin/sleep", {"100"}});
  ASSERT_TRUE(pid) << pid.error().message;
  EXPECT_EQ(proc_stat_field(*pid, 5), std::to_string(*pid)) << "process group";
  for (int fd = 0; fd <= 2; ++fd) {
    EXPECT_EQ(std::filesystem::read_symlink(fmt::format("/proc/{}/fd/{}", *pid, fd)), "/dev/null") << fd;
  }
  ASSERT_EQ(::kill(*pid, SIGKILL), 0);
  // This process is its parent: without the reaper it would stay a zombie here.
  bool gone = false;
  for (int attempt = 0; attempt < 2000 && !gone; ++attempt) {
    gone = !std::filesystem::exists(fmt::format("/proc/{}", *pid));
    if (!gone) std::this_thread::sleep_for(10ms);
  }
  EXPECT_TRUE(gone) << "the detached child stayed a zombie";

  for (int attempt = 0; attempt < 2000 && !std::filesystem::exists(dir / "marker"); ++attempt) {
    std::this_thread::sleep_for(10ms);
  }
  EXPECT_EQ(read_file_text(dir / "marker"), "worker\n");
}

TEST(SpawnDetached, MissingProgramIsAnError) {
  auto pid = spawn_detached({"/nonexistent/veltra-cli", {"--worker"}});
  ASSERT_FALSE(pid);
  EXPECT_EQ(pid.error().message, "failed to start /nonexistent/veltra-cli: No such file or directory");
}

}  // namespace
}  // namespace veltra::base
