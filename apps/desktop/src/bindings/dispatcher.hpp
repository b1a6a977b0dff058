// The dispatcher of front-end calls: `Dispatcher::handle` takes every call (`bridge::Invoke`) of every
// transport, matches its command name byte for byte against the command list (command_list.hpp),
// reads the command's parameters in declaration order (camelCase keys, injected application context,
// sending window and managed states), runs the command and answers exactly once.
//
// Where a command runs: synchronous commands inside `handle`, on the delivering thread, except the
// synchronous commands that read or parse files, which run on the blocking pool (same answer, only
// later; a slow disk never holds a window's thread); asynchronous commands as tasks on the worker
// pool, or on the blocking pool when their body blocks on files, child processes or the network.
// Argument reading of a pooled command happens at the start of its task.
//
// Failures answered by the dispatcher itself (the command body never runs):
//   unknown name            `handle` returns false; the transport answers "Command {name} not found"
//   sender not a page       "COMMAND_FORBIDDEN: window `{label}` is not a page of this application"
//   not in the allow list   "COMMAND_FORBIDDEN: command {name} is not allowed from window `{label}`"
//   argument problems       "invalid args `{key}` for command `{name}`: ..." (missing key, reader
//                           error, raw bytes payload); the first failing parameter ends the call
//   state not registered    "state not managed for field `state` on command `{name}`. You must call
//                           `.manage()` before using this command"
//   not a webview window    "current webview is not a WebviewWindow"
//   no body in this build   "NOT_IMPLEMENTED: {name} is not available in this build yet"
//   pool full / stopping    "BUSY: ..." / "APP_SHUTTING_DOWN: ..."
//   body threw              "INTERNAL_ERROR: command {name} failed: {what}"
//
// Invariants: the dispatcher keeps no state between calls besides its configuration; every accepted
// call is answered exactly once, whatever the body does (answers, fails, throws or drops its answer),
// and calls are answered independently, in whatever order they finish.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <shared_mutex>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bindings/app_context.hpp"
#include "bindings/task_pool.hpp"
#include "bridge/invoke.hpp"

namespace veltra::desktop::bindings {

// The window labels of the application's own pages, and the label under which the developer entry
// sends its calls. Calls from any other label are refused.
inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kWorkspaceSelectorWindowLabel = "workspace-selector";
inline constexpr std::string_view kQuickPaneWindowLabel = "quick-pane";
inline constexpr std::string_view kDeveloperWindowLabel = "developer";

// The answer of a command that lives in no module yet.
std::string not_implemented_text(std::string_view command);

struct CommandRunner;  // command_call.hpp

class Dispatcher {
 public:
  // A replacement body used by tests: it gets the arguments object after the command's parameters
  // were read successfully, and the resolver, which it answers, drops, or throws past.
  using TestBody = std::function<void(const nlohmann::json& arguments, bridge::Resolver resolver)>;

  struct Options {
    std::size_t worker_threads = 4;
    std::size_t blocking_threads = 4;
    std::size_t queue_limit = 4096;  // per pool
    std::map<std::string, TestBody, std::less<>> test_bodies;  // by command name
  };

  explicit Dispatcher(AppContext context);
  Dispatcher(AppContext context, Options options);
  // Shuts down (see `shutdown`).
  ~Dispatcher();
  Dispatcher(const Dispatcher&) = delete;
  Dispatcher& operator=(const Dispatcher&) = delete;

  // Takes one call. Returns false after releasing the resolver when the name is not a command;
  // otherwise true, and the call is answered exactly once (before returning for an inline
  // synchronous command, later for the others).
  bool handle(bridge::Invoke invoke);

  // Restricts the window `label` to the commands in `allowed` (replacing an earlier restriction).
  // Windows without a restriction may call every command.
  void restrict_window(std::string label, std::set<std::string, std::less<>> allowed);

  // Stops both pools: queued calls are answered "APP_SHUTTING_DOWN: ...", running ones finish, later
  // calls of pooled commands are answered the same way. Inline synchronous commands keep working.
  void shutdown();

  AppContext& context() { return context_; }

 private:
  // Runs the command of `runner` inline or hands it to its pool.
  void dispatch(const CommandRunner& runner, bridge::Invoke& invoke);
  // Runs the command of `runner` on the current thread, answering whatever its runner lets escape.
  void execute(const CommandRunner& runner, bridge::Invoke& invoke);

  AppContext context_;
  Options options_;
  TaskPool workers_;
  TaskPool blocking_;
  mutable std::shared_mutex restrictions_mutex_;
  std::map<std::string, std::set<std::string, std::less<>>, std::less<>> restrictions_;
};

// The transport-facing handler of a shared dispatcher.
bridge::InvokeHandler make_invoke_handler(std::shared_ptr<Dispatcher> dispatcher);

}  // namespace veltra::desktop::bindings
