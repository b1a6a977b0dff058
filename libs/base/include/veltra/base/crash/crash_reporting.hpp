// Crash reporting to a service that speaks the Sentry protocol: the process-wide client, native crash
// capture through a companion process, the front-end bridge and the summary validation report.
//
// The client is created once per process by `init_sentry` from `SENTRY_DSN` and fixed options
// (release "miravo@0.7.1", environment "production", every event sent, stack traces on message
// events, no personal data, 100 breadcrumbs, one release-health session per process run, 2 s flush
// at shutdown). Without a DSN it is dormant:
// events are accepted and dropped, nothing touches the network. Events go out as envelopes over HTTP
// (libcurl) from one background thread, never on the caller's thread; failed deliveries are dropped.
//
// Native crash capture: `start_crash_capture` re-starts the executable as a companion with the single
// argument "--crash-reporter-server=<channel>" and the read end of a pipe as its standard input. The
// crashing process's signal handler (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP) is
// async-signal-safe: it only writes the signal and a backtrace (backtrace_symbols_fd) to the
// pre-opened pipe with write(2), then re-raises the signal with its default action. The companion
// writes the report into a private directory (mode 0700, files 0600), sends a fatal event with the
// report attached (waiting up to 5 s), and exits with status 0 when its parent is gone (end of file
// on the pipe).
//
// Channel protocol on the companion's standard input, one line each:
//   veltra-crash-channel 1 <channel>   first line; the channel must match the argument
//   dir <crash directory>               where reports go
//   pid <parent pid>
//   ready
//   crash <signal number> <signal name>  then "address 0x…", "reported 0|1", "backtrace",
//                                        one line per frame, and "end"
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

inline constexpr std::string_view kCrashReporterServerArgument = "--crash-reporter-server";
inline constexpr std::string_view kCrashReportEnvironment = "production";
inline constexpr std::string_view kMonitoringLogTarget = "veltra::monitoring";
inline constexpr std::chrono::milliseconds kShutdownFlushTimeout{2000};
inline constexpr std::chrono::milliseconds kCrashDeliveryTimeout{5000};
inline constexpr std::size_t kMaxBreadcrumbs = 100;

// The release every event carries: the application package's name, "@" and its version.
const std::string& crash_report_release();

// The parts of a DSN "<scheme>://<public key>[:<secret>]@<host>[:<port>][/<path>]/<project id>".
struct SentryDsn {
  std::string text;        // the DSN as given
  std::string scheme;      // "http" or "https"
  std::string public_key;
  std::string host;        // with ":port" when one is given
  std::string path_prefix; // "" or "/path"
  std::string project_id;

  // "<scheme>://<host><path prefix>/api/<project id>/envelope/"
  std::string envelope_url() const;
};

// Parses `text` as a DSN; fails with a text naming what is missing or wrong.
Result<SentryDsn> parse_sentry_dsn(std::string_view text);

enum class CrashReportLevel { debug, info, warning, error, fatal };

// What `init_sentry` and the companion read from their environment.
struct CrashReportSettings {
  // The value of SENTRY_DSN (nullopt when it has no value) or a read error. The default reads the
  // process environment.
  std::function<Result<std::optional<std::string>>()> read_dsn;
};

// One crash-report client. Thread-safe; shared by all threads of a process.
class CrashReportClient {
 public:
  // A client for `dsn`; nullopt makes it dormant.
  explicit CrashReportClient(std::optional<SentryDsn> dsn);
  ~CrashReportClient();
  CrashReportClient(const CrashReportClient&) = delete;
  CrashReportClient& operator=(const CrashReportClient&) = delete;

  // Whether events are sent (a DSN is configured).
  bool enabled() const;

  // Sends a message event with the current thread's stack and `tags` (for this event only); returns
  // its event id (32 hex digits), or an empty text when the client is dormant.
  std::string capture_message(std::string_view message, CrashReportLevel level,
                              const std::map<std::string, std::string>& tags = {});

  // Completes `event` (event id, timestamp, platform, release, environment, breadcrumbs, unless it
  // has them) and sends it with `attachments` (file name, bytes); returns the event id or "".
  std::string capture_event(nlohmann::json event,
                            const std::vector<std::pair<std::string, std::string>>& attachments = {});

  // Keeps `breadcrumb` (a JSON object; a timestamp is added when missing) for the next events; the
  // oldest is dropped beyond 100.
  void add_breadcrumb(nlohmann::json breadcrumb);

