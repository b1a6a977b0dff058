// Veltra, the desktop application. Until the desktop window lands, the program offers its developer
// entries over the command dispatcher the pages use:
//
//   Veltra --version
//   Veltra --invoke <command> [<json arguments>] [--select <path>]...
//                                                   one call; its envelope as JSON on standard output,
//                                                   exit 0 for "ok" and 1 for "error"; each --select
//                                                   records a path in the file-system access scope, as
//                                                   a pick in the native file dialog does
//   Veltra --serve [--port N] [--frontend DIR]      the loopback HTTP bridge; prints its launch address
//                                                   and serves until SIGINT or SIGTERM
//
// Usage errors exit with 2.
#include <signal.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "bindings/command_builder.hpp"
#include "bridge/direct_invoke.hpp"
#include "bridge/event_hub.hpp"
#include "bridge/http_bridge.hpp"
#include "bridge/invoke.hpp"
#include "commands/directory_watcher_state.hpp"
#include "commands/file_system_scope.hpp"
#include "commands/managed_states.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/core/config/program_crash_reporting.hpp"
#include "veltra/core/indexing/indexing_settings.hpp"

namespace {

namespace bindings = veltra::desktop::bindings;
namespace bridge = veltra::desktop::bridge;
namespace commands = veltra::desktop::commands;

constexpr std::string_view kUsage =
    "usage: Veltra --version\n"
    "       Veltra --invoke <command> [<json arguments>] [--select <path>]...\n"
    "       Veltra --serve [--port N] [--frontend DIR]\n";

int usage_error(std::string_view message) {
  std::fprintf(stderr, "Veltra: %.*s\n%.*s", static_cast<int>(message.size()), message.data(),
               static_cast<int>(kUsage.size()), kUsage.data());
  return 2;
}

// The application's command interface with the states that start-up registers, sending its events
// through `hub` and reading picked paths from `scope`. Records the application storage directory (the
// local data directory, home of the application database) first. Fails when that directory or the
// configuration store cannot be prepared.
veltra::base::Result<bindings::CommandBuilder> start_command_interface(
    bridge::EventHub& hub, std::shared_ptr<commands::FileSystemScope> scope = std::make_shared<commands::FileSystemScope>()) {
  auto local_data = veltra::base::app_local_data_dir();
  if (!local_data) return std::unexpected(local_data.error());
  if (auto storage = veltra::base::init_app_storage_dir(*local_data); !storage) return std::unexpected(storage.error());
  if (auto store = veltra::core::init_config_store(); !store) return std::unexpected(store.error());
  bindings::AppContext context;
  context.emit_event = hub.emit_function();
  context.states->manage(std::move(scope));
  context.states->manage(std::make_shared<commands::PendingAuthCallbackState>());
  context.states->manage(std::make_shared<commands::ModelDownloadExitState>());
  context.states->manage(std::make_shared<commands::DownloadResolutionState>());
  context.states->manage(commands::make_directory_watcher_state(context.emit_event));
  veltra::core::resolve_local_model_directory();
  return bindings::build_command_builder(std::move(context));
}

int run_invoke(std::vector<std::string_view> args) {
  auto scope = std::make_shared<commands::FileSystemScope>();
  for (std::size_t i = 1; i < args.size();) {
    if (args[i] != "--select") {
      ++i;
      continue;
    }
    if (i + 1 == args.size()) return usage_error("--select takes a path");
    scope->allow(std::filesystem::path(args[i + 1]));
    args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(i) + 2);
  }
  if (args.empty() || args.size() > 2) return usage_error("--invoke takes a command name and optional JSON arguments");
  veltra::base::log::init_log_formatter();
  bridge::EventHub hub;
  auto command_interface = start_command_interface(hub, std::move(scope));
  if (!command_interface) {
    std::fprintf(stderr, "Veltra: %s\n", command_interface.error().message.c_str());
    return 1;
  }
  bridge::InvokeAnswer answer;
  auto arguments = bridge::read_invoke_arguments(args.size() == 2 ? args[1] : std::string_view{});
  if (!arguments) {
    answer = {false, arguments.error().message};
  } else {
    answer = bridge::invoke_and_wait(command_interface->handler, std::string(args[0]), std::move(*arguments));
  }
  const std::string text = bridge::answer_envelope(answer);
  std::fprintf(stdout, "%s\n", text.c_str());
  std::fflush(stdout);
  return answer.ok ? 0 : 1;
}

int run_serve(const std::vector<std::string_view>& args) {
  bridge::HttpBridgeOptions options;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--port" && i + 1 < args.size()) {
      std::string_view text = args[++i];
      unsigned value = 0;
      auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
      if (error != std::errc{} || end != text.data() + text.size() || value > 65535) {
        return usage_error(fmt::format("--port takes a number from 0 to 65535, not \"{}\"", text));
      }
      options.port = static_cast<std::uint16_t>(value);
    } else if (args[i] == "--frontend" && i + 1 < args.size()) {
      options.frontend_dir = std::filesystem::path(args[++i]);
    } else {
      return usage_error(fmt::format("unknown or incomplete option \"{}\" for --serve", args[i]));
    }
  }
  // The desktop log filter and style, but on standard error: standard output carries the launch
  // address alone.
  {
    namespace log = veltra::base::log;
    const char* filter = std::getenv(std::string(log::kFilterVariable).c_str());
    const char* no_color = std::getenv("NO_COLOR");
    log::LineStyle style;
    style.colour = no_color == nullptr || *no_color == '\0';
    log::install_logger(log::Logger(log::Filter::for_desktop(filter ? std::optional<std::string_view>(filter) : std::nullopt),
                                    style, log::fd_sink(2)));
  }

  // SIGINT and SIGTERM are taken by sigwait below; blocking them before any thread starts keeps them
  // away from the bridge's threads.
  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGINT);
  sigaddset(&stop_signals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);

  bridge::EventHub hub;
  auto command_interface = start_command_interface(hub);
  if (!command_interface) {
    std::fprintf(stderr, "Veltra: %s\n", command_interface.error().message.c_str());
    return 1;
  }
  bridge::HttpBridge http(command_interface->handler, hub);
  auto address = http.start(options);
  if (!address) {
    std::fprintf(stderr, "Veltra: %s\n", address.error().message.c_str());
    return 1;
  }
  std::fprintf(stdout, "%s\n", address->launch_url.c_str());
  std::fflush(stdout);
  int signal_number = 0;
  sigwait(&stop_signals, &signal_number);
  http.stop();
  command_interface->dispatcher->shutdown();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string_view> args(argv + 1, argv + argc);
  if (auto status = veltra::core::serve_crash_companion(args)) return *status;
  if (args.empty()) return usage_error("the desktop window is not available yet; use a developer entry");
  std::string_view mode = args.front();
  std::vector<std::string_view> rest(args.begin() + 1, args.end());
  if (mode == "--version" && rest.empty()) {
    std::printf("Veltra %s\n", VELTRA_VERSION);
    return 0;
  }
  if (mode != "--invoke" && mode != "--serve") return usage_error(fmt::format("unknown option \"{}\"", mode));
  // Crash reporting covers the whole run of an entry.
  auto crash_reporting = veltra::core::start_program_crash_reporting();
  if (mode == "--invoke") return run_invoke(rest);
  return run_serve(rest);
}
