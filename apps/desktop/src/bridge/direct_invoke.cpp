#include "bridge/direct_invoke.hpp"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::desktop::bridge {

InvokeAnswer invoke_and_wait(const InvokeHandler& handler, std::string command, nlohmann::json arguments) {
  struct Pending {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<InvokeAnswer> answer;
  };
  auto pending = std::make_shared<Pending>();
  std::string name = command;
  Invoke call{std::move(command), std::move(arguments), false, {std::string(kDeveloperSenderLabel), false},
              Resolver(name, [pending](InvokeAnswer answer) {
                {
                  std::lock_guard lock(pending->mutex);
                  pending->answer = std::move(answer);
                }
                pending->answered.notify_all();
              })};
  bool known = true;
  try {
    known = handler(std::move(call));
  } catch (const std::exception& e) {
    VELTRA_LOG_ERROR("veltra::bridge", "invoke handler failed", {{"command", name}, {"error", std::string_view(e.what())}});
  }
  if (!known) return {false, command_not_found_text(name)};
  std::unique_lock lock(pending->mutex);
  pending->answered.wait(lock, [&] { return pending->answer.has_value(); });
  return std::move(*pending->answer);
}

base::Result<nlohmann::json> read_invoke_arguments(std::string_view text) {
  if (std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; })) {
    return nlohmann::json(nullptr);
  }
  auto parsed = base::parse_json_value(text);
  if (!parsed) return base::fail("invalid JSON arguments: " + parsed.error().text());
  return std::move(*parsed);
}

}  // namespace veltra::desktop::bridge
