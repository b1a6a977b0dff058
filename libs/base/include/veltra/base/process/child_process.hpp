// Child processes: the one way Veltra starts other programs (ffmpeg, yt-dlp, the inference engine,
// its own worker and crash companion).
//
// Invariants of every start:
//   - a program path and an argument vector, never a shell command line;
//   - the child leads its own process group, so a signal to the group reaches everything the child
//     started (a timeout or a cancellation kills grandchildren too);
//   - no descriptor of the parent leaks into the child: the parent's own descriptors are close-on-exec
//     and the child closes every descriptor above 2 before it executes the program;
//   - the child starts with an empty signal mask and every signal at its default action, whatever
//     the parent ignores or blocks.
//
// Two layers:
//   - `ChildProcess` owns a running child (pid, pidfd, pipe ends) for long-running children that
//     speak a line protocol; its destructor kills the whole group and reaps it, so an early return
//     never leaves a process or a zombie behind;
//   - `run_process` runs a program to completion, draining both output streams concurrently, with a
//     timeout and cancellation through a `std::stop_token`.
// Once the group's leader has ended, what is still running in its group is killed before the leader
// is reaped: a child's process group never outlives the child. Only `spawn_detached` (the background
// worker) leaves a process running on purpose.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

// What to run: `program` is a path (a relative path with a '/' is taken from the parent's working
// directory) or a bare name searched in the parent's PATH; `arguments` follow argv[0] = `program`.
struct ProcessCommand {
  std::string program;
  std::vector<std::string> arguments;
};

// Where the child runs and with what environment.
struct ProcessSetup {
  // Working directory of the child; the parent's when empty.
  std::optional<std::filesystem::path> working_directory;
  // The parent's environment less `environment_unset`, then with `environment_set` added or replaced.
  std::map<std::string, std::string> environment_set;
  std::vector<std::string> environment_unset;
};

// What a standard stream of the child is connected to: /dev/null, the parent's own stream, a pipe
// to the parent, or the file named for the stream in `SpawnOptions`.
enum class StdioMode { null_device, inherit, pipe, file };

// The file of a standard stream whose mode is `StdioMode::file`. It is opened by the parent before
// the start, so a file that cannot be opened is a start error that names it. Standard input reads
// the file; standard output and error write it, creating it (0644 less the umask) when missing.
struct StdioFile {
  std::filesystem::path path;
  // For standard output and error: write at the end of the file instead of emptying it first.
  bool append = false;
};

struct SpawnOptions : ProcessSetup {
  StdioMode stdin_mode = StdioMode::null_device;
  StdioMode stdout_mode = StdioMode::pipe;
  StdioMode stderr_mode = StdioMode::pipe;
  // Used for the streams whose mode is `file`.
  StdioFile stdin_file;
  StdioFile stdout_file;
  StdioFile stderr_file;
};

// How a child ended: exactly one of `exit_code` and `signal` is set.
struct ExitStatus {
  std::optional<int> exit_code;
  std::optional<int> signal;

  // True when the child exited with status 0.
  bool success() const { return exit_code == 0; }
  // "exited with status 3" or "killed by signal 9 (Killed)".
  std::string describe() const;
};

enum class OutputStream { standard_output, standard_error };

struct ProcessOutput;
struct RunOptions;

// A started child. Reading one stream or writing stdin is for one thread at a time; `kill_group`,
// `wait` and `try_wait` may be called from any thread (a stop callback may call `kill_group` while
// another thread is blocked reading). Movable, not copyable.
class ChildProcess {
 public:
  // Starts `command` in its own process group. Errors: "failed to start <program>: <reason>" (with
  // " in <directory>" when a working directory is given) and invalid environment names.
  static Result<ChildProcess> spawn(const ProcessCommand& command, const SpawnOptions& options = {});

  ChildProcess(ChildProcess&&) noexcept;
  ChildProcess& operator=(ChildProcess&&) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  // Kills the whole group with SIGKILL and reaps the child when it has not been waited for.
  ~ChildProcess();

  // The child's pid, which is also its process group id.
  pid_t pid() const;

  // Writes all of `bytes` to the child's standard input, blocking while the pipe is full. Fails when
  // stdin is not a pipe, was closed, or the child no longer reads it (never raises SIGPIPE).
  Result<void> write_stdin(std::string_view bytes);
  // Closes the child's standard input so it sees end of file; no effect when already closed.
  void close_stdin();
  // Hands the parent's end of the stdin pipe to the caller, who then writes and closes it, for a
  // writer that cannot go through this object (a signal handler writes with write(2) alone). Returns
  // -1 when stdin is not a pipe or was closed or handed out before; `write_stdin` then fails as after
  // `close_stdin`.
  int release_stdin();

  // Reads the next line of `stream` (without its "\n" or "\r\n"), blocking until one is complete;
  // the last unterminated line is returned at end of file, then std::nullopt.
  Result<std::optional<std::string>> read_line(OutputStream stream);
  // Reads what is available of `stream` into `buffer` (blocking until something is), returning the
  // number of bytes; 0 at end of file. Shares the buffer of `read_line`.
  Result<std::size_t> read_some(OutputStream stream, std::span<char> buffer);

  // Sends `signal` to every process in the child's group; no effect once the child has been reaped.
  Result<void> kill_group(int signal);

  // Blocks until the child ends, kills what is left in its group, reaps it and returns its status.
  // Calling it again returns the same status.
  Result<ExitStatus> wait();
  // As `wait`, without blocking: std::nullopt while the child runs.
  Result<std::optional<ExitStatus>> try_wait();

 private:
  struct State;
  explicit ChildProcess(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;

  friend Result<ProcessOutput> run_process(const ProcessCommand& command, const RunOptions& options);
};

// Options of `run_process`. Output streams that are piped are captured.
struct RunOptions : SpawnOptions {
  // Written to stdin, which is then closed; requires `stdin_mode` pipe when not empty.
  std::string stdin_data;
  // Called on the calling thread for each complete line (without "\n" or "\r\n"), and for the last
  // unterminated line; each requires its stream to be piped.
  std::function<void(std::string_view line)> on_stdout_line;
  std::function<void(std::string_view line)> on_stderr_line;
  // When set, the group is terminated once this much time has passed since the start.
  std::optional<std::chrono::milliseconds> timeout;
  // Time between SIGTERM and SIGKILL when the group is terminated (timeout or cancellation).
  std::chrono::milliseconds termination_grace{2000};
  // A stop request terminates the group as a timeout does.
  std::stop_token stop_token;
};

struct ProcessOutput {
  ExitStatus status;
  std::string stdout_text;
  std::string stderr_text;
  bool timed_out = false;
  bool cancelled = false;
};

// Runs `command` to completion and returns how it ended with its captured output; a timeout or a
// cancellation is a result (`timed_out`/`cancelled` set), not an error. Errors: the start failed,
// options that contradict each other, or reading/writing the pipes failed (the group is then killed).
Result<ProcessOutput> run_process(const ProcessCommand& command, const RunOptions& options = {});

// Starts `command` as a background process that outlives the caller: its own process group, all
// standard streams on /dev/null, never waited for by the caller. Returns its pid. While the parent
// lives, a detached reaper thread waits on the child's pidfd so that it never stays a zombie; when
// the parent ends first, the child is re-parented and reaped by init.
Result<pid_t> spawn_detached(const ProcessCommand& command, const ProcessSetup& setup = {});

}  // namespace veltra::base
