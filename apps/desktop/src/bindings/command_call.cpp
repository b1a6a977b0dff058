// The answers and failure texts that every command runner shares.
#include "bindings/command_call.hpp"

#include <utility>

#include <fmt/format.h>

namespace veltra::desktop::bindings {

const nlohmann::json* CommandCall::argument(std::string_view key) const {
  if (!invoke_.arguments.is_object()) return nullptr;
  const auto it = invoke_.arguments.find(key);
  return it == invoke_.arguments.end() ? nullptr : &*it;
}

bool CommandCall::fail_argument(std::string_view key, std::string_view detail) {
  invoke_.resolver.reject(fmt::format("invalid args `{}` for command `{}`: {}", key, command_, detail));
  return false;
}

bool CommandCall::fail_missing_argument(std::string_view key) {
  return fail_argument(key, fmt::format("command {} missing required key {}", command_, key));
}

bool CommandCall::fail_bytes_payload(std::string_view key) {
  return fail_argument(key, fmt::format("command {} expected a value for key {} but the IPC call used a bytes payload",
                                        command_, key));
}

bool CommandCall::fail_state_not_managed(std::string_view field) {
  invoke_.resolver.reject(fmt::format(
      "state not managed for field `{}` on command `{}`. You must call `.manage()` before using this command", field,
      command_));
  return false;
}

bool CommandCall::fail_not_webview_window() {
  invoke_.resolver.reject(std::string("current webview is not a WebviewWindow"));
  return false;
}

bool CommandCall::run_test_body() {
  const auto test = options_.test_bodies.find(command_);
  if (test == options_.test_bodies.end()) return false;
  test->second(invoke_.arguments, std::move(invoke_.resolver));
  return true;
}

void CommandCall::answer_not_implemented() { invoke_.resolver.reject(not_implemented_text(command_)); }

void CommandCall::resolve_null() { invoke_.resolver.resolve(nullptr); }

void CommandCall::resolve_written(const std::string& json_text) { invoke_.resolver.resolve_json_text(json_text); }

void CommandCall::reject_text(std::string text) { invoke_.resolver.reject(std::move(text)); }

void CommandCall::reject_written(const std::string& json_text) { invoke_.resolver.reject_json_text(json_text); }

}  // namespace veltra::desktop::bindings
