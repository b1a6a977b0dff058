// Child processes over posix_spawn, waited for through pidfds.
//
// A child is started with posix_spawn (vfork-like, so start errors such as a missing program come
// back as an errno), in a new process group whose id is the child's pid. The group id stays safe to
// signal as long as the leader has not been reaped: its pid, and so the group id, cannot be reused
// before that. Every path that reaps therefore first waits without reaping (WNOWAIT), kills what is
// left in the group, and only then reaps.
#include "veltra/base/process/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

#include <fmt/format.h>

#include "files/unique_fd.hpp"

extern char** environ;

namespace veltra::base {

namespace {

constexpr std::size_t read_chunk_size = 64 * 1024;

// posix_spawn's file actions and attributes, destroyed on every way out.
struct SpawnFileActions {
  posix_spawn_file_actions_t actions;
  SpawnFileActions() { posix_spawn_file_actions_init(&actions); }
  ~SpawnFileActions() { posix_spawn_file_actions_destroy(&actions); }
  SpawnFileActions(const SpawnFileActions&) = delete;
  SpawnFileActions& operator=(const SpawnFileActions&) = delete;
};

struct SpawnAttributes {
  posix_spawnattr_t attributes;
  SpawnAttributes() { posix_spawnattr_init(&attributes); }
  ~SpawnAttributes() { posix_spawnattr_destroy(&attributes); }
  SpawnAttributes(const SpawnAttributes&) = delete;
  SpawnAttributes& operator=(const SpawnAttributes&) = delete;
};

// A just-started child before it is wrapped: pid, pidfd and the parent's ends of its pipes.
struct StartedChild {
  pid_t pid = -1;
  UniqueFd pidfd;
  UniqueFd stdin_fd;
  UniqueFd stdout_fd;
  UniqueFd stderr_fd;
};

const char* stream_name(int child_fd) {
  switch (child_fd) {
    case 0:
      return "standard input";
    case 1:
      return "standard output";
    default:
      return "standard error";
  }
}

bool has_nul(std::string_view text) { return text.find('\0') != std::string_view::npos; }

// Moves `fd` to a number above 2 so that the dup2 actions onto 0, 1 and 2 never overwrite it.
Result<UniqueFd> above_stdio(UniqueFd fd) {
  if (fd.get() > 2) return fd;
  int moved = ::fcntl(fd.get(), F_DUPFD_CLOEXEC, 3);
  if (moved < 0) return fail(fmt::format("failed to duplicate a pipe descriptor: {}", errno_text(errno)));
  return UniqueFd(moved);
}

// The child's environment: the parent's less the removed and replaced names, plus the set ones.
Result<std::vector<std::string>> build_environment(const ProcessSetup& setup) {
  auto check_name = [](std::string_view name) -> Result<void> {
    if (name.empty() || name.find('=') != std::string_view::npos || has_nul(name)) {
      return fail(fmt::format("invalid environment variable name \"{}\": expected a non-empty name "
                              "without '=' or NUL",
                              name));
    }
    return {};
  };
  for (const auto& name : setup.environment_unset) {
    if (auto ok = check_name(name); !ok) return std::unexpected(ok.error());
  }
  for (const auto& [name, value] : setup.environment_set) {
    if (auto ok = check_name(name); !ok) return std::unexpected(ok.error());
    if (has_nul(value)) return fail(fmt::format("the value of environment variable {} contains a NUL byte", name));
  }

  std::vector<std::string> entries;
  for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
    std::string_view text(*entry);
    std::string name(text.substr(0, text.find('=')));
    if (setup.environment_set.contains(name)) continue;
    if (std::ranges::find(setup.environment_unset, name) != setup.environment_unset.end()) continue;
    entries.emplace_back(text);
  }
  for (const auto& [name, value] : setup.environment_set) entries.push_back(name + "=" + value);
  return entries;
}

// Sets up one standard stream of the child; for a pipe, returns the parent's end.
Result<UniqueFd> prepare_stream(SpawnFileActions& file_actions, int child_fd, StdioMode mode, const StdioFile& file,
                                std::vector<UniqueFd>& child_ends) {
  if (mode == StdioMode::inherit) return UniqueFd();
  if (mode == StdioMode::null_device) {
    int flags = child_fd == 0 ? O_RDONLY : O_WRONLY;
    int rc = posix_spawn_file_actions_addopen(&file_actions.actions, child_fd, "/dev/null", flags, 0);
    if (rc != 0) return fail(fmt::format("failed to prepare {}: {}", stream_name(child_fd), errno_text(rc)));
    return UniqueFd();
  }
  if (mode == StdioMode::file) {
    if (file.path.empty()) return fail(fmt::format("no file is given for {}", stream_name(child_fd)));
    if (has_nul(file.path.native())) {
      return fail(fmt::format("the file for {} contains a NUL byte", stream_name(child_fd)));
    }
    int flags = child_fd == 0 ? O_RDONLY : O_WRONLY | O_CREAT | (file.append ? O_APPEND : O_TRUNC);
    UniqueFd opened(::open(file.path.c_str(), flags | O_CLOEXEC, 0644));
    if (!opened.valid()) {
      return fail(fmt::format("failed to open {} for {}: {}", file.path.string(), stream_name(child_fd),
                              errno_text(errno)));
    }
    auto child_end = above_stdio(std::move(opened));
    if (!child_end) return std::unexpected(child_end.error());
    int rc = posix_spawn_file_actions_adddup2(&file_actions.actions, child_end->get(), child_fd);
    if (rc != 0) return fail(fmt::format("failed to prepare {}: {}", stream_name(child_fd), errno_text(rc)));
    child_ends.push_back(std::move(*child_end));
    return UniqueFd();
  }
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) {
    return fail(fmt::format("failed to create a pipe for {}: {}", stream_name(child_fd), errno_text(errno)));
  }
  UniqueFd read_end(fds[0]);
  UniqueFd write_end(fds[1]);
  auto parent_end = above_stdio(child_fd == 0 ? std::move(write_end) : std::move(read_end));
  if (!parent_end) return parent_end;
  auto child_end = above_stdio(child_fd == 0 ? std::move(read_end) : std::move(write_end));
  if (!child_end) return child_end;
  int rc = posix_spawn_file_actions_adddup2(&file_actions.actions, child_end->get(), child_fd);
  if (rc != 0) return fail(fmt::format("failed to prepare {}: {}", stream_name(child_fd), errno_text(rc)));
  child_ends.push_back(std::move(*child_end));
  return std::move(*parent_end);
}

