// Native crash capture: the async-signal-safe handler in the application process and the companion
// process that records and sends what it receives over the channel pipe.
#include <execinfo.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "crash/crash_report_internal.hpp"
#include "veltra/base/files/atomic_file.hpp"
#include "veltra/base/files/private_directory.hpp"
#include "veltra/base/crash/crash_reporting.hpp"
#include "veltra/base/process/child_process.hpp"
#include "veltra/base/text/uuid.hpp"

namespace veltra::base {
namespace {

constexpr std::string_view kChannelGreeting = "veltra-crash-channel 1 ";
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP};
constexpr std::size_t kCrashSignalCount = sizeof kCrashSignals / sizeof kCrashSignals[0];
constexpr int kMaxFrames = 128;

// Everything the signal handler touches is prepared before a crash can happen.
std::atomic<int> channel_fd{-1};
std::atomic<bool> handler_entered{false};
std::atomic<bool> fatal_event_reported{false};
struct sigaction previous_actions[kCrashSignalCount];
alignas(16) char alternate_stack[64 * 1024];
std::mutex capture_mutex;
bool capture_running = false;

const char* signal_name(int signo) {
  switch (signo) {
    case SIGSEGV: return "SIGSEGV";
    case SIGBUS: return "SIGBUS";
    case SIGILL: return "SIGILL";
    case SIGFPE: return "SIGFPE";
    case SIGABRT: return "SIGABRT";
    case SIGTRAP: return "SIGTRAP";
    default: return "SIGNAL";
  }
}

// A line built without allocation or locale, for the signal handler.
class SignalSafeLine {
 public:
  SignalSafeLine& text(const char* value) {
    while (*value != '\0' && length_ < sizeof buffer_) buffer_[length_++] = *value++;
    return *this;
  }
  SignalSafeLine& number(unsigned long value) {
    char digits[24];
    int count = 0;
    do {
      digits[count++] = static_cast<char>('0' + value % 10);
      value /= 10;
    } while (value != 0);
    while (count > 0 && length_ < sizeof buffer_) buffer_[length_++] = digits[--count];
    return *this;
  }
  SignalSafeLine& hex(std::uintptr_t value) {
    text("0x");
    char digits[2 * sizeof value];
    int count = 0;
    do {
      digits[count++] = "0123456789abcdef"[value & 0xf];
      value >>= 4;
    } while (value != 0);
    while (count > 0 && length_ < sizeof buffer_) buffer_[length_++] = digits[--count];
    return *this;
  }
  void write_to(int fd) {
    std::size_t written = 0;
    while (written < length_) {
      const ssize_t n = ::write(fd, buffer_ + written, length_ - written);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      written += static_cast<std::size_t>(n);
    }
    length_ = 0;
  }

 private:
  char buffer_[256];
  std::size_t length_ = 0;
};

// Async-signal-safe: atomics, sigaction, write(2), backtrace (pre-loaded) and raise only.
void on_crash_signal(int signo, siginfo_t* info, void*) {
  if (handler_entered.exchange(true)) {
    // Another thread is already reporting; it ends the process.
    for (;;) pause();
  }
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGPIPE, &ignore, nullptr);  // a vanished companion must not change how the process dies

  const int fd = channel_fd.load();
  if (fd >= 0) {
    SignalSafeLine line;
    line.text("crash ").number(static_cast<unsigned long>(signo)).text(" ").text(signal_name(signo)).text("\n");
    line.write_to(fd);
    // Only a fault raised by the kernel (si_code > 0) has a faulting address.
    line.text("address ");
    if (info != nullptr && info->si_code > 0) {
      line.hex(reinterpret_cast<std::uintptr_t>(info->si_addr));
    } else {
      line.text("none");
    }
    line.text("\n");
    line.write_to(fd);
    line.text("reported ").text(fatal_event_reported.load() ? "1" : "0").text("\nbacktrace\n");
    line.write_to(fd);
    void* frames[kMaxFrames];
    const int count = backtrace(frames, kMaxFrames);
    backtrace_symbols_fd(frames, count, fd);
    line.text("end\n");
    line.write_to(fd);
  }
  struct sigaction default_action {};
  default_action.sa_handler = SIG_DFL;
  sigemptyset(&default_action.sa_mask);
  sigaction(signo, &default_action, nullptr);
  // Pending until the handler returns, then the default action ends the process with this signal.
  raise(signo);
}

