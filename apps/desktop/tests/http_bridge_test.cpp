#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "bridge/event_hub.hpp"
#include "bridge/http_bridge.hpp"
#include "bridge/invoke.hpp"
#include "bridge_client.hpp"

namespace veltra::desktop::bridge {
namespace {

using testing::BridgeClient;
using testing::EventStreamReader;
using testing::eventually;
using testing::token_of;

namespace fs = std::filesystem;

void write_file(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A handler with a few test commands: `echo` answers its arguments and sender, `fail` answers an
// error, `later` keeps its resolver for the test to answer; every other name is unknown.
struct TestHandler {
  std::mutex mutex;
  std::vector<Resolver> later;
  std::atomic<int> calls{0};

  InvokeHandler handler() {
    return [this](Invoke call) {
      ++calls;
      if (call.command == "echo") {
        call.resolver.resolve({{"arguments", call.arguments},
                               {"raw", call.raw_bytes_payload},
                               {"window", call.sender.window_label},
                               {"webview", call.sender.is_webview_window}});
        return true;
      }
      if (call.command == "fail") {
        call.resolver.reject("boom");
        return true;
      }
      if (call.command == "record") {
        call.resolver.resolve_json_text(R"({"theme":"dark","quick_pane_shortcut":null,"language":"zh"})");
        return true;
      }
      if (call.command == "later") {
        std::lock_guard lock(mutex);
        later.push_back(std::move(call.resolver));
        return true;
      }
      call.resolver.release();
      return false;
    };
  }
  std::size_t waiting() {
    std::lock_guard lock(mutex);
    return later.size();
  }
  void answer_all(const nlohmann::json& value) {
    std::lock_guard lock(mutex);
    for (auto& resolver : later) resolver.resolve(value);
    later.clear();
  }
};

class HttpBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("veltra-bridge-test-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    frontend_ = root_ / "dist";
    write_file(frontend_ / "index.html", "<!doctype html><title>main</title>");
    write_file(frontend_ / "workspace-selector.html", "<!doctype html><title>selector</title>");
    write_file(frontend_ / "assets" / "main-D-9AwIfE.js", "console.log(1);");
    write_file(frontend_ / "assets" / "main.css", "body{}");
    write_file(frontend_ / "Icon512.png", "\x89PNG");
    write_file(root_ / "secret.txt", "SECRET");
    fs::create_symlink(root_ / "secret.txt", frontend_ / "link.txt");
    fs::create_directory_symlink(root_, frontend_ / "outside");
  }
  void TearDown() override {
    bridge_.stop();
    fs::remove_all(root_);
  }

  HttpBridgeAddress start(HttpBridgeOptions options = {}) {
    if (!options.frontend_dir) options.frontend_dir = frontend_;
    auto started = bridge_.start(options);
    EXPECT_TRUE(started) << (started ? "" : started.error().message);
    return started ? *started : HttpBridgeAddress{};
  }

  BridgeClient signed_client(const HttpBridgeAddress& address) {
    BridgeClient client(address.port);
    auto response = client.sign_in(address.launch_url);
    EXPECT_TRUE(response && response->status == 303);
    return client;
  }

  fs::path root_;
  fs::path frontend_;
  TestHandler commands_;
  EventHub hub_;
  HttpBridge bridge_{commands_.handler(), hub_};
};

nlohmann::json body_json(const httplib::Result& response) {
  return nlohmann::json::parse(response->body);
}

TEST_F(HttpBridgeTest, LaunchTokenIsExchangedForAStrictCookieAndARedirect) {
  auto address = start();
  EXPECT_EQ(address.launch_url.rfind("http://127.0.0.1:" + std::to_string(address.port) + "/?token=", 0), 0u);
  EXPECT_EQ(token_of(address.launch_url).size(), 64u);

  BridgeClient client(address.port);
  auto response = client.sign_in(address.launch_url);
  ASSERT_TRUE(response);
  EXPECT_EQ(response->status, 303);
  EXPECT_EQ(response->get_header_value("Location"), "/");
  EXPECT_EQ(response->get_header_value("Set-Cookie"),
            "veltra_bridge_token=" + token_of(address.launch_url) + "; HttpOnly; SameSite=Strict; Path=/");

  // A wrong token sets nothing.
  BridgeClient stranger(address.port);
  auto refused = stranger.sign_in("http://127.0.0.1/?token=" + std::string(64, 'a'));
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 403);
  EXPECT_FALSE(refused->has_header("Set-Cookie"));

