// The transport-neutral form of one front-end call: every transport (the desktop webview, the
// loopback HTTP bridge, the developer entry) turns a call into an `Invoke` and hands it to the one
// `InvokeHandler`; the command answers through the invoke's `Resolver`, which the transport turns into
// the result envelope {"status":"ok","data":…} or {"status":"error","error":…}.
//
// Invariants: a resolver delivers at most one answer, and a resolver that is destroyed without one
// (a command body that threw, returned early or was dropped with its task) delivers an error answer,
// so every call that the handler accepted is answered exactly once. Only `release` (used for a name
// the handler does not know) ends a resolver silently.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

namespace veltra::desktop::bridge {

// The outcome of one call: the command's result (`ok`) or its failure value (a text, or a record for
// the commands whose error is a record), kept as the JSON text that the transports send, so that a
// record answers with its keys in the order its writer gives them.
struct InvokeAnswer {
  bool ok = false;
  std::string json = "null";

  InvokeAnswer() = default;
  // A value that is no record (a text, a number, a generic JSON value): written compactly, the keys of
  // its objects in ascending order, ill-formed UTF-8 replaced.
  InvokeAnswer(bool succeeded, const nlohmann::json& value);
  // A value already written as one JSON text (a record's writer output).
  static InvokeAnswer from_json_text(bool succeeded, std::string text);

  // The value, parsed.
  nlohmann::json value() const;
};

// The result envelope of an answer as JSON text: {"status":"ok","data":value} or
// {"status":"error","error":value}, the value as the answer holds it.
std::string answer_envelope(const InvokeAnswer& answer);

// The one-shot answer channel of a call. Move-only; thread-safe to hand to another thread.
class Resolver {
 public:
  using Sink = std::function<void(InvokeAnswer)>;

  // `command` names the call in the error answer of a resolver dropped without answering.
  Resolver(std::string command, Sink sink);
  Resolver(Resolver&& other) noexcept;
  Resolver& operator=(Resolver&& other) noexcept;
  Resolver(const Resolver&) = delete;
  Resolver& operator=(const Resolver&) = delete;
  // Answers "INTERNAL_ERROR: command {name} ended without an answer" when nothing was answered.
  ~Resolver();

  // Delivers the success answer; ignored (and logged) when the call was already answered.
  void resolve(const nlohmann::json& data);
  // Delivers the failure answer; ignored (and logged) when the call was already answered.
  void reject(const nlohmann::json& error);
  // The same with the value already written as one JSON text (a record's writer output), which is
  // sent as it is.
  void resolve_json_text(std::string data);
  void reject_json_text(std::string error);
  // Ends the resolver without an answer; the transport answers instead (unknown command names).
  void release();
  // True once an answer was delivered or the resolver was released or moved from.
  bool done() const { return !sink_; }

 private:
  void deliver(InvokeAnswer answer);

  std::string command_;
  Sink sink_;
};

// Who sent a call: the label of the page's window ("main", "workspace-selector", "quick-pane") and
// whether the sender is a webview window (false for callers that are not a page of a window, such as
// the developer entry).
struct InvokeSender {
  std::string window_label;
  bool is_webview_window = true;
};

// One call as every transport hands it to the handler.
struct Invoke {
  std::string command;           // compared byte for byte with the command table
  nlohmann::json arguments;      // normally an object of camelCase keys; null when none were sent
  bool raw_bytes_payload = false;  // the call carried raw bytes instead of a JSON value
  InvokeSender sender;
  Resolver resolver;
};

// Takes one call. Returns true when the name is known (the command then owns the resolver and answers
// exactly once, maybe later from another thread); returns false after releasing the resolver for any
// other name, and the transport answers `command_not_found_text`.
using InvokeHandler = std::function<bool(Invoke)>;

// "Command {name} not found": the failure of a call whose name no handler knows.
std::string command_not_found_text(const std::string& command);

}  // namespace veltra::desktop::bridge