Result<StartedChild> start_child(const ProcessCommand& command, const SpawnOptions& setup) {
  std::string where;
  if (setup.working_directory) where = fmt::format(" in {}", setup.working_directory->string());
  auto start_error = [&](std::string_view reason) {
    return fail(fmt::format("failed to start {}{}: {}", command.program, where, reason));
  };

  if (command.program.empty()) return fail("failed to start a program: the program path is empty");
  if (has_nul(command.program)) return start_error("the program path contains a NUL byte");
  for (std::size_t i = 0; i < command.arguments.size(); ++i) {
    if (has_nul(command.arguments[i])) return start_error(fmt::format("argument {} contains a NUL byte", i + 1));
  }
  if (setup.working_directory && has_nul(setup.working_directory->native())) {
    return start_error("the working directory contains a NUL byte");
  }

  // A bare name is searched in PATH; a relative path is fixed against the parent's working
  // directory so that a working directory for the child does not change which program runs.
  bool search_path = command.program.find('/') == std::string::npos;
  std::string program_path = command.program;
  if (!search_path && program_path.front() != '/') {
    std::error_code error;
    auto absolute = std::filesystem::absolute(program_path, error);
    if (error) return start_error(error.message());
    program_path = absolute.string();
  }

  std::vector<std::string> environment_entries;
  bool custom_environment = !setup.environment_set.empty() || !setup.environment_unset.empty();
  if (custom_environment) {
    auto entries = build_environment(setup);
    if (!entries) return std::unexpected(entries.error());
    environment_entries = std::move(*entries);
  }
  std::vector<char*> envp;
  if (custom_environment) {
    for (auto& entry : environment_entries) envp.push_back(entry.data());
    envp.push_back(nullptr);
  }

  std::vector<std::string> argument_storage;
  argument_storage.reserve(command.arguments.size() + 1);
  argument_storage.push_back(command.program);
  for (const auto& argument : command.arguments) argument_storage.push_back(argument);
  std::vector<char*> argv;
  for (auto& argument : argument_storage) argv.push_back(argument.data());
  argv.push_back(nullptr);

  SpawnFileActions file_actions;
  std::vector<UniqueFd> child_ends;  // closed in the parent once the child has started
  StartedChild started;
  {
    auto fd = prepare_stream(file_actions, 0, setup.stdin_mode, setup.stdin_file, child_ends);
    if (!fd) return start_error(fd.error().message);
    started.stdin_fd = std::move(*fd);
  }
  {
    auto fd = prepare_stream(file_actions, 1, setup.stdout_mode, setup.stdout_file, child_ends);
    if (!fd) return start_error(fd.error().message);
    started.stdout_fd = std::move(*fd);
  }
  {
    auto fd = prepare_stream(file_actions, 2, setup.stderr_mode, setup.stderr_file, child_ends);
    if (!fd) return start_error(fd.error().message);
    started.stderr_fd = std::move(*fd);
  }
  if (setup.working_directory) {
    int rc = posix_spawn_file_actions_addchdir_np(&file_actions.actions, setup.working_directory->c_str());
    if (rc != 0) return start_error(errno_text(rc));
  }
  // Descriptors opened without close-on-exec by any library of this process stay out of the child.
  if (int rc = posix_spawn_file_actions_addclosefrom_np(&file_actions.actions, 3); rc != 0) {
    return start_error(errno_text(rc));
  }

  SpawnAttributes attributes;
  sigset_t empty_mask;
  sigemptyset(&empty_mask);
  sigset_t default_signals;
  sigfillset(&default_signals);
  sigdelset(&default_signals, SIGKILL);
  sigdelset(&default_signals, SIGSTOP);
  short flags = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  posix_spawnattr_setflags(&attributes.attributes, flags);
  posix_spawnattr_setpgroup(&attributes.attributes, 0);
  posix_spawnattr_setsigmask(&attributes.attributes, &empty_mask);
  posix_spawnattr_setsigdefault(&attributes.attributes, &default_signals);

  char** child_environment = custom_environment ? envp.data() : environ;
  pid_t pid = -1;
  int rc = search_path ? posix_spawnp(&pid, program_path.c_str(), &file_actions.actions, &attributes.attributes,
                                      argv.data(), child_environment)
                       : posix_spawn(&pid, program_path.c_str(), &file_actions.actions, &attributes.attributes,
                                     argv.data(), child_environment);
  if (rc != 0) return start_error(errno_text(rc));
  child_ends.clear();

  started.pid = pid;
  // Through syscall(): Debian 12's <sys/pidfd.h> declares pidfd_open without C linkage.
  started.pidfd.reset(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  if (!started.pidfd.valid()) {
    int error = errno;
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return fail(fmt::format("failed to watch {} (pid {}): {}", command.program, pid, errno_text(error)));
  }
  return started;
}

ExitStatus status_from(const siginfo_t& info) {
  ExitStatus status;
  if (info.si_code == CLD_EXITED) {
    status.exit_code = info.si_status;
  } else {
    status.signal = info.si_status;
  }
  return status;
}

// waitid on a pidfd, retried on EINTR. Returns false (errno set) on failure.
bool wait_pidfd(int pidfd, siginfo_t& info, int options) {
  while (true) {
    info = siginfo_t{};
    if (::waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, options) == 0) return true;
    if (errno != EINTR) return false;
  }
}

