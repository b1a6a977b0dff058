// A crash-report collector speaking the Sentry envelope protocol on a free loopback port, for tests
// of the crash-report client and of the programs that start it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <fmt/core.h>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace veltra::base::testing {

// One item of a received envelope.
struct EnvelopeItem {
  nlohmann::json header;
  std::string payload;
};

struct Envelope {
  std::string auth;
  nlohmann::json header;
  std::vector<EnvelopeItem> items;

  const EnvelopeItem* item(std::string_view type) const {
    for (const auto& item : items) {
      if (item.header.value("type", "") == type) return &item;
    }
    return nullptr;
  }
  nlohmann::json event() const {
    const EnvelopeItem* found = item("event");
    return found != nullptr ? nlohmann::json::parse(found->payload) : nlohmann::json();
  }
};

Envelope parse_envelope(const std::string& body, std::string auth) {
  Envelope envelope;
  envelope.auth = std::move(auth);
  std::size_t at = body.find('\n');
  envelope.header = nlohmann::json::parse(body.substr(0, at));
  while (at != std::string::npos && at + 1 < body.size()) {
    const std::size_t line_end = body.find('\n', at + 1);
    EnvelopeItem item;
    item.header = nlohmann::json::parse(body.substr(at + 1, line_end - at - 1));
    const std::size_t length = item.header.at("length").get<std::size_t>();
    item.payload = body.substr(line_end + 1, length);
    envelope.items.push_back(std::move(item));
    at = line_end + 1 + length;
  }
  return envelope;
}

// A Sentry-protocol collector on a free loopback port that keeps every envelope it is sent.
class FakeCollector {
 public:
  FakeCollector() {
    server_.Post("/api/42/envelope/", [this](const httplib::Request& request, httplib::Response& response) {
      {
        std::lock_guard lock(mutex_);
        Envelope envelope = parse_envelope(request.body, request.get_header_value("X-Sentry-Auth"));
        if (const EnvelopeItem* session = envelope.item("session")) {
          sessions_.push_back(nlohmann::json::parse(session->payload));
        } else {
          envelopes_.push_back(std::move(envelope));
        }
      }
      arrived_.notify_all();
      response.set_content("{}", "application/json");
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
  }
  ~FakeCollector() {
    server_.stop();
    thread_.join();
  }

  std::string dsn() const { return fmt::format("http://public-key@127.0.0.1:{}/42", port_); }

  // The envelopes other than session updates, once `count` have arrived; gives up after a minute so
  // a broken test ends.
  std::vector<Envelope> wait_for(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::minutes(1), [&] { return envelopes_.size() >= count; });
    return envelopes_;
  }
  // The session updates, once `count` have arrived (at most a minute).
  std::vector<nlohmann::json> wait_for_sessions(std::size_t count) {
    std::unique_lock lock(mutex_);
    arrived_.wait_for(lock, std::chrono::minutes(1), [&] { return sessions_.size() >= count; });
    return sessions_;
  }
  std::vector<Envelope> received() {
    std::lock_guard lock(mutex_);
    return envelopes_;
  }
  // The session updates received, in order.
  std::vector<nlohmann::json> sessions() {
    std::lock_guard lock(mutex_);
    return sessions_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Envelope> envelopes_;
  std::vector<nlohmann::json> sessions_;
};

}  // namespace veltra::base::testing