  // Starts this process run's release-health session (status "ok"); a no-op when one runs.
  void start_session();
  // Ends the session with `status` ("exited" or "crashed"), counting the error and fatal events
  // captured meanwhile; a no-op without a running session.
  void end_session(std::string_view status);

  // Hands a complete envelope to the transport as it is.
  void send_envelope(std::string envelope);

  // Waits until every queued envelope is delivered or dropped, at most `timeout`; true when the
  // queue emptied in time.
  bool flush(std::chrono::milliseconds timeout);

 private:
  struct State;
  std::shared_ptr<State> state_;
};

// Owns the process-wide client from `init_sentry`. Dropping it ends the session ("exited"), flushes
// (at most 2 s), unbinds and closes the client.
class CrashReportGuard {
 public:
  explicit CrashReportGuard(std::shared_ptr<CrashReportClient> client);
  ~CrashReportGuard();
  CrashReportGuard(CrashReportGuard&&) noexcept = default;
  CrashReportGuard& operator=(CrashReportGuard&&) noexcept = default;

  CrashReportClient& client() const { return *client_; }

 private:
  std::shared_ptr<CrashReportClient> client_;
};

// Creates the process-wide client from SENTRY_DSN, binds it and starts its session; installs the handler that turns an
// unrecoverable error (std::terminate) on any thread into a fatal event before the process ends.
// Never fails: a read error logs "Failed to load SENTRY_DSN from env config: <error>" and an invalid
// DSN logs a warning; both leave the client dormant.
CrashReportGuard init_sentry(const CrashReportSettings& settings = {});

// The client bound by `init_sentry`, or null before it / after its guard is gone.
std::shared_ptr<CrashReportClient> current_crash_report_client();

// The one report of an AI summary whose structured output failed validation, under the monitoring
// target: the warning line "[summary.validation] task_id=… call_task_id=… model=… reason=…" (absent
// ids as "none") and the warning event "AI summary output validation failed" with its fields
// (summary_validation.hpp), both written when warnings of the target are enabled; and, whatever the
// log levels, the crash-report warning message "AI summary output validation failed" with the tags
// summary.reason, summary.model and, when present, summary.task_id and summary.call_task_id. Never
// fails; nothing is sent without a client.
void report_summary_validation_failure(const std::optional<std::string>& task_id,
                                       const std::optional<std::string>& call_task_id, std::string_view model,
                                       std::string_view reason);

// Front-end bridge: a breadcrumb (JSON object) into the current scope. Fails when it is not an object.
Result<void> capture_front_end_breadcrumb(const nlohmann::json& breadcrumb);
// Front-end bridge: a complete envelope, forwarded as it is. Fails when its first line is not a JSON
// object (an envelope header).
Result<void> capture_front_end_envelope(std::string envelope);

// Where crash capture runs and writes.
struct CrashCaptureSettings {
  // The executable to re-start as the companion; the running one by default.
  std::filesystem::path executable = "/proc/self/exe";
  // The private directory for reports (created 0700; the application's local data directory
  // joined with "Crashes" is the intended place).
  std::filesystem::path crash_dir;
};

// Keeps native crash capture running. Dropping it removes the signal handlers and lets the companion
// end (its channel closes).
class CrashCaptureHandle {
 public:
  CrashCaptureHandle() = default;
  explicit CrashCaptureHandle(int companion_pid) : companion_pid_(companion_pid) {}
  ~CrashCaptureHandle();
  CrashCaptureHandle(CrashCaptureHandle&& other) noexcept;
  CrashCaptureHandle& operator=(CrashCaptureHandle&& other) noexcept;

  // Whether a companion was started and the handlers are installed.
  bool active() const { return companion_pid_ > 0; }
  int companion_pid() const { return companion_pid_; }

 private:
  int companion_pid_ = -1;
};

// Starts the companion and installs the crash handlers (at most one capture per process). When the
// companion cannot be started or reached, returns an inactive handle and logs nothing.
CrashCaptureHandle start_crash_capture(const CrashCaptureSettings& settings);

// The channel after "=" of the first argument that begins with "--crash-reporter-server" (empty when
// there is no "="), or nullopt when no argument does.
std::optional<std::string> crash_reporter_server_channel(std::span<const std::string_view> args);

// The companion: serves `channel` on standard input until the parent is gone and returns the exit
// status (0; 2 when standard input does not offer that channel).
int run_crash_reporter_server(std::string_view channel, const CrashReportSettings& settings = {});

}  // namespace veltra::base