// write(2) that never raises SIGPIPE in this process: SIGPIPE is blocked on this thread during the
// write, and one raised by it is taken off the thread's pending set before the mask is restored.
ssize_t write_without_sigpipe(int fd, const char* data, std::size_t size) {
  sigset_t pipe_signal;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  sigset_t pending;
  sigpending(&pending);
  bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &previous);
  ssize_t written = ::write(fd, data, size);
  int error = errno;
  if (written < 0 && error == EPIPE && !was_pending) {
    timespec no_wait{};
    while (sigtimedwait(&pipe_signal, nullptr, &no_wait) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  errno = error;
  return written;
}

// Splits a stream into lines for a callback; "\r\n" ends a line like "\n".
class LineSplitter {
 public:
  explicit LineSplitter(const std::function<void(std::string_view)>& callback) : callback_(callback) {}

  void feed(std::string_view chunk) {
    if (!callback_) return;
    std::size_t end;
    while ((end = chunk.find('\n')) != std::string_view::npos) {
      if (partial_.empty()) {
        emit(chunk.substr(0, end));
      } else {
        partial_.append(chunk.substr(0, end));
        emit(partial_);
        partial_.clear();
      }
      chunk.remove_prefix(end + 1);
    }
    partial_.append(chunk);
  }

  // Delivers the last unterminated line, if any.
  void finish() {
    if (!callback_ || partial_.empty()) return;
    emit(partial_);
    partial_.clear();
  }

 private:
  void emit(std::string_view line) {
    if (line.ends_with('\r')) line.remove_suffix(1);
    callback_(line);
  }

  const std::function<void(std::string_view)>& callback_;
  std::string partial_;
};

Result<void> set_nonblocking(int fd) {
  int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0) {
    return fail(fmt::format("failed to make a pipe non-blocking: {}", errno_text(errno)));
  }
  return {};
}

}  // namespace

