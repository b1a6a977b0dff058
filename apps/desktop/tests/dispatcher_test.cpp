#include <atomic>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/dispatcher.hpp"
#include "commands/managed_states.hpp"
#include "dispatch_support.hpp"

namespace veltra::desktop::bindings {
namespace {

using testing::call;
using testing::CallOptions;
using testing::failed_with;
using json = nlohmann::json;

TEST(Dispatcher, NamesMatchExactlyOrAreNotHandled) {
  Dispatcher dispatcher{AppContext{}};
  for (std::string name : {"Greet", "greet ", " greet", "gree", "greeting", "", "GET_APP_VERSION"}) {
    auto c = call(dispatcher, name, {{"name", "Ann"}});
    EXPECT_FALSE(c.handled) << name;
    EXPECT_EQ(c.record->count(), 0u) << name;
    EXPECT_EQ(bridge::command_not_found_text(name), "Command " + name + " not found");
  }
  auto c = call(dispatcher, "greet", {{"name", "Ann"}});
  EXPECT_TRUE(c.handled);
  EXPECT_TRUE(c.wait().ok);
}

TEST(Dispatcher, ArgumentFailuresAreAnsweredWithTheirTexts) {
  Dispatcher dispatcher{AppContext{}};
  const std::string greet_missing =
      "invalid args `name` for command `greet`: command greet missing required key name";
  struct Case {
    std::string command;
    json arguments;
    std::string expected;  // whole text, or its beginning when `prefix`
    bool prefix = false;
  };
  const std::vector<Case> cases = {
      {"greet", json::object(), greet_missing},
      {"greet", json::array({"Ann"}), greet_missing},  // not an object: no keys
      {"greet", {{"Name", "Ann"}}, greet_missing},     // keys are case-sensitive
      {"greet", {{"name", 5}}, "invalid args `name` for command `greet`: invalid type", true},
      {"greet", {{"name", nullptr}}, "invalid args `name` for command `greet`: invalid type", true},
      {"inspect_video_links", json::object(),
       "invalid args `urls` for command `inspect_video_links`: command inspect_video_links missing required key urls"},
      {"inspect_video_links", {{"urls", "https://a"}},
       "invalid args `urls` for command `inspect_video_links`: invalid type", true},
      // snake_case keys count as missing; with two missing keys only the first is reported
      {"rename_workspace", {{"workspace_id", 1}, {"nextName", "x"}},
       "invalid args `workspaceId` for command `rename_workspace`: command rename_workspace missing required key "
       "workspaceId"},
      {"rename_workspace", json::object(),
       "invalid args `workspaceId` for command `rename_workspace`: command rename_workspace missing required key "
       "workspaceId"},
      {"rename_workspace", {{"workspaceId", 1}},
       "invalid args `nextName` for command `rename_workspace`: command rename_workspace missing required key "
       "nextName"},
      {"activate_workspace", {{"workspaceId", 3000000000LL}},
       "invalid args `workspaceId` for command `activate_workspace`: invalid value", true},
      {"activate_workspace", {{"workspaceId", 1.5}},
       "invalid args `workspaceId` for command `activate_workspace`: invalid type", true},
      // optional arguments may be left out or null; extra members change nothing
      {"update_quick_pane_shortcut", json::object(), not_implemented_text("update_quick_pane_shortcut")},
      {"update_quick_pane_shortcut", {{"shortcut", nullptr}}, not_implemented_text("update_quick_pane_shortcut")},
      {"update_quick_pane_shortcut", {{"shortcut", 3}},
       "invalid args `shortcut` for command `update_quick_pane_shortcut`: invalid type", true},
      {"get_video_summary", {{"workspaceId", 1}, {"relativePath", "x"}, {"extra", true}},
       not_implemented_text("get_video_summary")},
  };
  for (const Case& c : cases) {
    auto answered = call(dispatcher, c.command, c.arguments);
    ASSERT_TRUE(answered.handled);
    const bridge::InvokeAnswer answer = answered.wait();
    EXPECT_FALSE(answer.ok) << c.command << " " << c.arguments.dump();
    ASSERT_TRUE(answer.value().is_string()) << answer.value().dump();
    const std::string text = answer.value().get<std::string>();
    if (c.prefix) {
      EXPECT_TRUE(text.starts_with(c.expected)) << c.arguments.dump() << ": " << text;
      EXPECT_GT(text.size(), c.expected.size()) << "the reader's detail follows";
    } else {
      EXPECT_EQ(text, c.expected) << c.arguments.dump();
    }
    EXPECT_EQ(answered.record->count(), 1u);
  }
  auto extra = call(dispatcher, "greet", {{"name", "Ann"}, {"surname", "B"}});
  EXPECT_TRUE(extra.wait().ok);
}

TEST(Dispatcher, RawBytesPayloadFailsTheFirstKeyedParameter) {
  Dispatcher dispatcher{AppContext{}};
  EXPECT_TRUE(failed_with(call(dispatcher, "greet", nullptr, CallOptions{.raw_bytes = true}),
                          "invalid args `name` for command `greet`: command greet expected a value for key name but "
                          "the IPC call used a bytes payload"));
  // Injected parameters come first and do not read the payload.
  EXPECT_TRUE(failed_with(
      call(dispatcher, "set_sensitive_value", nullptr, CallOptions{.raw_bytes = true}),
      "invalid args `vaultPassword` for command `set_sensitive_value`: command set_sensitive_value expected a value "
      "for key vaultPassword but the IPC call used a bytes payload"));
  // A command without arguments does not care.
  EXPECT_TRUE(call(dispatcher, "get_default_quick_pane_shortcut", nullptr, CallOptions{.raw_bytes = true}).wait().ok);
}

TEST(Dispatcher, StatesAndWebviewWindowsAreCheckedBeforeTheBody) {
  AppContext context;
  Dispatcher dispatcher{context};
  EXPECT_TRUE(failed_with(call(dispatcher, "take_pending_auth_callback_url"),
                          "state not managed for field `state` on command `take_pending_auth_callback_url`. You "
                          "must call `.manage()` before using this command"));
  context.states->manage(std::make_shared<commands::PendingAuthCallbackState>());
  EXPECT_TRUE(failed_with(call(dispatcher, "take_pending_auth_callback_url"),
                          not_implemented_text("take_pending_auth_callback_url")));

  // The state error stops the call before its arguments are read.
  EXPECT_TRUE(failed_with(call(dispatcher, "abort_task_execution", json::object()),
                          "state not managed for field `state` on command `abort_task_execution`. You must call "
                          "`.manage()` before using this command"));

  EXPECT_TRUE(failed_with(call(dispatcher, "cancel_model_cdn_range", {{"requestId", "r"}},
                               CallOptions{.label = "developer", .webview_window = false}),
                          "current webview is not a WebviewWindow"));
  EXPECT_TRUE(failed_with(call(dispatcher, "cancel_model_cdn_range", {{"requestId", "r"}}),
                          not_implemented_text("cancel_model_cdn_range")));
}

TEST(Dispatcher, SendersOutsideTheApplicationsPagesAndAllowListsAreRefused) {
  Dispatcher dispatcher{AppContext{}};
  EXPECT_TRUE(failed_with(call(dispatcher, "greet", {{"name", "Ann"}}, CallOptions{.label = "popup"}),
                          "COMMAND_FORBIDDEN: window `popup` is not a page of this application"));
  for (std::string label : {"main", "workspace-selector", "quick-pane", "developer"}) {
    EXPECT_TRUE(call(dispatcher, "greet", {{"name", "Ann"}}, CallOptions{.label = label}).wait().ok) << label;
  }
  dispatcher.restrict_window("quick-pane", {"dismiss_quick_pane", "greet"});
  EXPECT_TRUE(call(dispatcher, "greet", {{"name", "Ann"}}, CallOptions{.label = "quick-pane"}).wait().ok);
  EXPECT_TRUE(failed_with(call(dispatcher, "get_app_version", json::object(), CallOptions{.label = "quick-pane"}),
                          "COMMAND_FORBIDDEN: command get_app_version is not allowed from window `quick-pane`"));
  EXPECT_TRUE(call(dispatcher, "get_app_version").wait().ok);
  // An unknown name stays unknown whatever the window.
  EXPECT_FALSE(call(dispatcher, "nope", json::object(), CallOptions{.label = "popup"}).handled);
}

TEST(Dispatcher, EveryCallIsAnsweredOnceWhateverTheBodyDoes) {
  Dispatcher::Options options;
  options.test_bodies["greet"] = [](const json&, bridge::Resolver) { throw std::runtime_error("boom"); };
  options.test_bodies["get_app_version"] = [](const json&, bridge::Resolver) {};  // drops its answer
  options.test_bodies["list_pending_ai_corrections"] = [](const json&, bridge::Resolver resolver) {
    resolver.resolve(json::array());
    resolver.reject("again");  // a second answer is ignored
  };
  Dispatcher dispatcher{AppContext{}, options};

  auto threw = call(dispatcher, "greet", {{"name", "Ann"}});
  const auto thrown = threw.wait();
  EXPECT_FALSE(thrown.ok);
  EXPECT_EQ(thrown.value(), "INTERNAL_ERROR: command greet ended without an answer");

  auto dropped = call(dispatcher, "get_app_version");
  EXPECT_FALSE(dropped.wait().ok);

  auto twice = call(dispatcher, "list_pending_ai_corrections");
  EXPECT_TRUE(twice.wait().ok);

  dispatcher.shutdown();
  EXPECT_EQ(threw.record->count(), 1u);
  EXPECT_EQ(dropped.record->count(), 1u);
  EXPECT_EQ(twice.record->count(), 1u);
}

TEST(Dispatcher, ManyConcurrentCallsAreEachAnsweredOnce) {
  Dispatcher dispatcher{AppContext{}};
  constexpr int kThreads = 8;
  constexpr int kPerThread = 25;
  std::vector<std::vector<testing::Call>> calls(kThreads);
  std::vector<std::thread> threads;
  std::latch start(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      start.arrive_and_wait();
      for (int i = 0; i < kPerThread; ++i) {
        calls[t].push_back(i % 2 == 0 ? call(dispatcher, "get_app_version")
                                      : call(dispatcher, "greet", {{"name", "n" + std::to_string(i)}}));
      }
    });
  }
  for (auto& thread : threads) thread.join();
  std::size_t answered = 0;
  for (auto& list : calls) {
    for (auto& c : list) {
      EXPECT_TRUE(c.handled);
      EXPECT_TRUE(c.wait().ok);
      ++answered;
    }
  }
  dispatcher.shutdown();
  for (auto& list : calls) {
    for (auto& c : list) EXPECT_EQ(c.record->count(), 1u);
  }
  EXPECT_EQ(answered, std::size_t{kThreads * kPerThread});
}