  // Each run has its own token.
  bridge_.stop();
  auto again = start();
  EXPECT_NE(token_of(again.launch_url), token_of(address.launch_url));
}

TEST_F(HttpBridgeTest, ApiRequestsWithoutTheRightCookieAreRefused) {
  auto address = start();
  std::string token = token_of(address.launch_url);
  struct Case {
    std::string cookie;
    int status;
  };
  std::string flipped = token;
  flipped[10] = flipped[10] == 'a' ? 'b' : 'a';
  const Case cases[] = {
      {"", 401},
      {"veltra_bridge_token=" + flipped, 403},
      {"veltra_bridge_token=" + token.substr(0, 32), 403},
      {"other=" + token, 401},
  };
  for (const auto& c : cases) {
    BridgeClient client(address.port);
    client.set_cookie(c.cookie);
    auto invoked = client.invoke("echo", "{}");
    ASSERT_TRUE(invoked);
    EXPECT_EQ(invoked->status, c.status) << c.cookie;
    EXPECT_EQ(body_json(invoked)["status"], "error");
    auto emitted = client.emit({{"event", "x"}});
    ASSERT_TRUE(emitted);
    EXPECT_EQ(emitted->status, c.status) << c.cookie;
    auto events = client.get("/api/events?window=main");
    ASSERT_TRUE(events);
    EXPECT_EQ(events->status, c.status) << c.cookie;
  }
  EXPECT_EQ(commands_.calls, 0);

  // The cookie among others is found.
  BridgeClient client(address.port);
  client.set_cookie("a=b; veltra_bridge_token=" + token + "; c=d");
  auto invoked = client.invoke("echo", "{}");
  ASSERT_TRUE(invoked);
  EXPECT_EQ(invoked->status, 200);
}

TEST_F(HttpBridgeTest, ForeignHostsAndOriginsAreRefusedAndNoCorsHeaderIsSent) {
  auto address = start();
  BridgeClient client = signed_client(address);
  std::string port = std::to_string(address.port);
  struct Case {
    std::string host;
    std::optional<std::string> origin;
    int status;
  };
  const Case cases[] = {
      {"127.0.0.1:" + port, "http://127.0.0.1:" + port, 200},
      {"localhost:" + port, "http://localhost:" + port, 200},
      {"evil.example:" + port, "http://evil.example:" + port, 403},  // DNS rebinding
      {"127.0.0.1:1", "http://127.0.0.1:1", 403},
      {"127.0.0.1", "http://127.0.0.1", 403},
      {"127.0.0.1:" + port, "http://evil.example", 403},
      {"127.0.0.1:" + port, "http://localhost:" + port, 403},  // not the same origin as the Host
      {"127.0.0.1:" + port, "null", 403},
      {"127.0.0.1:" + port, std::nullopt, 403},  // a POST must name its origin
  };
  for (const auto& c : cases) {
    httplib::Headers headers{{"Host", c.host}, {"Cookie", client.cookie()}, {"X-Veltra-Window", "main"}};
    if (c.origin) headers.emplace("Origin", *c.origin);
    auto response = client.raw().Post("/api/invoke/echo", headers, "{}", "application/json");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, c.status) << c.host << " " << c.origin.value_or("(none)");
    for (const auto& [name, value] : response->headers) {
      EXPECT_NE(name.rfind("Access-Control-", 0), 0u) << name;
    }
  }
  // The Host check covers the pages too.
  auto page = client.raw().Get("/", httplib::Headers{{"Host", "evil.example:" + port}});
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 403);
  // Every method but GET and HEAD must name its origin; outside the API none takes a body.
  auto put = client.raw().Put("/api/invoke/echo", httplib::Headers{{"Cookie", client.cookie()}}, "{}", "application/json");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 403);
  auto post_page = client.raw().Post("/index.html", client.headers(), "{}", "application/json");
  ASSERT_TRUE(post_page);
  EXPECT_EQ(post_page->status, 404);
  EXPECT_EQ(commands_.calls, 2);  // the two cases above that were allowed
}