std::string ExitStatus::describe() const {
  if (exit_code) return fmt::format("exited with status {}", *exit_code);
  if (signal) {
    const char* description = sigdescr_np(*signal);
    return fmt::format("killed by signal {} ({})", *signal, description ? description : "unknown signal");
  }
  return "has not ended";
}

// One output stream of a child: the parent's read end and what has been read but not yet handed out.
struct OutputReader {
  UniqueFd fd;
  std::string buffer;
  std::size_t consumed = 0;  // bytes at the start of `buffer` already handed out
  bool end_of_file = false;
  bool piped = false;
};

struct ChildProcess::State {
  std::string program;
  pid_t pid = -1;
  UniqueFd pidfd;
  UniqueFd stdin_fd;
  bool stdin_piped = false;
  OutputReader stdout_reader;
  OutputReader stderr_reader;

  std::mutex mutex;  // guards `reaped` and `status`, and orders signals against the reap
  bool reaped = false;
  ExitStatus status;

  OutputReader& reader(OutputStream stream) {
    return stream == OutputStream::standard_output ? stdout_reader : stderr_reader;
  }

  // Kills what is left in the group and reaps the leader, which has ended. Needs `mutex` held.
  Result<ExitStatus> reap_locked() {
    if (reaped) return status;
    ::kill(-pid, SIGKILL);
    siginfo_t info;
    if (!wait_pidfd(pidfd.get(), info, WEXITED)) {
      return fail(fmt::format("failed to wait for {} (pid {}): {}", program, pid, errno_text(errno)));
    }
    status = status_from(info);
    reaped = true;
    return status;
  }

  // Reads one chunk of `stream` into its buffer; false at end of file.
  Result<bool> fill(OutputStream stream) {
    OutputReader& r = reader(stream);
    if (r.end_of_file) return false;
    if (r.consumed > 0) {
      r.buffer.erase(0, r.consumed);
      r.consumed = 0;
    }
    std::size_t old_size = r.buffer.size();
    r.buffer.resize(old_size + read_chunk_size);
    ssize_t count;
    do {
      count = ::read(r.fd.get(), r.buffer.data() + old_size, read_chunk_size);
    } while (count < 0 && errno == EINTR);
    int error = errno;
    r.buffer.resize(old_size + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
    if (count < 0) {
      return fail(fmt::format("failed to read the {} of {}: {}",
                              stream == OutputStream::standard_output ? "standard output" : "standard error",
                              program, errno_text(error)));
    }
    if (count == 0) {
      r.end_of_file = true;
      r.fd.reset();
      return false;
    }
    return true;
  }

  Result<void> check_piped(OutputStream stream) {
    if (reader(stream).piped) return {};
    return fail(fmt::format("the {} of {} is not a pipe",
                            stream == OutputStream::standard_output ? "standard output" : "standard error", program));
  }
};

ChildProcess::ChildProcess(std::unique_ptr<State> state) : state_(std::move(state)) {}
ChildProcess::ChildProcess(ChildProcess&&) noexcept = default;

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    ChildProcess discarded(std::move(*this));
    state_ = std::move(other.state_);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (!state_) return;
  state_->stdin_fd.reset();
  std::lock_guard lock(state_->mutex);
  if (state_->reaped) return;
  ::kill(-state_->pid, SIGKILL);
  siginfo_t info;
  wait_pidfd(state_->pidfd.get(), info, WEXITED);
  state_->reaped = true;
}

