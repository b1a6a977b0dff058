#include "bridge/event_hub.hpp"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "veltra/base/logging/log.hpp"

namespace veltra::desktop::bridge {

namespace {

constexpr std::string_view kEventsTarget = "veltra::bridge::events";
constexpr std::size_t kMaxNameBytes = 256;

bool is_name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '/' ||
         c == ':' || c == '_';
}

bool is_valid_name(std::string_view text) {
  return !text.empty() && text.size() <= kMaxNameBytes && std::all_of(text.begin(), text.end(), is_name_char);
}

std::string invalid_event_name_text(std::string_view name) {
  return fmt::format("invalid event name \"{}\": use 1 to 256 ASCII letters, digits, '-', '/', ':' or '_'",
                     name.substr(0, kMaxNameBytes));
}

std::string invalid_window_label_text(std::string_view label) {
  return fmt::format("invalid window label \"{}\": use 1 to 256 ASCII letters, digits, '-', '/', ':' or '_'",
                     label.substr(0, kMaxNameBytes));
}

}  // namespace

nlohmann::json event_json(const BackendEvent& event) {
  return nlohmann::json{{"event", event.name}, {"id", event.id}, {"payload", event.payload}};
}

bool is_valid_event_name(std::string_view name) { return is_valid_name(name); }

bool is_valid_window_label(std::string_view label) { return is_valid_name(label); }

// One subscription, shared by the hub's table, its delivery thread (callbacks) or its stream.
struct EventStream::State {
  SubscriptionId id = 0;
  SubscriptionOptions options;
  EventCallback callback;  // empty for streams
  std::weak_ptr<EventHub::Core> hub;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<const BackendEvent>> queue;
  bool accepting = true;  // false once ended; queued events are still taken after a "once" event
  std::atomic<bool> finished{false};  // the delivery thread has left its loop

  bool matches(std::string_view name, const std::optional<std::string>& target) const {
    if (!options.name.empty() && options.name != name) return false;
    if (!target || !options.window_label) return true;
    return *options.window_label == *target;
  }

  // Stops taking events; `discard` drops the queued ones too.
  void end(bool discard) {
    {
      std::lock_guard lock(mutex);
      accepting = false;
      if (discard) queue.clear();
    }
    changed.notify_all();
  }
};

struct EventHub::Core {
  mutable std::mutex mutex;
  std::map<SubscriptionId, std::shared_ptr<EventStream::State>> subscriptions;
  std::vector<std::pair<std::shared_ptr<EventStream::State>, std::thread>> delivery_threads;
  SubscriptionId next_subscription_id = 1;
  std::uint64_t next_event_id = 1;
  bool closed = false;

  bool remove(SubscriptionId id) {
    std::shared_ptr<EventStream::State> state;
    {
      std::lock_guard lock(mutex);
      auto found = subscriptions.find(id);
      if (found == subscriptions.end()) return false;
      state = std::move(found->second);
      subscriptions.erase(found);
    }
    state->end(true);
    return true;
  }

  // Joins the delivery threads that have finished; called with `mutex` held.
  void reap_finished_threads() {
    auto finished = [](const auto& entry) { return entry.first->finished.load(); };
    for (auto& entry : delivery_threads) {
      if (finished(entry) && entry.second.joinable()) entry.second.join();
    }
    std::erase_if(delivery_threads, finished);
  }
};

EventStream::EventStream(std::shared_ptr<State> state) : state_(std::move(state)) {}

EventStream::~EventStream() { close(); }

EventStream::Next EventStream::next(std::chrono::milliseconds wait, BackendEvent& out) {
  std::unique_lock lock(state_->mutex);
  state_->changed.wait_for(lock, wait, [&] { return !state_->queue.empty() || !state_->accepting; });
  if (!state_->queue.empty()) {
    out = *state_->queue.front();
    state_->queue.pop_front();
    return Next::event;
  }
  return state_->accepting ? Next::timeout : Next::closed;
}

void EventStream::close() {
  if (auto hub = state_->hub.lock()) hub->remove(state_->id);
  state_->end(true);
}

SubscriptionId EventStream::id() const { return state_->id; }

EventHub::EventHub() : core_(std::make_shared<Core>()) {}

EventHub::~EventHub() {
  std::map<SubscriptionId, std::shared_ptr<EventStream::State>> subscriptions;
  std::vector<std::pair<std::shared_ptr<EventStream::State>, std::thread>> threads;
  {
    std::lock_guard lock(core_->mutex);
    core_->closed = true;
    subscriptions.swap(core_->subscriptions);
    threads.swap(core_->delivery_threads);
  }
  for (auto& [id, state] : subscriptions) state->end(true);
  for (auto& [state, thread] : threads) {
    state->end(true);
    if (thread.joinable()) thread.join();
  }
}

base::Result<std::uint64_t> EventHub::emit(std::string_view name, nlohmann::json payload) {
  return publish(std::nullopt, name, std::move(payload));
}