// Starts `executable --crash-reporter-server=<channel>` with a pipe on its standard input (its other
// streams are this process's). `executable` is a path, never looked up in PATH.
Result<ChildProcess> spawn_crash_companion(const std::filesystem::path& executable, const std::string& channel) {
  SpawnOptions options;
  options.stdin_mode = StdioMode::pipe;
  options.stdout_mode = StdioMode::inherit;
  options.stderr_mode = StdioMode::inherit;
  const std::string program = executable.has_parent_path() ? executable.string() : "./" + executable.string();
  return ChildProcess::spawn({program, {fmt::format("{}={}", kCrashReporterServerArgument, channel)}}, options);
}

// The running companion. Never destroyed: a process that ends without dropping its handle leaves the
// companion running until it sees its channel close, as after a crash.
std::optional<ChildProcess>& companion_process() {
  static auto* const companion = new std::optional<ChildProcess>();
  return *companion;
}

void remove_crash_handlers() {
  for (std::size_t i = 0; i < kCrashSignalCount; ++i) sigaction(kCrashSignals[i], &previous_actions[i], nullptr);
}

// One received crash: the lines between "crash" and "end".
struct ReceivedCrash {
  int signal = 0;
  std::string signal_name;
  std::string address;
  bool already_reported = false;
  std::vector<std::string> frames;
  bool complete = false;
};

std::string describe_signal(int signo) {
  const char* text = strsignal(signo);
  return text != nullptr ? text : fmt::format("signal {}", signo);
}

std::string crash_report_text(const ReceivedCrash& crash, const std::string& event_id, const std::string& time,
                              const std::string& parent_pid) {
  std::string text = "Veltra crash report\n";
  text += fmt::format("event_id: {}\ntime: {}\nrelease: {}\nenvironment: {}\npid: {}\n", event_id, time,
                      crash_report_release(), kCrashReportEnvironment, parent_pid);
  text += fmt::format("signal: {} ({}) {}\naddress: {}\n", crash.signal_name, crash.signal,
                      describe_signal(crash.signal), crash.address);
  text += fmt::format("complete: {}\nbacktrace:\n", crash.complete ? "yes" : "no (the report ended early)");
  for (const auto& frame : crash.frames) text += frame + "\n";
  return text;
}

void handle_crash(const ReceivedCrash& crash, const std::filesystem::path& crash_dir, const std::string& parent_pid,
                  CrashReportClient& client) {
  const std::string event_id = detail::new_event_id();
  const std::string time = detail::utc_timestamp_now();
  const std::string report = crash_report_text(crash, event_id, time, parent_pid);
  std::string compact_time;
  for (char c : time.substr(0, 19)) {
    if (c != '-' && c != ':') compact_time += c;
  }
  const std::string file_name = fmt::format("{}Z-{}.crash", compact_time, event_id);
  if (auto dir = ensure_private_directory(crash_dir); !dir) {
    std::cerr << "veltra crash reporter: the crash report is not written: " << dir.error().message << '\n';
  } else if (auto written = write_file_atomically(crash_dir / file_name, report, 0600);
             !written) {
    std::cerr << "veltra crash reporter: the crash report is not written: " << written.error().message << '\n';
  }
  if (crash.already_reported || !client.enabled()) return;

  nlohmann::json frames = nlohmann::json::array();
  for (auto it = crash.frames.rbegin(); it != crash.frames.rend(); ++it) {
    frames.push_back(detail::stack_frame_from_backtrace_line(*it));
  }
  nlohmann::json exception = {
      {"type", crash.signal_name},
      {"value", crash.address.empty() || crash.address == "none"
                    ? fmt::format("{} (signal {})", describe_signal(crash.signal), crash.signal)
                    : fmt::format("{} (signal {}) at {}", describe_signal(crash.signal), crash.signal, crash.address)},
      {"mechanism",
       {{"type", "signalhandler"},
        {"handled", false},
        {"synthetic", true},
        {"meta", {{"signal", {{"number", crash.signal}, {"name", crash.signal_name}}}}}}},
      {"stacktrace", {{"frames", frames}}}};
  client.capture_event({{"event_id", event_id}, {"level", "fatal"}, {"exception", {{"values", {exception}}}}},
                       {{file_name, report}});
  client.flush(kCrashDeliveryTimeout);
}

}  // namespace

namespace detail {

void mark_fatal_event_reported() { fatal_event_reported = true; }

}  // namespace detail

CrashCaptureHandle::~CrashCaptureHandle() {
  if (!active()) return;
  std::lock_guard lock(capture_mutex);
  remove_crash_handlers();
  const int fd = channel_fd.exchange(-1);
  if (fd >= 0) ::close(fd);  // the companion sees the end of its channel and exits
  auto& companion = companion_process();
  if (companion && companion->pid() == companion_pid_) {
    (void)companion->wait();
    companion.reset();
  }
  capture_running = false;
}

