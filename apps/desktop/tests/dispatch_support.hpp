// Test support for the dispatcher: calls built as a transport builds them, with every answer counted
// so that "exactly once" can be checked.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "bindings/dispatcher.hpp"

namespace veltra::desktop::bindings::testing {

// The answers of one call.
struct CallRecord {
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<bridge::InvokeAnswer> answers;

  // Waits (without a time limit: a missing answer hangs the test, which ctest reports) for the
  // first answer and returns it.
  bridge::InvokeAnswer wait() {
    std::unique_lock lock(mutex);
    changed.wait(lock, [this] { return !answers.empty(); });
    return answers.front();
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return answers.size();
  }
};

struct CallOptions {
  std::string label = "main";
  bool webview_window = true;
  bool raw_bytes = false;
};

// Hands one call to the dispatcher; `handled` is what `handle` returned.
struct Call {
  bool handled = false;
  std::shared_ptr<CallRecord> record = std::make_shared<CallRecord>();
  bridge::InvokeAnswer wait() const { return record->wait(); }
};

inline Call call(Dispatcher& dispatcher, std::string command, nlohmann::json arguments = nlohmann::json::object(),
                 CallOptions options = {}) {
  Call result;
  auto record = result.record;
  std::string resolver_name = command;
  bridge::Invoke invoke{std::move(command), std::move(arguments), options.raw_bytes,
                        bridge::InvokeSender{options.label, options.webview_window},
                        bridge::Resolver(std::move(resolver_name), [record](bridge::InvokeAnswer answer) {
                          {
                            std::lock_guard lock(record->mutex);
                            record->answers.push_back(std::move(answer));
                          }
                          record->changed.notify_all();
                        })};
  result.handled = dispatcher.handle(std::move(invoke));
  return result;
}

// Answers that the call failed with `text`.
inline ::testing::AssertionResult failed_with(const Call& c, const std::string& text) {
  const bridge::InvokeAnswer answer = c.wait();
  if (!answer.ok && answer.value() == text) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "answer " << (answer.ok ? "ok " : "error ") << answer.value().dump()
                                       << ", expected error \"" << text << "\"";
}

}  // namespace veltra::desktop::bindings::testing