base::Result<std::uint64_t> EventHub::emit_to(std::string_view window_label, std::string_view name,
                                              nlohmann::json payload) {
  if (!is_valid_window_label(window_label)) return base::fail(invalid_window_label_text(window_label));
  return publish(std::string(window_label), name, std::move(payload));
}

base::Result<std::uint64_t> EventHub::publish(std::optional<std::string> target, std::string_view name,
                                              nlohmann::json payload) {
  if (!is_valid_event_name(name)) return base::fail(invalid_event_name_text(name));
  auto event = std::make_shared<BackendEvent>();
  event->name = std::string(name);
  event->payload = std::move(payload);
  event->target = std::move(target);

  std::vector<std::shared_ptr<EventStream::State>> overflowed;
  std::uint64_t id = 0;
  {
    std::lock_guard lock(core_->mutex);
    id = core_->next_event_id++;
    event->id = id;
    std::shared_ptr<const BackendEvent> shared = event;
    for (auto it = core_->subscriptions.begin(); it != core_->subscriptions.end();) {
      auto& state = it->second;
      if (!state->matches(shared->name, shared->target)) {
        ++it;
        continue;
      }
      bool remove = false;
      {
        std::lock_guard state_lock(state->mutex);
        if (state->queue.size() >= state->options.queue_capacity) {
          remove = true;
          overflowed.push_back(state);
        } else {
          state->queue.push_back(shared);
          // A "once" subscription ends with its event, which is still delivered.
          if (state->options.once) {
            state->accepting = false;
            remove = true;
          }
        }
      }
      state->changed.notify_all();
      it = remove ? core_->subscriptions.erase(it) : std::next(it);
    }
  }
  for (auto& state : overflowed) {
    state->end(true);
    VELTRA_LOG_WARN(kEventsTarget, "event subscriber dropped: its queue is full",
                    {{"subscription", state->id},
                     {"capacity", state->options.queue_capacity},
                     {"event", std::string_view(event->name)}});
  }
  return id;
}

namespace {

base::Result<void> check_options(const SubscriptionOptions& options) {
  if (!options.name.empty() && !is_valid_event_name(options.name)) {
    return base::fail(invalid_event_name_text(options.name));
  }
  if (options.window_label && !options.window_label->empty() && !is_valid_window_label(*options.window_label)) {
    return base::fail(invalid_window_label_text(*options.window_label));
  }
  if (options.queue_capacity == 0) return base::fail("an event subscription needs a queue capacity of at least 1");
  return {};
}

void run_delivery(const std::shared_ptr<EventStream::State>& state) {
  for (;;) {
    std::shared_ptr<const BackendEvent> event;
    {
      std::unique_lock lock(state->mutex);
      state->changed.wait(lock, [&] { return !state->queue.empty() || !state->accepting; });
      if (state->queue.empty()) break;
      event = std::move(state->queue.front());
      state->queue.pop_front();
    }
    try {
      state->callback(*event);
    } catch (const std::exception& e) {
      VELTRA_LOG_ERROR(kEventsTarget, "event callback failed",
                       {{"subscription", state->id},
                        {"event", std::string_view(event->name)},
                        {"error", std::string_view(e.what())}});
    }
  }
  state->finished = true;
}

}  // namespace

base::Result<SubscriptionId> EventHub::subscribe(SubscriptionOptions options, EventCallback callback) {
  if (auto checked = check_options(options); !checked) return std::unexpected(checked.error());
  if (!callback) return base::fail("an event subscription needs a callback");
  auto state = std::make_shared<EventStream::State>();
  state->options = std::move(options);
  state->callback = std::move(callback);
  state->hub = core_;
  std::lock_guard lock(core_->mutex);
  if (core_->closed) return base::fail("the event hub is closed");
  core_->reap_finished_threads();
  state->id = core_->next_subscription_id++;
  core_->subscriptions.emplace(state->id, state);
  core_->delivery_threads.emplace_back(state, std::thread([state] { run_delivery(state); }));
  return state->id;
}

base::Result<std::unique_ptr<EventStream>> EventHub::open_stream(SubscriptionOptions options) {
  if (auto checked = check_options(options); !checked) return std::unexpected(checked.error());
  auto state = std::make_shared<EventStream::State>();
  state->options = std::move(options);
  state->hub = core_;
  {
    std::lock_guard lock(core_->mutex);
    if (core_->closed) return base::fail("the event hub is closed");
    state->id = core_->next_subscription_id++;
    core_->subscriptions.emplace(state->id, state);
  }
  return std::unique_ptr<EventStream>(new EventStream(std::move(state)));
}

bool EventHub::unsubscribe(SubscriptionId id) { return core_->remove(id); }

std::size_t EventHub::subscriber_count() const {
  std::lock_guard lock(core_->mutex);
  return core_->subscriptions.size();
}

std::function<void(std::string_view, nlohmann::json)> EventHub::emit_function() {
  return [this](std::string_view name, nlohmann::json payload) {
    if (auto emitted = emit(name, std::move(payload)); !emitted) {
      VELTRA_LOG_WARN(kEventsTarget, "event not emitted", {{"error", std::string_view(emitted.error().message)}});
    }
  };
}

}  // namespace veltra::desktop::bridge