CrashCaptureHandle::CrashCaptureHandle(CrashCaptureHandle&& other) noexcept
    : companion_pid_(std::exchange(other.companion_pid_, -1)) {}

CrashCaptureHandle& CrashCaptureHandle::operator=(CrashCaptureHandle&& other) noexcept {
  if (this != &other) {
    CrashCaptureHandle old(std::move(*this));
    companion_pid_ = std::exchange(other.companion_pid_, -1);
  }
  return *this;
}

CrashCaptureHandle start_crash_capture(const CrashCaptureSettings& settings) {
  std::lock_guard lock(capture_mutex);
  const std::string dir = settings.crash_dir.string();
  if (capture_running || dir.empty() || dir.find('\n') != std::string::npos) return {};

  std::string channel = uuid_v4();
  std::erase(channel, '-');
  auto companion = spawn_crash_companion(settings.executable, channel);
  if (!companion) return {};
  const std::string greeting =
      fmt::format("{}{}\ndir {}\npid {}\nready\n", kChannelGreeting, channel, dir, static_cast<long>(getpid()));
  if (!companion->write_stdin(greeting)) return {};  // the companion is killed and reaped on the way out

  // backtrace() loads the unwinder on first use, which is not safe inside a signal handler.
  void* warm_up[4];
  backtrace(warm_up, 4);
  stack_t current{};
  if (sigaltstack(nullptr, &current) == 0 && (current.ss_flags & SS_DISABLE) != 0) {
    stack_t alternate{};
    alternate.ss_sp = alternate_stack;
    alternate.ss_size = sizeof alternate_stack;
    sigaltstack(&alternate, nullptr);  // lets the handler run after a stack overflow of this thread
  }
  // The signal handler writes the channel with write(2) alone, so it holds the bare descriptor.
  channel_fd = companion->release_stdin();
  handler_entered = false;
  for (std::size_t i = 0; i < kCrashSignalCount; ++i) {
    struct sigaction action {};
    action.sa_sigaction = on_crash_signal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    sigaction(kCrashSignals[i], &action, &previous_actions[i]);
  }
  capture_running = true;
  const pid_t pid = companion->pid();
  companion_process() = std::move(*companion);
  return CrashCaptureHandle(pid);
}

std::optional<std::string> crash_reporter_server_channel(std::span<const std::string_view> args) {
  for (std::string_view arg : args) {
    if (!arg.starts_with(kCrashReporterServerArgument)) continue;
    const std::size_t equals = arg.find('=');
    return std::string(equals == std::string_view::npos ? std::string_view{} : arg.substr(equals + 1));
  }
  return std::nullopt;
}

int run_crash_reporter_server(std::string_view channel, const CrashReportSettings& settings) {
  std::string line;
  if (!std::getline(std::cin, line)) return 0;  // the parent is already gone
  if (channel.empty() || line != fmt::format("{}{}", kChannelGreeting, channel)) {
    std::cerr << "veltra: " << kCrashReporterServerArgument << ": standard input does not offer the crash channel \""
              << channel << "\"\n";
    return 2;
  }
  std::filesystem::path crash_dir;
  std::string parent_pid = "unknown";
  while (std::getline(std::cin, line) && line != "ready") {
    if (line.starts_with("dir ")) crash_dir = line.substr(4);
    if (line.starts_with("pid ")) parent_pid = line.substr(4);
  }
  auto client = detail::create_client_from_settings(settings);
  while (std::getline(std::cin, line)) {
    if (!line.starts_with("crash ")) continue;
    ReceivedCrash crash;
    const std::string rest = line.substr(6);
    const std::size_t space = rest.find(' ');
    crash.signal = std::atoi(rest.substr(0, space).c_str());
    crash.signal_name = space == std::string::npos ? "SIGNAL" : rest.substr(space + 1);
    bool in_backtrace = false;
    while (std::getline(std::cin, line)) {
      if (line == "end") {
        crash.complete = true;
        break;
      }
      if (in_backtrace) {
        crash.frames.push_back(line);
      } else if (line.starts_with("address ")) {
        crash.address = line.substr(8);
      } else if (line == "reported 1") {
        crash.already_reported = true;
      } else if (line == "backtrace") {
        in_backtrace = true;
      }
    }
    handle_crash(crash, crash_dir, parent_pid, *client);
  }
  client->flush(kCrashDeliveryTimeout);
  return 0;
}

}  // namespace veltra::base
