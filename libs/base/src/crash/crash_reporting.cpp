// The crash-report client: events and envelopes in the Sentry protocol, delivered over libcurl by one
// background thread; the process-wide binding, the terminate hook, the front-end bridge and the
// summary validation report.
#include "veltra/base/crash/crash_reporting.hpp"

#include <curl/curl.h>
#include <execinfo.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include <fmt/core.h>

#include "crash/crash_report_internal.hpp"
#include "veltra/base/crash/summary_validation.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/text/uuid.hpp"
#include "veltra/base/time/clock.hpp"

namespace veltra::base {

namespace detail {

std::string new_event_id() {
  std::string id = uuid_v4();
  std::erase(id, '-');
  return id;
}

std::string utc_timestamp_now() {
  const auto now = process_clock().wall_now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
  const auto millis =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
  std::tm parts{};
  gmtime_r(&seconds, &parts);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", parts.tm_year + 1900, parts.tm_mon + 1,
                     parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, millis);
}

nlohmann::json stack_frame_from_backtrace_line(std::string_view line) {
  nlohmann::json frame = nlohmann::json::object();
  const std::size_t open_bracket = line.rfind('[');
  if (open_bracket != std::string_view::npos && line.ends_with("]")) {
    frame["instruction_addr"] = std::string(line.substr(open_bracket + 1, line.size() - open_bracket - 2));
    line = line.substr(0, open_bracket);
    while (line.ends_with(' ')) line.remove_suffix(1);
  }
  const std::size_t open_paren = line.find('(');
  if (open_paren != std::string_view::npos && line.ends_with(")")) {
    frame["package"] = std::string(line.substr(0, open_paren));
    std::string_view inside = line.substr(open_paren + 1, line.size() - open_paren - 2);
    const std::size_t plus = inside.rfind('+');
    std::string_view function = plus == std::string_view::npos ? inside : inside.substr(0, plus);
    if (!function.empty()) frame["function"] = std::string(function);
  } else if (!line.empty()) {
    frame["package"] = std::string(line);
  }
  return frame;
}

std::string dump_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string session_envelope(const nlohmann::json& session) {
  const std::string payload = dump_json(session);
  return dump_json({{"sent_at", utc_timestamp_now()}}) + "\n" +
         dump_json({{"type", "session"}, {"length", payload.size()}}) + "\n" + payload + "\n";
}

}  // namespace detail

namespace {

constexpr std::size_t kMaxQueuedEnvelopes = 100;
constexpr long kRequestTimeoutMs = 10000;
constexpr long kConnectTimeoutMs = 5000;

std::string_view level_name(CrashReportLevel level) {
  switch (level) {
    case CrashReportLevel::debug: return "debug";
    case CrashReportLevel::info: return "info";
    case CrashReportLevel::warning: return "warning";
    case CrashReportLevel::error: return "error";
    case CrashReportLevel::fatal: return "fatal";
  }
  return "error";
}

// The current thread's stack, outermost call first, without the `skip` innermost frames.
nlohmann::json current_stack_trace(int skip) {
  void* addresses[64];
  const int count = backtrace(addresses, 64);
  nlohmann::json frames = nlohmann::json::array();
  char** symbols = backtrace_symbols(addresses, count);
  for (int i = count - 1; i >= skip; --i) {
    frames.push_back(symbols != nullptr ? detail::stack_frame_from_backtrace_line(symbols[i])
                                        : nlohmann::json{{"instruction_addr", fmt::format("{}", addresses[i])}});
  }
  std::free(symbols);
  return nlohmann::json{{"frames", frames}};
}

void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

int abort_when_stopping(void* flag, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<std::atomic<bool>*>(flag)->load() ? 1 : 0;
}

std::mutex& hub_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::shared_ptr<CrashReportClient>& hub_client() {
  static std::shared_ptr<CrashReportClient> client;
  return client;
}

std::terminate_handler previous_terminate_handler = nullptr;

// Turns std::terminate on any thread into one fatal event, delivered (at most 2 s) before the
// process ends through the previous handler.
[[noreturn]] void report_terminate() {
  static std::atomic<bool> entered{false};
  if (!entered.exchange(true)) {
    try {
      auto client = current_crash_report_client();
      if (client && client->enabled()) {
        std::string what = "std::terminate called without an active exception";
        if (std::exception_ptr current = std::current_exception()) {
          try {
            std::rethrow_exception(current);
          } catch (const std::exception& error) {
            what = error.what();
          } catch (...) {
            what = "an exception of a type not derived from std::exception";
          }
        }
        nlohmann::json exception = {{"type", "std::terminate"},
                                    {"value", what},
                                    {"mechanism", {{"type", "terminate"}, {"handled", false}}},
                                    {"stacktrace", current_stack_trace(2)}};
        client->capture_event({{"level", "fatal"}, {"exception", {{"values", {exception}}}}});
        client->end_session("crashed");
        client->flush(kShutdownFlushTimeout);
        detail::mark_fatal_event_reported();
      }
    } catch (...) {
      // Nothing may escape a terminate handler; the process ends below either way.
    }
  }
  if (previous_terminate_handler != nullptr) previous_terminate_handler();
  std::abort();
}

}  // namespace

