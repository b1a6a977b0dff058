// Calls through the invoke handler without a transport: the developer entry of `Veltra`
// (`--invoke <command> [<json arguments>]`) runs one command this way and prints its envelope.
//
// Invariants: the call goes through the same `InvokeHandler` as the pages' calls, so it is matched,
// read and answered exactly as theirs; its sender is not a webview window.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "bridge/invoke.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::desktop::bridge {

// The window label of calls made by the developer entry.
inline constexpr std::string_view kDeveloperSenderLabel = "developer";

// Hands `command` with `arguments` (null: none) to `handler` and waits, with no time limit, for its
// answer. A name the handler does not know answers "Command {name} not found"; a handler that throws
// answers with the error its dropped resolver gives.
InvokeAnswer invoke_and_wait(const InvokeHandler& handler, std::string command, nlohmann::json arguments);

// Reads the developer entry's argument text: an empty text is no arguments (null); anything else must
// be one JSON value. Fails with "invalid JSON arguments: <reader message>".
base::Result<nlohmann::json> read_invoke_arguments(std::string_view text);

}  // namespace veltra::desktop::bridge
