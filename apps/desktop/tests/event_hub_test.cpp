#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bridge/event_hub.hpp"
#include "bridge_client.hpp"

namespace veltra::desktop::bridge {
namespace {

using testing::eventually;

// Collects what a callback subscription receives.
struct Received {
  std::mutex mutex;
  std::vector<BackendEvent> events;

  EventCallback callback() {
    return [this](const BackendEvent& event) {
      std::lock_guard lock(mutex);
      events.push_back(event);
    };
  }
  std::size_t size() {
    std::lock_guard lock(mutex);
    return events.size();
  }
  std::vector<std::string> names() {
    std::lock_guard lock(mutex);
    std::vector<std::string> result;
    for (const auto& event : events) result.push_back(event.name);
    return result;
  }
};

// Everything a stream holds now (it waits briefly for each event).
std::vector<std::string> drain(EventStream& stream) {
  std::vector<std::string> names;
  BackendEvent event;
  while (stream.next(std::chrono::milliseconds(0), event) == EventStream::Next::event) names.push_back(event.name);
  return names;
}

TEST(EventHub, EventsReachTheSubscriptionsTheyAreFor) {
  EventHub hub;
  auto any = hub.open_stream({"", std::nullopt});
  auto main = hub.open_stream({"", "main"});
  auto pane = hub.open_stream({"", "quick-pane"});
  auto unnamed = hub.open_stream({"", ""});
  auto only_theme = hub.open_stream({"theme-changed", std::nullopt});
  ASSERT_TRUE(any && main && pane && unnamed && only_theme);

  ASSERT_TRUE(hub.emit("theme-changed", {{"theme", "dark"}}));
  ASSERT_TRUE(hub.emit_to("main", "for-main", 1));
  ASSERT_TRUE(hub.emit_to("quick-pane", "for-pane", 2));

  using Names = std::vector<std::string>;
  EXPECT_EQ(drain(**any), (Names{"theme-changed", "for-main", "for-pane"}));
  EXPECT_EQ(drain(**main), (Names{"theme-changed", "for-main"}));
  EXPECT_EQ(drain(**pane), (Names{"theme-changed", "for-pane"}));
  EXPECT_EQ(drain(**unnamed), (Names{"theme-changed"}));
  EXPECT_EQ(drain(**only_theme), (Names{"theme-changed"}));
}

TEST(EventHub, EventsCarryIncreasingIdsTheirPayloadAndTarget) {
  EventHub hub;
  auto stream = hub.open_stream({});
  ASSERT_TRUE(stream);
  auto first = hub.emit("a", {{"k", 1}});
  auto second = hub.emit_to("main", "b", nullptr);
  ASSERT_TRUE(first && second);
  EXPECT_EQ(*first, 1u);
  EXPECT_EQ(*second, 2u);
  BackendEvent event;
  ASSERT_EQ((*stream)->next(std::chrono::milliseconds(0), event), EventStream::Next::event);
  EXPECT_EQ(event_json(event), nlohmann::json::parse(R"({"event":"a","id":1,"payload":{"k":1}})"));
  EXPECT_FALSE(event.target);
  ASSERT_EQ((*stream)->next(std::chrono::milliseconds(0), event), EventStream::Next::event);
  EXPECT_EQ(event.target, "main");
  EXPECT_EQ((*stream)->next(std::chrono::milliseconds(0), event), EventStream::Next::timeout);
}

TEST(EventHub, InvalidNamesAndLabelsAreRefused) {
  EventHub hub;
  for (const std::string& name : std::vector<std::string>{"", "two words", "line\nbreak", "caf\xC3\xA9", std::string(257, 'a')}) {
    auto emitted = hub.emit(name, nullptr);
    ASSERT_FALSE(emitted) << name;
    EXPECT_EQ(emitted.error().message.rfind("invalid event name", 0), 0u);
  }
  for (const std::string& name : std::vector<std::string>{"task-execution-updated", "a/b:c_d", std::string(256, 'a')}) {
    EXPECT_TRUE(hub.emit(name, nullptr)) << name;
  }
  auto bad_target = hub.emit_to("main window", "x", nullptr);
  ASSERT_FALSE(bad_target);
  EXPECT_EQ(bad_target.error().message.rfind("invalid window label \"main window\"", 0), 0u);
  EXPECT_FALSE(hub.open_stream({"bad name", std::nullopt}));
  EXPECT_FALSE(hub.subscribe({"x", "a b"}, [](const BackendEvent&) {}));
  EXPECT_FALSE(hub.subscribe({"x", std::nullopt, false, 0}, [](const BackendEvent&) {}));
  EXPECT_EQ(hub.subscriber_count(), 0u);
}

TEST(EventHub, CallbacksRunInOrderAndOnceTakesOneEvent) {
  EventHub hub;
  Received all;
  Received once;
  ASSERT_TRUE(hub.subscribe({}, all.callback()));
  ASSERT_TRUE(hub.subscribe({"ready", std::nullopt, true}, once.callback()));
  EXPECT_EQ(hub.subscriber_count(), 2u);
  auto emit = hub.emit_function();
  emit("start", nullptr);
  emit("ready", 1);
  emit("ready", 2);
  emit("end", nullptr);
  ASSERT_TRUE(eventually([&] { return all.size() == 4; }));
  ASSERT_TRUE(eventually([&] { return once.size() == 1; }));
  EXPECT_EQ(all.names(), (std::vector<std::string>{"start", "ready", "ready", "end"}));
  EXPECT_EQ(once.events[0].payload, 1);
  EXPECT_EQ(hub.subscriber_count(), 1u);  // the once subscription ended with its event
}

TEST(EventHub, ASubscriptionMayEndItselfFromItsCallback) {
  EventHub hub;
  std::atomic<int> calls{0};
  std::optional<SubscriptionId> id;
  auto subscribed = hub.subscribe({}, [&](const BackendEvent&) {
    ++calls;
    hub.unsubscribe(*id);
  });
  ASSERT_TRUE(subscribed);
  id = *subscribed;  // set before the first emit, which is what runs the callback
  hub.emit("a", nullptr);
  hub.emit("b", nullptr);
  ASSERT_TRUE(eventually([&] { return hub.subscriber_count() == 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(hub.unsubscribe(*id));
}

TEST(EventHub, ASlowSubscriberNeverHoldsEmittersUpAndIsDroppedWhenItsQueueFills) {
  // Holds the slow callback until the end of the test, whatever way the test ends.
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    void wait() {
      std::unique_lock lock(mutex);
      opened.wait(lock, [&] { return open; });
    }
    ~Gate() {
      {
        std::lock_guard lock(mutex);
        open = true;
      }
      opened.notify_all();
    }
  };
  EventHub hub;
  Gate gate;  // opened before the hub's destructor joins the slow callback's thread
  std::atomic<int> slow_calls{0};
  auto slow = hub.subscribe({"", std::nullopt, false, 4}, [&](const BackendEvent&) {
    ++slow_calls;
    gate.wait();
  });
  ASSERT_TRUE(slow);
  Received healthy;
  ASSERT_TRUE(hub.subscribe({}, healthy.callback()));
  auto stalled_stream = hub.open_stream({"", std::nullopt, false, 8});  // never read
  ASSERT_TRUE(stalled_stream);

  // The slow callback blocks on its first event; the emitter goes on regardless.
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(hub.emit("tick", i));
  ASSERT_TRUE(eventually([&] { return healthy.size() == 100; }));
  EXPECT_FALSE(hub.unsubscribe(*slow));  // dropped for overflow
  EXPECT_EQ(hub.subscriber_count(), 1u);

  // The stream that was never read is dropped too, and says so once its queue is gone.
  BackendEvent event;
  EXPECT_EQ((*stalled_stream)->next(std::chrono::milliseconds(0), event), EventStream::Next::closed);
  EXPECT_LE(slow_calls, 1);
}

TEST(EventHub, ConcurrentEmittersKeepIdsUniqueAndOrderedPerSubscriber) {
  EventHub hub;
  auto stream = hub.open_stream({"", std::nullopt, false, 10000});
  ASSERT_TRUE(stream);
  std::vector<std::thread> emitters;
  for (int t = 0; t < 4; ++t) {
    emitters.emplace_back([&hub] {
      for (int i = 0; i < 500; ++i) hub.emit("tick", i);
    });
  }
  std::uint64_t last = 0;
  int count = 0;
  BackendEvent event;
  while (count < 2000 && (*stream)->next(std::chrono::seconds(20), event) == EventStream::Next::event) {
    EXPECT_GT(event.id, last);
    last = event.id;
    ++count;
  }
  for (auto& emitter : emitters) emitter.join();
  EXPECT_EQ(count, 2000);
  EXPECT_EQ(last, 2000u);
}

TEST(EventHub, StreamsOutliveTheirHubAndReportClosed) {
  std::unique_ptr<EventStream> stream;
  Received received;
  {
    EventHub hub;
    auto opened = hub.open_stream({});
    ASSERT_TRUE(opened);
    stream = std::move(*opened);
    ASSERT_TRUE(hub.subscribe({}, received.callback()));
    hub.emit("last", nullptr);
  }  // ends every subscription and joins the delivery thread
  BackendEvent event;
  EXPECT_EQ(stream->next(std::chrono::milliseconds(0), event), EventStream::Next::closed);
  stream->close();
}

TEST(EventHub, ClosingAStreamEndsItsSubscriptionAndWakesItsReader) {
  EventHub hub;
  auto opened = hub.open_stream({});
  ASSERT_TRUE(opened);
  std::shared_ptr<EventStream> stream = std::move(*opened);
  std::atomic<bool> woke{false};
  std::thread reader([&] {
    BackendEvent event;
    while (stream->next(std::chrono::hours(1), event) != EventStream::Next::closed) {
    }
    woke = true;
  });
  stream->close();
  reader.join();
  EXPECT_TRUE(woke);
  EXPECT_EQ(hub.subscriber_count(), 0u);
}

}  // namespace
}  // namespace veltra::desktop::bridge