const std::string& crash_report_release() {
  static const std::string release = fmt::format("miravo@{}", VELTRA_VERSION);
  return release;
}

std::string SentryDsn::envelope_url() const {
  return fmt::format("{}://{}{}/api/{}/envelope/", scheme, host, path_prefix, project_id);
}

Result<SentryDsn> parse_sentry_dsn(std::string_view text) {
  init_curl_once();
  CURLU* url = curl_url();
  if (url == nullptr) return fail("out of memory while parsing the DSN");
  auto part = [&](CURLUPart which) -> std::string {
    char* value = nullptr;
    if (curl_url_get(url, which, &value, 0) != CURLUE_OK || value == nullptr) return {};
    std::string result(value);
    curl_free(value);
    return result;
  };
  const std::string input(text);
  if (curl_url_set(url, CURLUPART_URL, input.c_str(), 0) != CURLUE_OK) {
    curl_url_cleanup(url);
    return fail(fmt::format("DSN \"{}\" is not a URL", text));
  }
  SentryDsn dsn;
  dsn.text = input;
  dsn.scheme = part(CURLUPART_SCHEME);
  dsn.public_key = part(CURLUPART_USER);
  dsn.host = part(CURLUPART_HOST);
  const std::string port = part(CURLUPART_PORT);
  std::string path = part(CURLUPART_PATH);
  curl_url_cleanup(url);
  if (dsn.scheme != "http" && dsn.scheme != "https") {
    return fail(fmt::format("DSN \"{}\" must use http or https", text));
  }
  if (dsn.public_key.empty()) return fail(fmt::format("DSN \"{}\" has no public key before \"@\"", text));
  if (dsn.host.empty()) return fail(fmt::format("DSN \"{}\" has no host", text));
  if (!port.empty()) dsn.host += ":" + port;
  while (path.ends_with('/')) path.pop_back();
  const std::size_t slash = path.rfind('/');
  dsn.project_id = slash == std::string::npos ? path : path.substr(slash + 1);
  dsn.path_prefix = slash == std::string::npos ? "" : path.substr(0, slash);
  if (dsn.project_id.empty()) return fail(fmt::format("DSN \"{}\" has no project id at the end of its path", text));
  return dsn;
}

struct CrashReportClient::State {
  std::optional<SentryDsn> dsn;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> queue;
  bool busy = false;
  bool stopping = false;
  std::atomic<bool> abort_transfer{false};
  std::deque<nlohmann::json> breadcrumbs;
  std::optional<nlohmann::json> session;  // the running session's payload
  std::chrono::steady_clock::time_point session_start;
  int session_errors = 0;
  std::thread worker;

  void deliver(CURL* curl, const std::string& envelope) {
    curl_easy_reset(curl);
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, "Content-Type: application/x-sentry-envelope");
    const std::string auth = fmt::format("X-Sentry-Auth: Sentry sentry_version=7, sentry_client=veltra/{}, sentry_key={}",
                                         VELTRA_VERSION, dsn->public_key);
    headers = curl_slist_append(headers, auth.c_str());
    const std::string url = dsn->envelope_url();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POST, 1L);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, envelope.data());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(envelope.size()));
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, kRequestTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discard_body);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abort_when_stopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &abort_transfer);
    const CURLcode code = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    if (code != CURLE_OK || status >= 300) {
      // Delivery failures are the client's own business: the envelope is dropped.
      VELTRA_LOG_DEBUG(kMonitoringLogTarget, "crash report delivery failed",
                       {{"error", curl_easy_strerror(code)}, {"status", status}});
    }
  }

  void run() {
    CURL* curl = curl_easy_init();
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !queue.empty(); });
      if (queue.empty()) break;
      std::string envelope = std::move(queue.front());
      queue.pop_front();
      busy = true;
      lock.unlock();
      if (curl != nullptr && !abort_transfer) deliver(curl, envelope);
      lock.lock();
      busy = false;
      changed.notify_all();
      if (stopping) {
        queue.clear();
        changed.notify_all();
        break;
      }
    }
    if (curl != nullptr) curl_easy_cleanup(curl);
  }
};

CrashReportClient::CrashReportClient(std::optional<SentryDsn> dsn) : state_(std::make_shared<State>()) {
  state_->dsn = std::move(dsn);
  if (state_->dsn) {
    init_curl_once();
    state_->worker = std::thread([state = state_] { state->run(); });
  }
}

