// The loopback HTTP bridge: the front end's command and event transport when its pages run in an
// ordinary browser instead of the desktop window. A thin adapter over the one `InvokeHandler` and the
// `EventHub`, listening on 127.0.0.1 only:
//
//   POST /api/invoke/<command>  body: the arguments object (JSON; empty: no arguments; a body of type
//                               application/octet-stream is a raw byte payload), header
//                               X-Veltra-Window: the calling page's window label.
//                               Answer: 200 and the result envelope {"status":"ok","data":…} or
//                               {"status":"error","error":…}; 400 or 413 and an error envelope for a
//                               body that cannot be read.
//   GET  /api/events?window=L   server-sent events: `event:` the event name, `data:` its JSON
//                               {"event","id","payload"}; comment lines keep the stream alive. Events
//                               sent to window L arrive only on streams of L.
//   POST /api/emit              {"event", "payload", "target"?}: a page emits to every subscriber, or
//                               to one window.
//   GET  anything else          the front-end files of a directory (index.html for "/" and for paths
//                               that name no file); never a listing, never a file outside it.
//
// Security: every request must carry the Host 127.0.0.1:<port> or localhost:<port>; an Origin header,
// when present, must be that same origin, and a POST must carry one; every /api request must carry the
// per-run token as a cookie, set by the launch address (`/?token=…`, answered with the cookie and a
// redirect to `/`). No CORS headers are ever sent. The token is compared in constant time and never
// logged.
//
// Threads: requests run on a pool of the bridge's own threads. A command that answers later keeps its
// request thread waiting, with no time limit; while it waits a blank is written every keep-alive
// interval (leading white space of the JSON answer), so a client that went away is noticed and the
// thread released. `stop` ends event streams and waiting calls and joins every thread.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "bridge/event_hub.hpp"
#include "bridge/invoke.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::desktop::bridge {

struct HttpBridgeOptions {
  std::uint16_t port = 0;                            // 0: a free port chosen by the system
  std::optional<std::filesystem::path> frontend_dir;  // the built front end; none: the API alone
  std::size_t invoke_body_limit = 64u << 20;          // bytes of one command's arguments
  std::size_t emit_body_limit = 1u << 20;             // bytes of one emitted event
  std::chrono::milliseconds keep_alive_interval{15000};  // event-stream comments, waiting-call blanks
  std::size_t worker_threads = 32;                    // concurrent connections served
  std::size_t event_queue_capacity = 1024;            // events waiting per stream before it is dropped
};

// Where a started bridge listens.
struct HttpBridgeAddress {
  std::uint16_t port = 0;
  std::string launch_url;  // "http://127.0.0.1:<port>/?token=<token>": open it once to sign the page in
};

class HttpBridge {
 public:
  // `handler` answers the calls and `hub` carries the events; the hub must outlive the bridge.
  HttpBridge(InvokeHandler handler, EventHub& hub);
  // Stops the bridge when it runs.
  ~HttpBridge();
  HttpBridge(const HttpBridge&) = delete;
  HttpBridge& operator=(const HttpBridge&) = delete;

  // Listens on 127.0.0.1 with a new random token. Fails when the bridge already runs, the port cannot
  // be bound, the front-end directory is not a directory, or no random token can be made.
  base::Result<HttpBridgeAddress> start(HttpBridgeOptions options = {});
  // Ends every event stream and waiting call (a waiting call is answered with an error), stops
  // listening and joins every thread. Does nothing when the bridge is not running.
  void stop();
  bool running() const;

  // Calls whose answer a client is still waiting for (for tests and diagnostics).
  std::size_t waiting_calls() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace veltra::desktop::bridge