TEST_F(HttpBridgeTest, CommandsAnswerWithTheirEnvelope) {
  auto address = start();
  BridgeClient client = signed_client(address);

  auto echoed = client.invoke("echo", R"({"workspaceId":"w1","paths":["a","b"]})", "quick-pane");
  ASSERT_TRUE(echoed);
  EXPECT_EQ(echoed->status, 200);
  EXPECT_EQ(body_json(echoed),
            nlohmann::json::parse(R"({"status":"ok","data":{"arguments":{"workspaceId":"w1","paths":["a","b"]},
                                      "raw":false,"window":"quick-pane","webview":true}})"));

  // No body is no arguments; no window header is a sender that is not a webview window.
  auto bare = client.invoke("echo", "", "");
  ASSERT_TRUE(bare);
  EXPECT_EQ(body_json(bare)["data"]["arguments"], nullptr);
  EXPECT_EQ(body_json(bare)["data"]["window"], "");
  EXPECT_EQ(body_json(bare)["data"]["webview"], false);

  auto raw = client.raw().Post("/api/invoke/echo", client.headers(), std::string("\x01\x02", 2), "application/octet-stream");
  ASSERT_TRUE(raw);
  EXPECT_EQ(body_json(raw)["data"]["raw"], true);

  // A record's writer text reaches the page as it is: its keys in the record's order.
  auto record = client.invoke("record", "{}");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->body, R"({"status":"ok","data":{"theme":"dark","quick_pane_shortcut":null,"language":"zh"}})");

  auto failed = client.invoke("fail", "{}");
  ASSERT_TRUE(failed);
  EXPECT_EQ(failed->status, 200);
  EXPECT_EQ(body_json(failed), nlohmann::json::parse(R"({"status":"error","error":"boom"})"));

  for (std::string name : {"nope", "Echo", "echo%20"}) {
    auto unknown = client.invoke(name, "{}");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 200);
    std::string shown = name == "echo%20" ? "echo " : name;
    EXPECT_EQ(body_json(unknown), nlohmann::json({{"status", "error"}, {"error", "Command " + shown + " not found"}}));
  }

  auto bad_label = client.invoke("echo", "{}", "main window");
  ASSERT_TRUE(bad_label);
  EXPECT_EQ(bad_label->status, 400);
}

TEST_F(HttpBridgeTest, UnreadableBodiesGetClearErrors) {
  HttpBridgeOptions options;
  options.invoke_body_limit = 4096;
  options.emit_body_limit = 256;
  auto address = start(options);
  BridgeClient client = signed_client(address);
  struct Case {
    std::string path;
    std::string body;
    int status;
    std::string error_start;
  };
  const Case cases[] = {
      {"/api/invoke/echo", "{\"a\":", 400, "invalid JSON body: EOF while parsing"},
      {"/api/invoke/echo", "{\"a\":1} trailing", 400, "invalid JSON body: "},
      {"/api/invoke/echo", std::string(200, '[') + std::string(200, ']'), 400,
       "invalid JSON body: recursion limit exceeded at line 1 column 128 (arrays and objects nest at most 127 levels "
       "deep)"},
      {"/api/invoke/echo", "[" + std::string(5000, ' ') + "]", 413, "request body too large: the limit is 4096 bytes"},
      {"/api/emit", "{\"event\":\"x\",\"payload\":\"" + std::string(300, 'p') + "\"}", 413,
       "request body too large: the limit is 256 bytes"},
      {"/api/emit", "{\"event\":", 400, "invalid JSON body: "},
      {"/api/emit", "{\"payload\":1}", 400, "invalid emit body: "},
      {"/api/emit", "{\"event\":\"bad name\"}", 400, "invalid event name \"bad name\""},
      {"/api/emit", "{\"event\":\"x\",\"target\":\"a b\"}", 400, "invalid window label \"a b\""},
  };
  for (const auto& c : cases) {
    auto response = client.raw().Post(c.path.c_str(), client.headers(), c.body, "application/json");
    ASSERT_TRUE(response) << c.body.substr(0, 40);
    EXPECT_EQ(response->status, c.status) << c.body.substr(0, 40);
    auto envelope = body_json(response);
    EXPECT_EQ(envelope["status"], "error");
    EXPECT_EQ(envelope["error"].get<std::string>().rfind(c.error_start, 0), 0u) << envelope.dump();
  }
  EXPECT_EQ(commands_.calls, 0);
  EXPECT_EQ(hub_.subscriber_count(), 0u);
}

