// A test client of the loopback HTTP bridge (cpp-httplib's client, loopback only): signs in with the
// launch address like a page does, then calls commands, emits events and reads event streams.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include <httplib.h>
#include <nlohmann/json.hpp>

namespace veltra::desktop::bridge::testing {

// The token in a launch address "http://127.0.0.1:<port>/?token=<token>".
inline std::string token_of(const std::string& launch_url) {
  return launch_url.substr(launch_url.find("token=") + 6);
}

// Waits (up to a generous limit that only guards against a hang) until `done` holds.
inline bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(20)) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

class BridgeClient {
 public:
  explicit BridgeClient(std::uint16_t port) : port_(port), client_("127.0.0.1", port) {}

  // Exchanges the launch token for the cookie, as the page's first load does. Returns the response.
  httplib::Result sign_in(const std::string& launch_url) {
    auto response = client_.Get(launch_url.substr(launch_url.find('/', 7)).c_str());
    if (response && response->has_header("Set-Cookie")) {
      std::string cookie = response->get_header_value("Set-Cookie");
      cookie_ = cookie.substr(0, cookie.find(';'));
    }
    return response;
  }

  void set_cookie(std::string cookie) { cookie_ = std::move(cookie); }
  const std::string& cookie() const { return cookie_; }
  std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }
  httplib::Client& raw() { return client_; }

  httplib::Headers headers(std::string_view window = "main") const {
    httplib::Headers result{{"Origin", origin()}};
    if (!cookie_.empty()) result.emplace("Cookie", cookie_);
    if (!window.empty()) result.emplace("X-Veltra-Window", std::string(window));
    return result;
  }

  httplib::Result invoke(const std::string& command, const std::string& body, std::string_view window = "main") {
    return client_.Post(("/api/invoke/" + command).c_str(), headers(window), body, "application/json");
  }

  httplib::Result emit(const nlohmann::json& body) {
    return client_.Post("/api/emit", headers(), body.dump(), "application/json");
  }

  httplib::Result get(const std::string& path) { return client_.Get(path.c_str(), headers("")); }

 private:
  std::uint16_t port_;
  httplib::Client client_;
  std::string cookie_;
};

// An event stream read on its own thread until `close` (or until the server ends it).
class EventStreamReader {
 public:
  EventStreamReader(std::uint16_t port, std::string cookie, std::string window)
      : client_("127.0.0.1", port), thread_([this, cookie = std::move(cookie), window = std::move(window)] {
          httplib::Headers headers{{"Cookie", cookie}};
          std::string path = window.empty() ? "/api/events" : "/api/events?window=" + window;
          auto result = client_.Get(path.c_str(), headers, [this](const char* data, std::size_t size) {
            std::lock_guard lock(mutex_);
            text_.append(data, size);
            return !closing_;
          });
          std::lock_guard lock(mutex_);
          ended_ = true;
          if (result) status_ = result->status;
        }) {}

  ~EventStreamReader() { close(); }

  // Waits until the received text contains `needle`.
  bool wait_for(std::string_view needle) {
    return eventually([&] {
      std::lock_guard lock(mutex_);
      return text_.find(needle) != std::string::npos;
    });
  }
  bool wait_for_end() {
    return eventually([&] {
      std::lock_guard lock(mutex_);
      return ended_;
    });
  }
  std::string text() const {
    std::lock_guard lock(mutex_);
    return text_;
  }
  // Stops reading at the next piece of data (keep-alive comments come often in tests) and joins.
  void close() {
    {
      std::lock_guard lock(mutex_);
      closing_ = true;
    }
    if (thread_.joinable()) thread_.join();
  }

 private:
  httplib::Client client_;
  mutable std::mutex mutex_;
  std::string text_;
  bool closing_ = false;
  bool ended_ = false;
  int status_ = 0;
  std::thread thread_;
};

}  // namespace veltra::desktop::bridge::testing
