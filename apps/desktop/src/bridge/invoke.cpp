#include "bridge/invoke.hpp"

#include <utility>

#include <fmt/format.h>

#include "veltra/base/logging/log.hpp"

namespace veltra::desktop::bridge {

namespace {
constexpr std::string_view kBridgeTarget = "veltra::bridge";
}  // namespace

InvokeAnswer::InvokeAnswer(bool succeeded, const nlohmann::json& value)
    : ok(succeeded), json(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {}

InvokeAnswer InvokeAnswer::from_json_text(bool succeeded, std::string text) {
  InvokeAnswer answer;
  answer.ok = succeeded;
  answer.json = std::move(text);
  return answer;
}

nlohmann::json InvokeAnswer::value() const { return nlohmann::json::parse(json, nullptr, false); }

std::string answer_envelope(const InvokeAnswer& answer) {
  return fmt::format(R"({{"status":"{}","{}":{}}})", answer.ok ? "ok" : "error", answer.ok ? "data" : "error",
                     answer.json);
}

Resolver::Resolver(std::string command, Sink sink) : command_(std::move(command)), sink_(std::move(sink)) {}

Resolver::Resolver(Resolver&& other) noexcept
    : command_(std::move(other.command_)), sink_(std::exchange(other.sink_, nullptr)) {}

Resolver& Resolver::operator=(Resolver&& other) noexcept {
  if (this != &other) {
    if (sink_) {
      deliver({false, fmt::format("INTERNAL_ERROR: command {} ended without an answer", command_)});
    }
    command_ = std::move(other.command_);
    sink_ = std::exchange(other.sink_, nullptr);
  }
  return *this;
}

Resolver::~Resolver() {
  if (sink_) {
    VELTRA_LOG_WARN(kBridgeTarget, "command ended without an answer", {{"command", command_}});
    deliver({false, fmt::format("INTERNAL_ERROR: command {} ended without an answer", command_)});
  }
}

void Resolver::resolve(const nlohmann::json& data) { deliver({true, data}); }

void Resolver::reject(const nlohmann::json& error) { deliver({false, error}); }

void Resolver::resolve_json_text(std::string data) { deliver(InvokeAnswer::from_json_text(true, std::move(data))); }

void Resolver::reject_json_text(std::string error) { deliver(InvokeAnswer::from_json_text(false, std::move(error))); }

void Resolver::release() { sink_ = nullptr; }

void Resolver::deliver(InvokeAnswer answer) {
  if (!sink_) {
    VELTRA_LOG_WARN(kBridgeTarget, "second answer ignored", {{"command", command_}});
    return;
  }
  // The sink is taken before it runs, so an answer given from inside the sink cannot run it twice.
  Sink sink = std::exchange(sink_, nullptr);
  try {
    sink(std::move(answer));
  } catch (const std::exception& e) {
    VELTRA_LOG_ERROR(kBridgeTarget, "answer could not be delivered",
                     {{"command", command_}, {"error", std::string_view(e.what())}});
  }
}

std::string command_not_found_text(const std::string& command) {
  return fmt::format("Command {} not found", command);
}

}  // namespace veltra::desktop::bridge