CrashReportClient::~CrashReportClient() {
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->abort_transfer = true;
  }
  state_->changed.notify_all();
  if (state_->worker.joinable()) state_->worker.join();
}

bool CrashReportClient::enabled() const { return state_->dsn.has_value(); }

void CrashReportClient::send_envelope(std::string envelope) {
  if (!enabled()) return;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->stopping || state_->queue.size() >= kMaxQueuedEnvelopes) return;
    state_->queue.push_back(std::move(envelope));
  }
  state_->changed.notify_all();
}

void CrashReportClient::start_session() {
  if (!enabled()) return;
  nlohmann::json payload;
  {
    std::lock_guard lock(state_->mutex);
    if (state_->session) return;
    const std::string now = detail::utc_timestamp_now();
    state_->session = nlohmann::json{{"sid", uuid_v4()},
                                     {"init", true},
                                     {"started", now},
                                     {"timestamp", now},
                                     {"status", "ok"},
                                     {"errors", 0},
                                     {"attrs", {{"release", crash_report_release()},
                                                {"environment", kCrashReportEnvironment}}}};
    state_->session_start = process_clock().monotonic_now();
    state_->session_errors = 0;
    payload = *state_->session;
  }
  send_envelope(detail::session_envelope(payload));
}

void CrashReportClient::end_session(std::string_view status) {
  nlohmann::json payload;
  {
    std::lock_guard lock(state_->mutex);
    if (!state_->session) return;
    payload = std::move(*state_->session);
    state_->session.reset();
    payload["init"] = false;
    payload["timestamp"] = detail::utc_timestamp_now();
    payload["status"] = status;
    payload["errors"] = state_->session_errors;
    payload["duration"] =
        std::chrono::duration<double>(process_clock().monotonic_now() - state_->session_start).count();
  }
  send_envelope(detail::session_envelope(payload));
}

bool CrashReportClient::flush(std::chrono::milliseconds timeout) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, timeout, [&] { return state_->queue.empty() && !state_->busy; });
}

void CrashReportClient::add_breadcrumb(nlohmann::json breadcrumb) {
  if (!breadcrumb.is_object()) return;
  if (!breadcrumb.contains("timestamp")) breadcrumb["timestamp"] = detail::utc_timestamp_now();
  std::lock_guard lock(state_->mutex);
  state_->breadcrumbs.push_back(std::move(breadcrumb));
  while (state_->breadcrumbs.size() > kMaxBreadcrumbs) state_->breadcrumbs.pop_front();
}

std::string CrashReportClient::capture_event(nlohmann::json event,
                                             const std::vector<std::pair<std::string, std::string>>& attachments) {
  if (!enabled()) return {};
  try {
    if (!event.contains("event_id")) event["event_id"] = detail::new_event_id();
    if (!event.contains("timestamp")) event["timestamp"] = detail::utc_timestamp_now();
    if (!event.contains("platform")) event["platform"] = "native";
    if (!event.contains("level")) event["level"] = "error";
    event["release"] = crash_report_release();
    event["environment"] = kCrashReportEnvironment;
    event["sdk"] = {{"name", "veltra.crash-reporting"}, {"version", VELTRA_VERSION}};
    {
      std::lock_guard lock(state_->mutex);
      if (event["level"] == "error" || event["level"] == "fatal") ++state_->session_errors;
      if (!event.contains("breadcrumbs") && !state_->breadcrumbs.empty()) {
        event["breadcrumbs"] = {{"values", nlohmann::json(state_->breadcrumbs)}};
      }
    }
    const std::string event_id = event["event_id"].get<std::string>();
    const std::string payload = detail::dump_json(event);
    std::string envelope = detail::dump_json(
        {{"event_id", event_id}, {"dsn", state_->dsn->text}, {"sent_at", detail::utc_timestamp_now()}});
    envelope += '\n';
    envelope += detail::dump_json({{"type", "event"}, {"length", payload.size()}});
    envelope += '\n';
    envelope += payload;
    envelope += '\n';
    for (const auto& [filename, bytes] : attachments) {
      envelope += detail::dump_json({{"type", "attachment"},
                                     {"length", bytes.size()},
                                     {"filename", filename},
                                     {"content_type", "text/plain"},
                                     {"attachment_type", "event.attachment"}});
      envelope += '\n';
      envelope += bytes;
      envelope += '\n';
    }
    send_envelope(std::move(envelope));
    return event_id;
  } catch (const std::exception& error) {
    VELTRA_LOG_DEBUG(kMonitoringLogTarget, "crash report event dropped", {{"error", error.what()}});
    return {};
  }
}

