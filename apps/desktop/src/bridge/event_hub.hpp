// The back end's event hub: back-end events (a kebab-case name, a JSON payload, a numeric id given
// here, and optionally the label of the one window it is meant for) go from any emitter to every
// matching subscriber, whether a back-end callback or a transport's stream (the HTTP bridge's
// server-sent events).
//
// Invariants:
//   - Emitting never blocks on a subscriber: every subscriber has its own bounded queue, and a
//     subscriber whose queue is full when an event arrives is dropped (with a log line) instead of
//     holding the emitter up. Callbacks run on the subscriber's own delivery thread, never on the
//     emitter's, one event at a time and in emission order.
//   - Ids grow by one per emitted event, from 1, in the order the events were accepted.
//   - An event for a window (`emit_to`) reaches the subscriptions of that window and those that take
//     every event; an event without a target reaches every subscription.
//   - A "once" subscription takes exactly one event: it is removed before that event is delivered.
// Thread-safe. Workload: a few to a few hundred events a second, tens of subscribers.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"

namespace veltra::desktop::bridge {

// One back-end event as subscribers receive it.
struct BackendEvent {
  std::string name;
  nlohmann::json payload;
  std::uint64_t id = 0;
  std::optional<std::string> target;  // the window label of `emit_to`; empty for `emit`
};

// The JSON form a page reads: {"event": name, "id": id, "payload": payload}.
nlohmann::json event_json(const BackendEvent& event);

// Whether `name` may name an event or a window: non-empty, at most 256 bytes, only ASCII letters,
// digits, '-', '/', ':' and '_'. Names travel in line-based protocols, so nothing else is accepted.
bool is_valid_event_name(std::string_view name);
bool is_valid_window_label(std::string_view label);

using SubscriptionId = std::uint64_t;

// What a subscription receives.
struct SubscriptionOptions {
  std::string name;                         // the event name; empty: events of every name
  std::optional<std::string> window_label;  // a window's subscription: untargeted events and events
                                            // for this window ("": untargeted events only);
                                            // nullopt: every event, targeted or not
  bool once = false;                        // take one event, then end
  std::size_t queue_capacity = 1024;        // events waiting for this subscriber before it is dropped
};

using EventCallback = std::function<void(const BackendEvent&)>;

class EventHub;

// The pull side of a subscription, for transports that forward events on their own thread.
// Destroying the stream (or `close`) ends the subscription.
class EventStream {
 public:
  enum class Next { event, timeout, closed };

  ~EventStream();
  EventStream(const EventStream&) = delete;
  EventStream& operator=(const EventStream&) = delete;

  // Waits up to `wait` for the next event: `event` (stored in `out`), `timeout`, or `closed` once the
  // stream was closed, dropped for overflow or its hub destroyed and every queued event was taken.
  Next next(std::chrono::milliseconds wait, BackendEvent& out);
  // Ends the subscription and wakes a waiting `next`; queued events are discarded. Idempotent.
  void close();
  SubscriptionId id() const;

  struct State;  // the subscription record shared with the hub (defined in the implementation)

 private:
  friend class EventHub;
  explicit EventStream(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

class EventHub {
 public:
  EventHub();
  // Ends every subscription, wakes every stream and waits for the delivery threads (a callback that
  // is running finishes first). Streams may outlive the hub; they report `closed`.
  ~EventHub();
  EventHub(const EventHub&) = delete;
  EventHub& operator=(const EventHub&) = delete;

  // Sends an event to every subscriber. Returns its id; fails when `name` is not a valid event name.
  base::Result<std::uint64_t> emit(std::string_view name, nlohmann::json payload);
  // Sends an event to the subscriptions of one window (and to those of every window). Returns its
  // id; fails when the name or the label is not valid.
  base::Result<std::uint64_t> emit_to(std::string_view window_label, std::string_view name,
                                      nlohmann::json payload);

  // Calls `callback` on a delivery thread of this subscription for each matching event. Fails on an
  // invalid name filter or window label, or a zero queue capacity.
  base::Result<SubscriptionId> subscribe(SubscriptionOptions options, EventCallback callback);
  // Opens a pull subscription; fails as `subscribe` does.
  base::Result<std::unique_ptr<EventStream>> open_stream(SubscriptionOptions options);
  // Ends a subscription: nothing more is delivered except a callback already running. Safe from
  // inside the subscription's own callback. Returns false when the id is not (or no longer) active.
  bool unsubscribe(SubscriptionId id);

  // The number of active subscriptions (callbacks and streams).
  std::size_t subscriber_count() const;

  // `emit` as the command context takes it; an invalid name is logged and dropped. The hub must
  // outlive the returned function.
  std::function<void(std::string_view name, nlohmann::json payload)> emit_function();

  struct Core;  // the subscription table shared with streams (defined in the implementation)

 private:
  base::Result<std::uint64_t> publish(std::optional<std::string> target, std::string_view name,
                                      nlohmann::json payload);
  std::shared_ptr<Core> core_;
};

}  // namespace veltra::desktop::bridge
