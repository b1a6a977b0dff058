// The dispatcher: the table of every command's runner (defined by the areas' dispatch files,
// dispatch_<area>.cpp), found by exact name, and where and how a runner runs.
#include "bindings/dispatcher.hpp"

#include <exception>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>

#include <fmt/format.h>

#include "bindings/command_call.hpp"
#include "bindings/command_list.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::desktop::bindings {

std::string not_implemented_text(std::string_view command) {
  return fmt::format("NOT_IMPLEMENTED: {} is not available in this build yet", command);
}

namespace {

constexpr std::string_view kLogTarget = "veltra::desktop::bindings";

// Every command's runner by name.
const std::unordered_map<std::string_view, const CommandRunner*>& runner_table() {
  static const auto table = [] {
#define VELTRA_RUNNER_ADDRESS(name_, ...) &runners::name_,
    const std::initializer_list<const CommandRunner*> all = {VELTRA_DESKTOP_COMMANDS(VELTRA_RUNNER_ADDRESS)};
#undef VELTRA_RUNNER_ADDRESS
    std::unordered_map<std::string_view, const CommandRunner*> runners;
    runners.reserve(all.size());
    for (const CommandRunner* runner : all) runners.emplace(runner->name, runner);
    return runners;
  }();
  return table;
}

}  // namespace

void Dispatcher::execute(const CommandRunner& runner, bridge::Invoke& invoke) {
  try {
    CommandCall call(runner.name, context_, invoke, options_);
    runner.run(call);
  } catch (const std::exception& e) {
    VELTRA_LOG_ERROR(kLogTarget, "command failed", {{"command", runner.name}, {"error", e.what()}});
    invoke.resolver.reject(fmt::format("INTERNAL_ERROR: command {} failed: {}", runner.name, e.what()));
  } catch (...) {
    invoke.resolver.reject(fmt::format("INTERNAL_ERROR: command {} failed", runner.name));
  }
}

void Dispatcher::dispatch(const CommandRunner& runner, bridge::Invoke& invoke) {
  if (runner.placement == Placement::inline_call) {
    execute(runner, invoke);
    return;
  }
  TaskPool& pool = runner.placement == Placement::blocking ? blocking_ : workers_;
  auto shared = std::make_shared<bridge::Invoke>(std::move(invoke));
  pool.submit(TaskPool::Job{
      [this, &runner, shared] { execute(runner, *shared); },
      [&runner, shared](std::string_view reason) {
        if (reason == TaskPool::kQueueFull) {
          shared->resolver.reject(fmt::format(
              "BUSY: too many calls are waiting; command {} was not run, try again", runner.name));
        } else {
          shared->resolver.reject(fmt::format(
              "APP_SHUTTING_DOWN: command {} was not run because the application is closing", runner.name));
        }
      }});
}

Dispatcher::Dispatcher(AppContext context) : Dispatcher(std::move(context), Options{}) {}

Dispatcher::Dispatcher(AppContext context, Options options)
    : context_(std::move(context)),
      options_(std::move(options)),
      workers_("commands", options_.worker_threads, options_.queue_limit),
      blocking_("blocking", options_.blocking_threads, options_.queue_limit) {}

Dispatcher::~Dispatcher() { shutdown(); }

void Dispatcher::shutdown() {
  workers_.shutdown();
  blocking_.shutdown();
}

void Dispatcher::restrict_window(std::string label, std::set<std::string, std::less<>> allowed) {
  std::unique_lock lock(restrictions_mutex_);
  restrictions_[std::move(label)] = std::move(allowed);
}

bool Dispatcher::handle(bridge::Invoke invoke) {
  const auto& table = runner_table();
  const auto it = table.find(invoke.command);
  if (it == table.end()) {
    invoke.resolver.release();
    return false;
  }
  const std::string& label = invoke.sender.window_label;
  if (label != kMainWindowLabel && label != kWorkspaceSelectorWindowLabel && label != kQuickPaneWindowLabel &&
      label != kDeveloperWindowLabel) {
    invoke.resolver.reject(
        fmt::format("COMMAND_FORBIDDEN: window `{}` is not a page of this application", label));
    return true;
  }
  {
    std::shared_lock lock(restrictions_mutex_);
    const auto restriction = restrictions_.find(label);
    if (restriction != restrictions_.end() && !restriction->second.contains(invoke.command)) {
      invoke.resolver.reject(
          fmt::format("COMMAND_FORBIDDEN: command {} is not allowed from window `{}`", invoke.command, label));
      return true;
    }
  }
  dispatch(*it->second, invoke);
  return true;
}

bridge::InvokeHandler make_invoke_handler(std::shared_ptr<Dispatcher> dispatcher) {
  return [dispatcher = std::move(dispatcher)](bridge::Invoke invoke) { return dispatcher->handle(std::move(invoke)); };
}

}  // namespace veltra::desktop::bindings