TEST_F(HttpBridgeTest, ALaterAnswerReachesTheWaitingClient) {
  HttpBridgeOptions options;
  options.keep_alive_interval = std::chrono::milliseconds(20);
  auto address = start(options);
  BridgeClient client = signed_client(address);
  std::optional<std::string> body;
  std::thread caller([&] {
    auto response = client.invoke("later", "{}");
    if (response) body = response->body;
  });
  ASSERT_TRUE(eventually([&] { return commands_.waiting() == 1; }));
  ASSERT_TRUE(eventually([&] { return bridge_.waiting_calls() == 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // let a few blanks go out first
  commands_.answer_all({{"done", true}});
  caller.join();
  ASSERT_TRUE(body);
  EXPECT_EQ(nlohmann::json::parse(*body), nlohmann::json::parse(R"({"status":"ok","data":{"done":true}})"));
  EXPECT_TRUE(eventually([&] { return bridge_.waiting_calls() == 0; }));
}

TEST_F(HttpBridgeTest, AClientThatGoesAwayReleasesItsWaitingThread) {
  HttpBridgeOptions options;
  options.keep_alive_interval = std::chrono::milliseconds(20);
  auto address = start(options);
  BridgeClient signed_in = signed_client(address);
  {
    // A client that sends its call, reads the start of the answer and hangs up.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_port = htons(address.port);
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    std::string request = "POST /api/invoke/later HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(address.port) +
                          "\r\nOrigin: " + signed_in.origin() + "\r\nCookie: " + signed_in.cookie() +
                          "\r\nContent-Type: application/json\r\nContent-Length: 2\r\n\r\n{}";
    ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
    ASSERT_TRUE(eventually([&] { return bridge_.waiting_calls() == 1; }));
    char start[64];
    EXPECT_GT(::read(fd, start, sizeof start), 0);  // the status line has come
    ::close(fd);
  }
  ASSERT_EQ(commands_.waiting(), 1u);
  EXPECT_TRUE(eventually([&] { return bridge_.waiting_calls() == 0; }));
  commands_.answer_all("too late");  // nobody listens any more; nothing breaks
  BridgeClient client = signed_client(address);
  auto still = client.invoke("echo", "{}");
  ASSERT_TRUE(still);
  EXPECT_EQ(still->status, 200);
}

TEST_F(HttpBridgeTest, StoppingAnswersWaitingCallsAndEndsStreams) {
  auto address = start();
  BridgeClient client = signed_client(address);
  EventStreamReader stream(address.port, client.cookie(), "main");
  ASSERT_TRUE(stream.wait_for(": connected"));
  std::optional<std::string> body;
  std::thread caller([&] {
    auto response = client.invoke("later", "{}");
    if (response) body = response->body;
  });
  ASSERT_TRUE(eventually([&] { return bridge_.waiting_calls() == 1; }));
  bridge_.stop();
  caller.join();
  EXPECT_TRUE(stream.wait_for_end());
  ASSERT_TRUE(body);
  EXPECT_EQ(nlohmann::json::parse(*body),
            nlohmann::json::parse(R"({"status":"error","error":"the bridge stopped before command later answered"})"));
  EXPECT_FALSE(bridge_.running());
  EXPECT_TRUE(eventually([&] { return hub_.subscriber_count() == 0; }));
  commands_.answer_all(nullptr);
}

TEST_F(HttpBridgeTest, EventsArriveOverServerSentEventsAndEmitToReachesOnlyItsWindow) {
  HttpBridgeOptions options;
  options.keep_alive_interval = std::chrono::milliseconds(50);
  auto address = start(options);
  BridgeClient client = signed_client(address);
  EventStreamReader main_stream(address.port, client.cookie(), "main");
  EventStreamReader pane_stream(address.port, client.cookie(), "quick-pane");
  EventStreamReader unnamed_stream(address.port, client.cookie(), "");
  ASSERT_TRUE(main_stream.wait_for(": connected"));
  ASSERT_TRUE(pane_stream.wait_for(": connected"));
  ASSERT_TRUE(unnamed_stream.wait_for(": connected"));

  ASSERT_TRUE(hub_.emit("task-execution-updated", {{"taskId", "t1"}, {"progress", 0.5}}));
  ASSERT_TRUE(hub_.emit_to("main", "for-main", 1));
  auto emitted = client.emit({{"event", "quick-pane-submit"}, {"payload", {{"text", "hello"}}}, {"target", "quick-pane"}});
  ASSERT_TRUE(emitted);
  EXPECT_EQ(body_json(emitted), nlohmann::json::parse(R"({"status":"ok","data":null})"));
  auto broadcast = client.emit({{"event", "theme-changed"}, {"payload", {{"theme", "dark"}}}});
  ASSERT_TRUE(broadcast);
  EXPECT_EQ(broadcast->status, 200);

  for (auto* stream : {&main_stream, &pane_stream, &unnamed_stream}) ASSERT_TRUE(stream->wait_for("theme-changed"));
  std::string main_text = main_stream.text();
  EXPECT_NE(main_text.find("event: task-execution-updated\n"
                           "data: {\"event\":\"task-execution-updated\",\"id\":1,"
                           "\"payload\":{\"progress\":0.5,\"taskId\":\"t1\"}}\n\n"),
            std::string::npos)
      << main_text;
  EXPECT_NE(main_text.find("data: {\"event\":\"for-main\",\"id\":2,\"payload\":1}"), std::string::npos);
  EXPECT_EQ(main_text.find("quick-pane-submit"), std::string::npos);
  EXPECT_NE(main_text.find("data: {\"event\":\"theme-changed\",\"id\":4,\"payload\":{\"theme\":\"dark\"}}"),
            std::string::npos);

  std::string pane_text = pane_stream.text();
  EXPECT_NE(pane_text.find("data: {\"event\":\"quick-pane-submit\",\"id\":3,\"payload\":{\"text\":\"hello\"}}"),
            std::string::npos);
  EXPECT_EQ(pane_text.find("for-main"), std::string::npos);
  EXPECT_NE(pane_text.find("task-execution-updated"), std::string::npos);

  std::string unnamed_text = unnamed_stream.text();
  EXPECT_EQ(unnamed_text.find("for-main"), std::string::npos);
  EXPECT_EQ(unnamed_text.find("quick-pane-submit"), std::string::npos);
  EXPECT_NE(unnamed_text.find("task-execution-updated"), std::string::npos);

  // Quiet streams carry keep-alive comments.
  EXPECT_TRUE(main_stream.wait_for(": keep-alive\n\n"));

  // A stream that the client closes ends its subscription.
  main_stream.close();
  pane_stream.close();
  unnamed_stream.close();
  EXPECT_TRUE(eventually([&] { return hub_.subscriber_count() == 0; }));
}

TEST_F(HttpBridgeTest, ServesTheFrontEndFilesAndNothingElse) {
  auto address = start();
  BridgeClient client(address.port);
  struct Case {
    std::string path;
    int status;
    std::string body;
    std::string type;
  };
  const std::string index = "<!doctype html><title>main</title>";
  const Case cases[] = {
      {"/", 200, index, "text/html"},
      {"/index.html", 200, index, "text/html"},
      {"/assets/main-D-9AwIfE.js", 200, "console.log(1);", "text/javascript"},
      {"/assets/main.css", 200, "body{}", "text/css"},
      {"/Icon512.png", 200, "\x89PNG", "image/png"},
      {"/workspace-selector", 200, "<!doctype html><title>selector</title>", "text/html"},
      {"/settings/models", 200, index, "text/html"},  // a route of the single-page application
      {"/assets", 200, index, "text/html"},           // a directory is never listed
      {"/assets/", 200, index, "text/html"},
      {"/../secret.txt", 400, "", ""},
      {"/%2e%2e/secret.txt", 400, "", ""},
      {"/assets/..%2f..%2fsecret.txt", 400, "", ""},
      {"/assets/%2E%2E/%2E%2E/secret.txt", 400, "", ""},
      {"/link.txt", 403, "", ""},             // a link that leads out of the directory
      {"/outside/secret.txt", 403, "", ""},   // a linked directory outside it
      {"/api/unknown", 401, "", ""},          // never the page for API paths
  };
  for (const auto& c : cases) {
    auto response = client.raw().Get(c.path.c_str());
    ASSERT_TRUE(response) << c.path;
    EXPECT_EQ(response->status, c.status) << c.path;
    EXPECT_EQ(response->body.find("SECRET"), std::string::npos) << c.path;
    if (c.status == 200) {
      EXPECT_EQ(response->body, c.body) << c.path;
      EXPECT_EQ(response->get_header_value("Content-Type"), c.type) << c.path;
    }
  }
  BridgeClient signed_in = signed_client(address);
  auto api = signed_in.get("/api/unknown");
  ASSERT_TRUE(api);
  EXPECT_EQ(api->status, 404);
  EXPECT_EQ(body_json(api)["status"], "error");
}

TEST_F(HttpBridgeTest, StartsAndStopsRepeatedly) {
  for (int round = 0; round < 20; ++round) {
    HttpBridgeOptions options;
    options.keep_alive_interval = std::chrono::milliseconds(20);
    auto address = start(options);
    ASSERT_TRUE(bridge_.running());
    BridgeClient client = signed_client(address);
    auto response = client.invoke("echo", "{}");
    ASSERT_TRUE(response);
    EXPECT_EQ(response->status, 200);
    if (round % 2 == 0) {
      // Stopping with an open event stream still ends promptly.
      EventStreamReader stream(address.port, client.cookie(), "main");
      ASSERT_TRUE(stream.wait_for(": connected"));
      bridge_.stop();
      EXPECT_TRUE(stream.wait_for_end());
    } else {
      bridge_.stop();
    }
    EXPECT_FALSE(bridge_.running());
  }
  EXPECT_EQ(hub_.subscriber_count(), 0u);
}

TEST_F(HttpBridgeTest, StartFailuresAreReported) {
  auto address = start();
  auto twice = bridge_.start({});
  ASSERT_FALSE(twice);
  EXPECT_EQ(twice.error().message, "the HTTP bridge is already running");

  TestHandler other_commands;
  HttpBridge other(other_commands.handler(), hub_);
  HttpBridgeOptions same_port;
  same_port.port = address.port;
  auto taken = other.start(same_port);
  ASSERT_FALSE(taken);
  EXPECT_EQ(taken.error().message.rfind("could not listen on 127.0.0.1:" + std::to_string(address.port), 0), 0u);

  HttpBridgeOptions missing;
  missing.frontend_dir = root_ / "no-such-dir";
  auto no_dir = other.start(missing);
  ASSERT_FALSE(no_dir);
  EXPECT_NE(no_dir.error().message.find("is not a directory"), std::string::npos);

  // Without a front-end directory the API still works and pages are a clear 404.
  HttpBridge api_only(other_commands.handler(), hub_);
  auto started = api_only.start({});
  ASSERT_TRUE(started);
  BridgeClient client(started->port);
  auto page = client.raw().Get("/");
  ASSERT_TRUE(page);
  EXPECT_EQ(page->status, 404);
  api_only.stop();
}

}  // namespace
}  // namespace veltra::desktop::bridge