TEST(Dispatcher, SlowAsynchronousCommandsAnswerInTheOrderTheyFinish) {
  std::latch second_answered(1);
  std::vector<std::string> order;
  std::mutex order_mutex;
  Dispatcher::Options options;
  options.test_bodies["list_pending_ai_corrections"] = [&](const json&, bridge::Resolver resolver) {
    second_answered.wait();
    {
      std::lock_guard lock(order_mutex);
      order.push_back("first");
    }
    resolver.resolve("first");
  };
  options.test_bodies["list_scheduled_tasks"] = [&](const json&, bridge::Resolver resolver) {
    {
      std::lock_guard lock(order_mutex);
      order.push_back("second");
    }
    resolver.resolve("second");
    second_answered.count_down();
  };
  Dispatcher dispatcher{AppContext{}, options};
  auto first = call(dispatcher, "list_pending_ai_corrections");
  auto second = call(dispatcher, "list_scheduled_tasks");
  EXPECT_EQ(first.wait().value(), "first");
  EXPECT_EQ(second.wait().value(), "second");
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
}

TEST(Dispatcher, ShutdownAnswersQueuedCalls) {
  std::latch release(1);
  std::latch running(1);
  Dispatcher::Options options;
  options.worker_threads = 1;
  options.test_bodies["list_pending_ai_corrections"] = [&](const json&, bridge::Resolver resolver) {
    running.count_down();
    release.wait();
    resolver.resolve(json::array());
  };
  Dispatcher dispatcher{AppContext{}, options};
  auto busy = call(dispatcher, "list_pending_ai_corrections");
  running.wait();
  std::vector<testing::Call> queued;
  for (int i = 0; i < 3; ++i) queued.push_back(call(dispatcher, "list_scheduled_tasks"));
  std::thread stopper([&] { dispatcher.shutdown(); });
  for (auto& q : queued) {
    EXPECT_TRUE(failed_with(
        q, "APP_SHUTTING_DOWN: command list_scheduled_tasks was not run because the application is closing"));
  }
  release.count_down();
  stopper.join();
  EXPECT_TRUE(busy.wait().ok);
  EXPECT_TRUE(failed_with(call(dispatcher, "list_pending_ai_corrections"),
                          "APP_SHUTTING_DOWN: command list_pending_ai_corrections was not run because the application is closing"));
  // Inline synchronous commands keep working.
  EXPECT_TRUE(call(dispatcher, "greet", {{"name", "Ann"}}).wait().ok);
}

TEST(Dispatcher, FullQueueAnswersBusy) {
  std::latch release(1);
  std::latch running(1);
  Dispatcher::Options options;
  options.worker_threads = 1;
  options.queue_limit = 1;
  options.test_bodies["list_pending_ai_corrections"] = [&](const json&, bridge::Resolver resolver) {
    running.count_down();
    release.wait();
    resolver.resolve(json::array());
  };
  Dispatcher dispatcher{AppContext{}, options};
  auto busy = call(dispatcher, "list_pending_ai_corrections");
  running.wait();
  auto waiting = call(dispatcher, "list_scheduled_tasks");
  EXPECT_TRUE(failed_with(call(dispatcher, "list_scheduled_tasks"),
                          "BUSY: too many calls are waiting; command list_scheduled_tasks was not run, try again"));
  release.count_down();
  EXPECT_TRUE(busy.wait().ok);
  EXPECT_TRUE(failed_with(waiting, not_implemented_text("list_scheduled_tasks")));
}

}  // namespace
}  // namespace veltra::desktop::bindings