Result<ChildProcess> ChildProcess::spawn(const ProcessCommand& command, const SpawnOptions& options) {
  auto started = start_child(command, options);
  if (!started) return std::unexpected(started.error());
  auto state = std::make_unique<State>();
  state->program = command.program;
  state->pid = started->pid;
  state->pidfd = std::move(started->pidfd);
  state->stdin_fd = std::move(started->stdin_fd);
  state->stdin_piped = options.stdin_mode == StdioMode::pipe;
  state->stdout_reader.fd = std::move(started->stdout_fd);
  state->stdout_reader.piped = options.stdout_mode == StdioMode::pipe;
  state->stderr_reader.fd = std::move(started->stderr_fd);
  state->stderr_reader.piped = options.stderr_mode == StdioMode::pipe;
  return ChildProcess(std::move(state));
}

pid_t ChildProcess::pid() const { return state_->pid; }

Result<void> ChildProcess::write_stdin(std::string_view bytes) {
  State& s = *state_;
  if (!s.stdin_piped) return fail(fmt::format("the standard input of {} is not a pipe", s.program));
  if (!s.stdin_fd.valid()) return fail(fmt::format("the standard input of {} is already closed", s.program));
  while (!bytes.empty()) {
    ssize_t written = write_without_sigpipe(s.stdin_fd.get(), bytes.data(), bytes.size());
    if (written < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("failed to write to the standard input of {}: {}", s.program, errno_text(errno)));
    }
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return {};
}

void ChildProcess::close_stdin() { state_->stdin_fd.reset(); }

int ChildProcess::release_stdin() { return state_->stdin_fd.release(); }

Result<std::optional<std::string>> ChildProcess::read_line(OutputStream stream) {
  State& s = *state_;
  if (auto piped = s.check_piped(stream); !piped) return std::unexpected(piped.error());
  OutputReader& r = s.reader(stream);
  std::size_t searched = r.consumed;
  while (true) {
    std::size_t end = r.buffer.find('\n', searched);
    if (end != std::string::npos) {
      std::string line = r.buffer.substr(r.consumed, end - r.consumed);
      r.consumed = end + 1;
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
    std::size_t pending = r.buffer.size() - r.consumed;
    auto more = s.fill(stream);
    if (!more) return std::unexpected(more.error());
    // `fill` moves the unread bytes to the start of the buffer; they hold no newline.
    searched = pending;
    if (!*more) {
      if (r.buffer.size() == r.consumed) return std::nullopt;
      std::string line = r.buffer.substr(r.consumed);
      r.consumed = r.buffer.size();
      if (line.ends_with('\r')) line.pop_back();
      return line;
    }
  }
}

Result<std::size_t> ChildProcess::read_some(OutputStream stream, std::span<char> buffer) {
  State& s = *state_;
  if (auto piped = s.check_piped(stream); !piped) return std::unexpected(piped.error());
  if (buffer.empty()) return 0;
  OutputReader& r = s.reader(stream);
  if (r.buffer.size() == r.consumed) {
    auto more = s.fill(stream);
    if (!more) return std::unexpected(more.error());
    if (!*more) return 0;
  }
  std::size_t count = std::min(buffer.size(), r.buffer.size() - r.consumed);
  std::copy_n(r.buffer.data() + r.consumed, count, buffer.data());
  r.consumed += count;
  return count;
}

Result<void> ChildProcess::kill_group(int signal) {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.reaped) return {};
  if (::kill(-s.pid, signal) != 0 && errno != ESRCH) {
    return fail(fmt::format("failed to signal the process group of {} (pid {}): {}", s.program, s.pid,
                            errno_text(errno)));
  }
  return {};
}

Result<ExitStatus> ChildProcess::wait() {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    if (s.reaped) return s.status;
  }
  siginfo_t info;
  if (!wait_pidfd(s.pidfd.get(), info, WEXITED | WNOWAIT)) {
    std::lock_guard lock(s.mutex);
    if (s.reaped) return s.status;  // another thread reaped it meanwhile
    return fail(fmt::format("failed to wait for {} (pid {}): {}", s.program, s.pid, errno_text(errno)));
  }
  std::lock_guard lock(s.mutex);
  return s.reap_locked();
}

