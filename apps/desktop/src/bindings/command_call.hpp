// What the dispatcher and the per-command runners share: `CommandRunner`, the runner of one command
// (its name, where it runs and the function that runs it), and `CommandCall`, one call as that
// function sees it, with every answer and failure text that does not depend on a command's types, so
// the per-command functions (dispatch_area.hpp) stay small.
//
// The runner of each command is defined in the dispatch file of its area, bindings/dispatch_<area>.cpp,
// as `runners::<name>`; the dispatcher (dispatcher.cpp) collects them into its table.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bindings/app_context.hpp"
#include "bindings/command_list.hpp"
#include "bindings/dispatcher.hpp"
#include "bridge/invoke.hpp"

namespace veltra::desktop::bindings {

class CommandCall;

// Where a command runs once `Dispatcher::handle` accepted its call: inside the call, on the worker
// pool, or on the blocking pool.
enum class Placement : std::uint8_t { inline_call, workers, blocking };

// The runner of one command.
struct CommandRunner {
  std::string_view name;
  Placement placement = Placement::inline_call;
  // Reads the parameters, runs the body (or the test body, or answers NOT_IMPLEMENTED) and answers.
  // May throw; the dispatcher answers what escapes.
  void (*run)(CommandCall& call) = nullptr;
};

// The runner of each command, named as the command; defined by the dispatch file of the command's
// area (dispatch_area.hpp), so the program links only when every command has exactly one.
namespace runners {
#define VELTRA_DECLARE_RUNNER(name_, ...) extern const CommandRunner name_;
VELTRA_DESKTOP_COMMANDS(VELTRA_DECLARE_RUNNER)
#undef VELTRA_DECLARE_RUNNER
}  // namespace runners

// One call of one command. Failures answer the call and return false, so that a reader can end with
// `return call.fail_...(...)`.
class CommandCall {
 public:
  CommandCall(std::string_view command, AppContext& app, bridge::Invoke& invoke,
              const Dispatcher::Options& options)
      : command_(command), app_(app), invoke_(invoke), options_(options) {}

  std::string_view command() const { return command_; }
  AppContext& app() { return app_; }
  const bridge::InvokeSender& sender() const { return invoke_.sender; }

  // The argument under `key`, or null when the arguments are no object or lack the key.
  const nlohmann::json* argument(std::string_view key) const;
  // Whether the call carried raw bytes instead of a JSON value.
  bool bytes_payload() const { return invoke_.raw_bytes_payload; }

  // "invalid args `{key}` for command `{name}`: {detail}".
  bool fail_argument(std::string_view key, std::string_view detail);
  // The same, for a missing key and for a bytes payload.
  bool fail_missing_argument(std::string_view key);
  bool fail_bytes_payload(std::string_view key);
  // "state not managed for field `{field}` on command `{name}`. ...".
  bool fail_state_not_managed(std::string_view field);
  // "current webview is not a WebviewWindow".
  bool fail_not_webview_window();

  // Hands the call to the test body registered for the command, if any; true when there was one.
  bool run_test_body();
  // "NOT_IMPLEMENTED: {name} is not available in this build yet".
  void answer_not_implemented();

  // The answers: null, a value written as JSON text by the record writer, an error text, an error
  // written as JSON text.
  void resolve_null();
  void resolve_written(const std::string& json_text);
  void reject_text(std::string text);
  void reject_written(const std::string& json_text);

 private:
  std::string_view command_;
  AppContext& app_;
  bridge::Invoke& invoke_;
  const Dispatcher::Options& options_;
};

}  // namespace veltra::desktop::bindings