std::string CrashReportClient::capture_message(std::string_view message, CrashReportLevel level,
                                               const std::map<std::string, std::string>& tags) {
  if (!enabled()) return {};
  nlohmann::json event = {{"level", level_name(level)},
                          {"message", {{"formatted", std::string(message)}}},
                          {"threads",
                           {{"values",
                             {{{"id", static_cast<std::uint64_t>(gettid())},
                               {"current", true},
                               {"crashed", false},
                               {"stacktrace", current_stack_trace(1)}}}}}}};
  if (!tags.empty()) event["tags"] = tags;
  return capture_event(std::move(event));
}

CrashReportGuard::CrashReportGuard(std::shared_ptr<CrashReportClient> client) : client_(std::move(client)) {}

CrashReportGuard::~CrashReportGuard() {
  if (!client_) return;
  client_->end_session("exited");
  client_->flush(kShutdownFlushTimeout);
  std::lock_guard lock(hub_mutex());
  if (hub_client() == client_) hub_client().reset();
}

namespace detail {

std::shared_ptr<CrashReportClient> create_client_from_settings(const CrashReportSettings& settings) {
  Result<std::optional<std::string>> value =
      settings.read_dsn ? settings.read_dsn() : Result<std::optional<std::string>>(std::nullopt);
  if (!settings.read_dsn) {
    if (const char* text = std::getenv("SENTRY_DSN")) value = std::optional<std::string>(text);
  }
  std::optional<SentryDsn> dsn;
  if (!value) {
    VELTRA_LOG_WARN(kMonitoringLogTarget,
                    fmt::format("Failed to load SENTRY_DSN from env config: {}", value.error().message));
  } else if (value->has_value() && !(*value)->empty()) {
    auto parsed = parse_sentry_dsn(**value);
    if (parsed) {
      dsn = std::move(*parsed);
    } else {
      VELTRA_LOG_WARN(kMonitoringLogTarget,
                      fmt::format("Crash reporting is disabled: {}", parsed.error().message));
    }
  }
  return std::make_shared<CrashReportClient>(std::move(dsn));
}

}  // namespace detail

CrashReportGuard init_sentry(const CrashReportSettings& settings) {
  auto client = detail::create_client_from_settings(settings);
  {
    std::lock_guard lock(hub_mutex());
    hub_client() = client;
  }
  client->start_session();
  static std::once_flag terminate_hook;
  std::call_once(terminate_hook, [] { previous_terminate_handler = std::set_terminate(report_terminate); });
  return CrashReportGuard(std::move(client));
}

std::shared_ptr<CrashReportClient> current_crash_report_client() {
  std::lock_guard lock(hub_mutex());
  return hub_client();
}

void report_summary_validation_failure(const std::optional<std::string>& task_id,
                                       const std::optional<std::string>& call_task_id, std::string_view model,
                                       std::string_view reason) {
  try {
    VELTRA_LOG_WARN(kMonitoringLogTarget,
                    fmt::format("[summary.validation] task_id={} call_task_id={} model={} reason={}",
                                task_id.value_or("none"), call_task_id.value_or("none"), model, reason));
    if (log::enabled(log::Level::warn, kMonitoringLogTarget)) {
      const auto fields = summary_validation_event_fields(
          reason, model, task_id ? std::optional<std::string_view>(*task_id) : std::nullopt,
          call_task_id ? std::optional<std::string_view>(*call_task_id) : std::nullopt);
      log::write(log::Event{log::Level::warn, kMonitoringLogTarget, std::span<const log::Field>(fields)});
    }
    auto client = current_crash_report_client();
    if (!client) return;
    std::map<std::string, std::string> tags = {{"summary.reason", std::string(reason)},
                                               {"summary.model", std::string(model)}};
    if (task_id) tags["summary.task_id"] = *task_id;
    if (call_task_id) tags["summary.call_task_id"] = *call_task_id;
    client->capture_message(kSummaryValidationMessage, CrashReportLevel::warning, tags);
  } catch (...) {
    // Reporting never fails its caller.
  }
}

Result<void> capture_front_end_breadcrumb(const nlohmann::json& breadcrumb) {
  if (!breadcrumb.is_object()) return fail("a front-end breadcrumb must be a JSON object");
  if (auto client = current_crash_report_client()) client->add_breadcrumb(breadcrumb);
  return {};
}

Result<void> capture_front_end_envelope(std::string envelope) {
  const std::string_view header = std::string_view(envelope).substr(0, envelope.find('\n'));
  const nlohmann::json parsed = nlohmann::json::parse(header, nullptr, false);
  if (parsed.is_discarded() || !parsed.is_object()) {
    return fail("a front-end envelope must begin with a JSON object header line");
  }
  if (auto client = current_crash_report_client()) client->send_envelope(std::move(envelope));
  return {};
}

}  // namespace veltra::base