Result<std::optional<ExitStatus>> ChildProcess::try_wait() {
  State& s = *state_;
  std::lock_guard lock(s.mutex);
  if (s.reaped) return s.status;
  siginfo_t info;
  if (!wait_pidfd(s.pidfd.get(), info, WEXITED | WNOWAIT | WNOHANG)) {
    return fail(fmt::format("failed to wait for {} (pid {}): {}", s.program, s.pid, errno_text(errno)));
  }
  if (info.si_pid == 0) return std::nullopt;
  auto status = s.reap_locked();
  if (!status) return std::unexpected(status.error());
  return *status;
}

Result<ProcessOutput> run_process(const ProcessCommand& command, const RunOptions& options) {
  if (!options.stdin_data.empty() && options.stdin_mode != StdioMode::pipe) {
    return fail(fmt::format("cannot feed {} bytes to {}: stdin_mode is not pipe", options.stdin_data.size(),
                            command.program));
  }
  if (options.on_stdout_line && options.stdout_mode != StdioMode::pipe) {
    return fail(fmt::format("cannot read lines of {}: stdout_mode is not pipe", command.program));
  }
  if (options.on_stderr_line && options.stderr_mode != StdioMode::pipe) {
    return fail(fmt::format("cannot read lines of {}: stderr_mode is not pipe", command.program));
  }

  auto spawned = ChildProcess::spawn(command, options);
  if (!spawned) return std::unexpected(spawned.error());
  ChildProcess& child = *spawned;
  ChildProcess::State& s = *child.state_;

  for (int fd : {s.stdin_fd.get(), s.stdout_reader.fd.get(), s.stderr_reader.fd.get()}) {
    if (fd < 0) continue;
    if (auto ok = set_nonblocking(fd); !ok) return std::unexpected(ok.error());
  }

  UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
  if (!wake.valid()) return fail(fmt::format("failed to create an eventfd: {}", errno_text(errno)));
  std::stop_callback on_stop(options.stop_token, [fd = wake.get()] {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t ignored = ::write(fd, &one, sizeof one);
  });

  ProcessOutput output;
  std::string_view pending_stdin = options.stdin_data;
  if (pending_stdin.empty()) s.stdin_fd.reset();

  struct Stream {
    OutputReader& reader;
    std::string& captured;
    LineSplitter lines;
    const char* name;
  };
  std::array<Stream, 2> streams{{
      {s.stdout_reader, output.stdout_text, LineSplitter(options.on_stdout_line), "standard output"},
      {s.stderr_reader, output.stderr_text, LineSplitter(options.on_stderr_line), "standard error"},
  }};
  std::string chunk(read_chunk_size, '\0');

  // Reads what `stream` has now; stops at EAGAIN, or at end of file (then closes it).
  auto read_available = [&](Stream& stream, bool until_empty) -> Result<void> {
    while (stream.reader.fd.valid()) {
      ssize_t count = ::read(stream.reader.fd.get(), chunk.data(), chunk.size());
      if (count < 0) {
        if (errno == EINTR) continue;
        if (errno == EAGAIN) return {};
        return fail(fmt::format("failed to read the {} of {}: {}", stream.name, command.program, errno_text(errno)));
      }
      if (count == 0) {
        stream.reader.fd.reset();
        stream.lines.finish();
        return {};
      }
      std::string_view data(chunk.data(), static_cast<std::size_t>(count));
      stream.captured.append(data);
      stream.lines.feed(data);
      if (!until_empty) return {};
    }
    return {};
  };

  using Clock = std::chrono::steady_clock;
  std::optional<Clock::time_point> deadline;
  if (options.timeout) deadline = Clock::now() + *options.timeout;
  std::optional<Clock::time_point> kill_at;
  bool exited = false;
  bool killed = false;

  auto terminate = [&]() -> Result<void> {
    if (kill_at) return {};
    kill_at = Clock::now() + options.termination_grace;
    return child.kill_group(SIGTERM);
  };

  while (!exited || s.stdout_reader.fd.valid() || s.stderr_reader.fd.valid()) {
    std::array<pollfd, 5> fds{};
    std::size_t count = 0;
    auto watch = [&](int fd, short events) -> int {
      if (fd < 0) return -1;
      fds[count] = pollfd{fd, events, 0};
      return static_cast<int>(count++);
    };
    int stdin_slot = watch(s.stdin_fd.get(), POLLOUT);
    int stdout_slot = watch(s.stdout_reader.fd.get(), POLLIN);
    int stderr_slot = watch(s.stderr_reader.fd.get(), POLLIN);
    int exit_slot = watch(exited ? -1 : s.pidfd.get(), POLLIN);
    int stop_slot = watch(output.cancelled || exited ? -1 : wake.get(), POLLIN);

    int poll_timeout = -1;
    auto next = [&](std::optional<Clock::time_point> when) {
      if (!when) return;
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*when - Clock::now()).count();
      int ms = static_cast<int>(std::clamp<long long>(left, 0, 24 * 3600 * 1000));
      poll_timeout = poll_timeout < 0 ? ms : std::min(poll_timeout, ms);
    };
    if (!exited && !kill_at) next(deadline);
    if (!exited && !killed) next(kill_at);

    if (::poll(fds.data(), count, poll_timeout) < 0) {
      if (errno == EINTR) continue;
      return fail(fmt::format("failed to poll {}: {}", command.program, errno_text(errno)));
    }
    auto ready = [&](int slot) { return slot >= 0 && fds[static_cast<std::size_t>(slot)].revents != 0; };

    if (ready(stdin_slot)) {
      std::size_t size = std::min(pending_stdin.size(), read_chunk_size);
      ssize_t written = write_without_sigpipe(s.stdin_fd.get(), pending_stdin.data(), size);
      if (written >= 0) {
        pending_stdin.remove_prefix(static_cast<std::size_t>(written));
        if (pending_stdin.empty()) s.stdin_fd.reset();
      } else if (errno == EPIPE) {
        s.stdin_fd.reset();  // the program stopped reading its input; the rest is not wanted
      } else if (errno != EAGAIN && errno != EINTR) {
        return fail(fmt::format("failed to write to the standard input of {}: {}", command.program,
                                errno_text(errno)));
      }
    }
    if (ready(stdout_slot)) {
      if (auto ok = read_available(streams[0], false); !ok) return std::unexpected(ok.error());
    }
    if (ready(stderr_slot)) {
      if (auto ok = read_available(streams[1], false); !ok) return std::unexpected(ok.error());
    }
    if (ready(exit_slot)) {
      // Everything the program wrote is in the pipes now. Whatever it left running in its group is
      // killed first, so that a leftover writer cannot keep the drain below going.
      exited = true;
      s.stdin_fd.reset();
      if (auto ok = child.kill_group(SIGKILL); !ok) return std::unexpected(ok.error());
      for (auto& stream : streams) {
        if (auto ok = read_available(stream, true); !ok) return std::unexpected(ok.error());
        stream.reader.fd.reset();
        stream.lines.finish();
      }
      break;
    }
    if (ready(stop_slot)) {
      output.cancelled = true;
      if (auto ok = terminate(); !ok) return std::unexpected(ok.error());
    }
    if (deadline && !kill_at && Clock::now() >= *deadline) {
      output.timed_out = true;
      if (auto ok = terminate(); !ok) return std::unexpected(ok.error());
    }
    if (kill_at && !killed && Clock::now() >= *kill_at) {
      killed = true;
      if (auto ok = child.kill_group(SIGKILL); !ok) return std::unexpected(ok.error());
    }
  }

  auto status = child.wait();
  if (!status) return std::unexpected(status.error());
  output.status = *status;
  return output;
}

Result<pid_t> spawn_detached(const ProcessCommand& command, const ProcessSetup& setup) {
  SpawnOptions options;
  static_cast<ProcessSetup&>(options) = setup;
  options.stdin_mode = StdioMode::null_device;
  options.stdout_mode = StdioMode::null_device;
  options.stderr_mode = StdioMode::null_device;
  auto started = start_child(command, options);
  if (!started) return std::unexpected(started.error());
  pid_t pid = started->pid;
  // posix_spawn cannot double-fork, so the child stays ours: a detached thread reaps it when it ends,
  // and the caller never waits. If this process ends first, init inherits and reaps the child.
  try {
    std::thread([pidfd = std::move(started->pidfd)] {
      siginfo_t info;
      wait_pidfd(pidfd.get(), info, WEXITED);
    }).detach();
  } catch (const std::system_error& error) {
    ::kill(-pid, SIGKILL);
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
    return fail(fmt::format("failed to start a reaper thread for {}: {}", command.program, error.what()));
  }
  return pid;
}

}  // namespace veltra::base
