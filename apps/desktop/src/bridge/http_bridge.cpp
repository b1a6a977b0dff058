#include "bridge/http_bridge.hpp"

#include <signal.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <condition_variable>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <httplib.h>
#include <sodium.h>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::desktop::bridge {

namespace {

constexpr std::string_view kBridgeTarget = "veltra::bridge::http";
constexpr std::string_view kTokenCookie = "veltra_bridge_token";
constexpr std::string_view kWindowHeader = "X-Veltra-Window";
constexpr std::string_view kInvokePrefix = "/api/invoke/";
constexpr std::size_t kTokenBytes = 32;
// JSON answers name their charset: it keeps them out of the library's response compression, which
// would hold back the blanks written while a call waits.
constexpr const char* kJsonType = "application/json; charset=utf-8";

std::string dump_json(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

bool is_api_path(std::string_view path) { return path == "/api" || path.starts_with("/api/"); }

std::string error_envelope(std::string text) { return answer_envelope({false, std::move(text)}); }

// A refusal or transport error: an error envelope under /api, plain text elsewhere.
void answer_error(const httplib::Request& req, httplib::Response& res, int status, const std::string& text) {
  res.status = status;
  if (is_api_path(req.path)) {
    res.set_content(error_envelope(text), kJsonType);
  } else {
    res.set_content(text + "\n", "text/plain; charset=utf-8");
  }
}

// The value of cookie `name` in the request's Cookie headers; nullopt when absent.
std::optional<std::string> find_cookie(const httplib::Request& req, std::string_view name) {
  std::size_t count = req.get_header_value_count("Cookie");
  for (std::size_t i = 0; i < count; ++i) {
    std::string header = req.get_header_value("Cookie", i);
    std::string_view rest = header;
    while (!rest.empty()) {
      std::size_t end = rest.find(';');
      std::string_view pair = rest.substr(0, end);
      rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
      while (!pair.empty() && pair.front() == ' ') pair.remove_prefix(1);
      while (!pair.empty() && pair.back() == ' ') pair.remove_suffix(1);
      std::size_t equals = pair.find('=');
      if (equals != std::string_view::npos && pair.substr(0, equals) == name) {
        return std::string(pair.substr(equals + 1));
      }
    }
  }
  return std::nullopt;
}

bool same_token(std::string_view given, std::string_view expected) {
  if (given.size() != expected.size()) return false;
  return sodium_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

std::string content_type_for(const std::filesystem::path& file) {
  std::string ext = file.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  static const std::pair<std::string_view, std::string_view> kTypes[] = {
      {".html", "text/html"},        {".htm", "text/html"},
      {".js", "text/javascript"},    {".mjs", "text/javascript"},
      {".css", "text/css"},          {".json", "application/json"},
      {".map", "application/json"},  {".svg", "image/svg+xml"},
      {".png", "image/png"},         {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},       {".gif", "image/gif"},
      {".webp", "image/webp"},       {".avif", "image/avif"},
      {".ico", "image/vnd.microsoft.icon"},
      {".woff", "font/woff"},        {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},          {".otf", "font/otf"},
      {".wasm", "application/wasm"}, {".txt", "text/plain"},
      {".csv", "text/csv"},          {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},         {".mp4", "video/mp4"},
      {".webm", "video/webm"},
  };
  for (const auto& [suffix, type] : kTypes) {
    if (ext == suffix) return std::string(type);
  }
  return "application/octet-stream";
}

// The waiting side of one call whose answer comes later.
struct PendingAnswer {
  std::mutex mutex;
  std::condition_variable changed;
  std::optional<InvokeAnswer> answer;
  bool cancelled = false;

  void deliver(InvokeAnswer given) {
    {
      std::lock_guard lock(mutex);
      answer = std::move(given);
    }
    changed.notify_all();
  }
  void cancel() {
    {
      std::lock_guard lock(mutex);
      cancelled = true;
    }
    changed.notify_all();
  }
};

}  // namespace

struct HttpBridge::Impl {
  InvokeHandler handler;
  EventHub& hub;

  mutable std::mutex run_mutex;  // start and stop
  std::unique_ptr<httplib::Server> server;
  std::thread listen_thread;
  HttpBridgeOptions options;
  std::optional<std::filesystem::path> frontend_root;  // canonical
  std::string token;
  std::uint16_t port = 0;

  mutable std::mutex open_mutex;  // the open streams and waiting calls of this run
  bool stopping = false;
  std::set<std::shared_ptr<EventStream>> open_streams;
  std::set<std::shared_ptr<PendingAnswer>> waiting;

  Impl(InvokeHandler h, EventHub& event_hub) : handler(std::move(h)), hub(event_hub) {}

  // Host, Origin and token checks before a request's body is read.
  httplib::Server::HandlerResponse check_request(const httplib::Request& req, httplib::Response& res) const {
    auto refuse = [&](int status, const std::string& text) {
      answer_error(req, res, status, text);
      res.set_header("Connection", "close");
      return httplib::Server::HandlerResponse::Handled;
    };
    std::string numeric_host = fmt::format("127.0.0.1:{}", port);
    std::string named_host = fmt::format("localhost:{}", port);
    std::string host = req.get_header_value("Host");
    if (req.get_header_value_count("Host") != 1 || (host != numeric_host && host != named_host)) {
      return refuse(403, fmt::format("forbidden host: use http://{}/", numeric_host));
    }
    std::size_t origins = req.get_header_value_count("Origin");
    if (origins > 1 || (origins == 1 && req.get_header_value("Origin") != "http://" + host)) {
      return refuse(403, "forbidden origin: only the application's own pages may call the bridge");
    }
    bool reads_only = req.method == "GET" || req.method == "HEAD";
    if (origins == 0 && !reads_only) {
      return refuse(403, "missing Origin header: calls must come from the application's own pages");
    }
    if (!reads_only && !is_api_path(req.path)) {
      // Only the API takes bodies; nothing else is read.
      return refuse(404, fmt::format("no such bridge address: {} {}", req.method, req.path));
    }
    if (is_api_path(req.path)) {
      std::optional<std::string> cookie = find_cookie(req, kTokenCookie);
      if (!cookie) {
        return refuse(401, "not signed in: open the launch address that Veltra printed at start");
      }
      if (!same_token(*cookie, token)) {
        return refuse(403, "invalid bridge token: open the launch address that Veltra printed at start");
      }
      std::size_t limit = req.path == "/api/emit" ? options.emit_body_limit : options.invoke_body_limit;
      if (req.has_header("Content-Length")) {
        // A length beyond the limit (or one that does not read as a number) is refused unread.
        std::string length_text = req.get_header_value("Content-Length");
        std::size_t length = 0;
        bool numeric = !length_text.empty() && length_text.size() <= 19 &&
                       std::all_of(length_text.begin(), length_text.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (numeric) length = std::stoull(length_text);
        if (!numeric || length > limit) return refuse(413, too_large_text(limit));
      }
    }
    return httplib::Server::HandlerResponse::Unhandled;
  }

  static std::string too_large_text(std::size_t limit) {
    return fmt::format("request body too large: the limit is {} bytes", limit);
  }

  void handle_get(const httplib::Request& req, httplib::Response& res) {
    if (req.path == "/api/events") return handle_events(req, res);
    if (is_api_path(req.path)) return answer_error(req, res, 404, fmt::format("no such bridge address: GET {}", req.path));
    if (req.has_param("token")) return exchange_token(req, res);
    serve_file(req, res);
  }

  void handle_post(const httplib::Request& req, httplib::Response& res) {
    if (req.path.starts_with(kInvokePrefix)) return handle_invoke(req, res, req.path.substr(kInvokePrefix.size()));
    if (req.path == "/api/emit") return handle_emit(req, res);
    answer_error(req, res, 404, fmt::format("no such bridge address: POST {}", req.path));
  }

  void exchange_token(const httplib::Request& req, httplib::Response& res) {
    if (req.get_param_value_count("token") != 1 || !same_token(req.get_param_value("token"), token)) {
      return answer_error(req, res, 403, "invalid launch token: open the launch address that Veltra printed at start");
    }
    res.set_header("Set-Cookie", fmt::format("{}={}; HttpOnly; SameSite=Strict; Path=/", kTokenCookie, token));
    res.set_header("Cache-Control", "no-store");
    res.set_redirect("/", 303);
  }

  // The body as JSON: null when empty; an error text ("invalid JSON body: …") when it does not read.
  // A body nested too deeply says so and names the limit.
  static base::Result<nlohmann::json> read_body_json(const std::string& body) {
    if (std::all_of(body.begin(), body.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
      return nlohmann::json(nullptr);
    }
    auto parsed = base::parse_json_value(body);
    if (!parsed) {
      std::string message = "invalid JSON body: " + parsed.error().text();
      if (parsed.error().message == "recursion limit exceeded") {
        message += fmt::format(" (arrays and objects nest at most {} levels deep)", base::json_nesting_limit);
      }
      return base::fail(std::move(message));
    }
    return std::move(*parsed);
  }

  void handle_invoke(const httplib::Request& req, httplib::Response& res, std::string command) {
    if (req.body.size() > options.invoke_body_limit) {
      return answer_error(req, res, 413, too_large_text(options.invoke_body_limit));
    }
    Invoke call{std::move(command), nullptr, false, {}, Resolver("", nullptr)};
    if (req.get_header_value("Content-Type").starts_with("application/octet-stream")) {
      call.raw_bytes_payload = true;
    } else {
      auto arguments = read_body_json(req.body);
      if (!arguments) return answer_error(req, res, 400, arguments.error().message);
      call.arguments = std::move(*arguments);
    }
    const std::string window_header(kWindowHeader);
    if (req.has_header(window_header)) {
      std::string label = req.get_header_value(window_header);
      if (!is_valid_window_label(label)) {
        return answer_error(req, res, 400,
                            fmt::format("invalid {} header \"{}\": name the calling window with ASCII letters, "
                                        "digits, '-', '/', ':' or '_'",
                                        kWindowHeader, label.substr(0, 256)));
      }
      call.sender = {std::move(label), true};
    } else {
      call.sender = {"", false};
    }

    auto pending = std::make_shared<PendingAnswer>();
    std::string name = call.command;
    call.resolver = Resolver(name, [pending](InvokeAnswer answer) { pending->deliver(std::move(answer)); });
    bool known = true;
    try {
      known = handler(std::move(call));
    } catch (const std::exception& e) {
      // The call was moved into the handler; its resolver has already answered with an error.
      VELTRA_LOG_ERROR(kBridgeTarget, "invoke handler failed", {{"command", name}, {"error", std::string_view(e.what())}});
    }
    if (!known) {
      res.set_content(error_envelope(command_not_found_text(name)), kJsonType);
      return;
    }
    {
      std::lock_guard lock(pending->mutex);
      if (pending->answer) {
        res.set_content(answer_envelope(*pending->answer), kJsonType);
        return;
      }
    }
    {
      std::lock_guard lock(open_mutex);
      if (stopping) {
        res.status = 503;
        res.set_content(error_envelope(stopped_text(name)), kJsonType);
        return;
      }
      waiting.insert(pending);
    }
    auto interval = options.keep_alive_interval;
    res.set_chunked_content_provider(
        kJsonType,
        [pending, interval, name](std::size_t, httplib::DataSink& sink) {
          std::unique_lock lock(pending->mutex);
          pending->changed.wait_for(lock, interval, [&] { return pending->answer || pending->cancelled; });
          if (pending->answer || pending->cancelled) {
            std::string body = pending->answer ? answer_envelope(*pending->answer) : error_envelope(stopped_text(name));
            lock.unlock();
            if (!sink.write(body.data(), body.size())) return false;
            sink.done();
            return true;
          }
          lock.unlock();
          // Still waiting: a blank (white space before the JSON answer) tells whether the client is
          // still there; a failed write ends the response and frees this thread.
          return sink.write(" ", 1);
        },
        [this, pending](bool) {
          std::lock_guard lock(open_mutex);
          waiting.erase(pending);
        });
  }

  static std::string stopped_text(const std::string& command) {
    return fmt::format("the bridge stopped before command {} answered", command);
  }

  void handle_emit(const httplib::Request& req, httplib::Response& res) {
    if (req.body.size() > options.emit_body_limit) {
      return answer_error(req, res, 413, too_large_text(options.emit_body_limit));
    }
    auto body = read_body_json(req.body);
    if (!body) return answer_error(req, res, 400, body.error().message);
    if (!body->is_object() || !body->contains("event") || !(*body)["event"].is_string()) {
      return answer_error(req, res, 400, "invalid emit body: expected {\"event\": name, \"payload\": value, \"target\"?: window label}");
    }
    std::string name = (*body)["event"].get<std::string>();
    nlohmann::json payload = body->contains("payload") ? std::move((*body)["payload"]) : nlohmann::json(nullptr);
    base::Result<std::uint64_t> emitted;
    auto target = body->find("target");
    if (target != body->end() && !target->is_null()) {
      if (!target->is_string()) return answer_error(req, res, 400, "invalid emit body: \"target\" must be a window label");
      emitted = hub.emit_to(target->get<std::string>(), name, std::move(payload));
    } else {
      emitted = hub.emit(name, std::move(payload));
    }
    if (!emitted) return answer_error(req, res, 400, emitted.error().message);
    res.set_content(answer_envelope({true, nullptr}), kJsonType);
  }

  void handle_events(const httplib::Request& req, httplib::Response& res) {
    std::string label = req.has_param("window") ? req.get_param_value("window") : std::string();
    if (req.has_param("window") && !is_valid_window_label(label)) {
      return answer_error(req, res, 400, "invalid window label: use ASCII letters, digits, '-', '/', ':' or '_'");
    }
    // A stream that names no window receives the events sent to every window only.
    auto opened = hub.open_stream({"", label, false, options.event_queue_capacity});
    if (!opened) return answer_error(req, res, 503, opened.error().message);
    std::shared_ptr<EventStream> stream = std::move(*opened);
    {
      std::lock_guard lock(open_mutex);
      if (stopping) return answer_error(req, res, 503, "the bridge is stopping");
      open_streams.insert(stream);
    }
    res.set_header("Cache-Control", "no-store");
    auto interval = options.keep_alive_interval;
    auto greeted = std::make_shared<bool>(false);
    res.set_chunked_content_provider(
        "text/event-stream",
        [stream, interval, greeted](std::size_t, httplib::DataSink& sink) {
          if (!*greeted) {
            // Tells the client that the subscription is in place.
            *greeted = true;
            return sink.write(": connected\n\n", 13);
          }
          BackendEvent event;
          switch (stream->next(interval, event)) {
            case EventStream::Next::event: {
              std::string text = fmt::format("event: {}\ndata: {}\n\n", event.name, dump_json(event_json(event)));
              return sink.write(text.data(), text.size());
            }
            case EventStream::Next::timeout:
              return sink.write(": keep-alive\n\n", 14);
            case EventStream::Next::closed:
              sink.done();
              return true;
          }
          return false;
        },
        [this, stream](bool) {
          stream->close();
          std::lock_guard lock(open_mutex);
          open_streams.erase(stream);
        });
  }

  void serve_file(const httplib::Request& req, httplib::Response& res) {
    if (!frontend_root) {
      return answer_error(req, res, 404, "no front-end files are served: start the bridge with a front-end directory");
    }
    std::vector<std::string> segments;
    std::string_view rest = req.path;
    while (!rest.empty()) {
      std::size_t slash = rest.find('/');
      std::string_view segment = rest.substr(0, slash);
      rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
      if (segment.empty() || segment == ".") continue;
      if (segment == ".." || segment.find('\0') != std::string_view::npos || segment.find('\\') != std::string_view::npos) {
        return answer_error(req, res, 400, "invalid path: it may not leave the front-end directory");
      }
      segments.emplace_back(segment);
    }
    std::string relative;
    for (const auto& segment : segments) relative += (relative.empty() ? "" : "/") + segment;

    std::vector<std::string> candidates;
    if (!relative.empty()) {
      candidates = {relative, relative + ".html", relative + "/index.html"};
    }
    candidates.emplace_back("index.html");
    for (const auto& candidate : candidates) {
      std::error_code error;
      std::filesystem::path resolved = std::filesystem::canonical(*frontend_root / candidate, error);
      if (error) continue;
      auto [root_end, resolved_end] = std::mismatch(frontend_root->begin(), frontend_root->end(), resolved.begin(), resolved.end());
      if (root_end != frontend_root->end()) {
        // A link inside the directory that points out of it.
        return answer_error(req, res, 403, "forbidden path: it leads out of the front-end directory");
      }
      if (!std::filesystem::is_regular_file(resolved, error)) continue;
      std::ifstream in(resolved, std::ios::binary);
      std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      if (in.bad()) return answer_error(req, res, 500, fmt::format("could not read {}", candidate));
      res.set_content(std::move(bytes), content_type_for(candidate));
      return;
    }
    answer_error(req, res, 404, "not found: the front-end directory has no index.html");
  }

  // Fills the body of error answers that the library produced itself (a body over its size limit, a
  // malformed request, a method without a route).
  httplib::Server::HandlerResponse fill_error(const httplib::Request& req, httplib::Response& res) const {
    if (!res.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
    int status = res.status;
    if (status == 413) {
      answer_error(req, res, 413, too_large_text(std::max(options.invoke_body_limit, options.emit_body_limit)));
    } else if (status == 404 || status == 405) {
      answer_error(req, res, status, fmt::format("no such bridge address: {} {}", req.method, req.path));
    } else {
      answer_error(req, res, status, fmt::format("request refused (HTTP {})", status));
    }
    res.status = status;
    return httplib::Server::HandlerResponse::Handled;
  }

  base::Result<HttpBridgeAddress> start(HttpBridgeOptions given) {
    std::lock_guard run_lock(run_mutex);
    if (server) return base::fail("the HTTP bridge is already running");
    if (sodium_init() < 0) return base::fail("could not make a bridge token: the random source is unavailable");
    if (given.worker_threads == 0) return base::fail("the HTTP bridge needs at least one worker thread");

    std::optional<std::filesystem::path> root;
    if (given.frontend_dir) {
      std::error_code error;
      root = std::filesystem::canonical(*given.frontend_dir, error);
      if (error || !std::filesystem::is_directory(*root, error)) {
        return base::fail(fmt::format("front-end directory {} is not a directory", given.frontend_dir->string()));
      }
    }
    unsigned char raw[kTokenBytes];
    randombytes_buf(raw, sizeof raw);
    std::string hex(kTokenBytes * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), raw, sizeof raw);
    sodium_memzero(raw, sizeof raw);
    hex.pop_back();

    auto created = std::make_unique<httplib::Server>();
    std::size_t threads = given.worker_threads;
    created->new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    created->set_payload_max_length(std::max(given.invoke_body_limit, given.emit_body_limit));
    created->set_keep_alive_timeout(2);
    // The library's default also sets SO_REUSEPORT, which would let a second server share (and take
    // calls from) a port in use; only SO_REUSEADDR is wanted, so a taken port fails to bind.
    created->set_socket_options([](socket_t sock) {
      int yes = 1;
      ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    });
    created->set_pre_routing_handler([this](const httplib::Request& req, httplib::Response& res) { return check_request(req, res); });
    created->set_error_handler(httplib::Server::HandlerWithResponse(
        [this](const httplib::Request& req, httplib::Response& res) { return fill_error(req, res); }));
    created->set_exception_handler([](const httplib::Request& req, httplib::Response& res, std::exception_ptr error) {
      std::string what = "unknown error";
      try {
        if (error) std::rethrow_exception(error);
      } catch (const std::exception& e) {
        what = e.what();
      } catch (...) {
      }
      VELTRA_LOG_ERROR(kBridgeTarget, "request failed", {{"path", std::string_view(req.path)}, {"error", what}});
      answer_error(req, res, 500, "internal error: " + what);
    });
    created->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle_get(req, res); });
    created->Post(".*", [this](const httplib::Request& req, httplib::Response& res) { handle_post(req, res); });

    int bound = given.port == 0 ? created->bind_to_any_port("127.0.0.1")
                                : (created->bind_to_port("127.0.0.1", given.port) ? given.port : -1);
    if (bound <= 0) {
      return base::fail(fmt::format("could not listen on 127.0.0.1:{}: the port is in use or not allowed; "
                                    "choose another port",
                                    given.port));
    }

    options = std::move(given);
    frontend_root = std::move(root);
    token = std::move(hex);
    port = static_cast<std::uint16_t>(bound);
    {
      std::lock_guard lock(open_mutex);
      stopping = false;
    }
    server = std::move(created);
    httplib::Server* listening = server.get();
    auto listen_returned = std::make_shared<std::atomic<bool>>(false);
    listen_thread = std::thread([listening, listen_returned] {
      // Writes to a client that went away fail with EPIPE instead of killing the process; the
      // library's worker threads, started from here, inherit the mask.
      sigset_t pipe_signal;
      sigemptyset(&pipe_signal);
      sigaddset(&pipe_signal, SIGPIPE);
      pthread_sigmask(SIG_BLOCK, &pipe_signal, nullptr);
      listening->listen_after_bind();
      *listen_returned = true;
    });
    // `stop` only takes effect on a server whose accept loop runs, so wait for it.
    while (!listening->is_running() && !*listen_returned) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    VELTRA_LOG_INFO(kBridgeTarget, "HTTP bridge listening",
                    {{"address", fmt::format("http://127.0.0.1:{}/", port)},
                     {"frontend", frontend_root ? frontend_root->string() : std::string("(none)")}});
    return HttpBridgeAddress{port, fmt::format("http://127.0.0.1:{}/?token={}", port, token)};
  }

  void stop() {
    std::lock_guard run_lock(run_mutex);
    if (!server) return;
    std::set<std::shared_ptr<EventStream>> streams;
    std::set<std::shared_ptr<PendingAnswer>> calls;
    {
      std::lock_guard lock(open_mutex);
      stopping = true;
      streams = open_streams;
      calls = waiting;
    }
    for (const auto& stream : streams) stream->close();
    for (const auto& call : calls) call->cancel();
    server->stop();
    if (listen_thread.joinable()) listen_thread.join();
    server.reset();
    {
      std::lock_guard lock(open_mutex);
      open_streams.clear();
      waiting.clear();
    }
    sodium_memzero(token.data(), token.size());
    token.clear();
    VELTRA_LOG_INFO(kBridgeTarget, "HTTP bridge stopped", {{"port", port}});
  }
};

HttpBridge::HttpBridge(InvokeHandler handler, EventHub& hub) : impl_(std::make_unique<Impl>(std::move(handler), hub)) {}

HttpBridge::~HttpBridge() { stop(); }

base::Result<HttpBridgeAddress> HttpBridge::start(HttpBridgeOptions options) { return impl_->start(std::move(options)); }

void HttpBridge::stop() { impl_->stop(); }

bool HttpBridge::running() const {
  std::lock_guard lock(impl_->run_mutex);
  return impl_->server != nullptr;
}

std::size_t HttpBridge::waiting_calls() const {
  std::lock_guard lock(impl_->open_mutex);
  return impl_->waiting.size();
}

}  // namespace veltra::desktop::bridge
