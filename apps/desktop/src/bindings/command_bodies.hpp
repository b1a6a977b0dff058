// The bodies of the commands that this build implements, keyed by command type: `CommandBody<C>`
// says whether C has a body, whether that body blocks (files, child processes, network; it then runs
// on the blocking pool) and how to run it. `run` receives the application context first, then the
// command's parameters in declaration order: `AppContext&` for App, `const bridge::InvokeSender&` for
// the window or webview, `S&` for State<S>, and the argument values. It returns by the command's
// result form: the value (plain), `base::Result<T>` (error text) or `core::RecoveryResult<T>`
// (recovery commands), void when the command declares no result.
//
// Where the bodies are: the command functions live in commands/<subject>_commands.{hpp,cpp}, and each
// `CommandBody` specialisation, the glue from the dispatcher to one of them, sits in the dispatch file
// of the command's area (bindings/dispatch_<area>.cpp), the only unit that runs the command. Commands
// without a specialisation are exactly those of commands/unimplemented_commands.hpp.
#pragma once

#include "bindings/app_context.hpp"
#include "bindings/command_params.hpp"

namespace veltra::desktop::bindings {

template <class C>
struct CommandBody {
  static constexpr bool implemented = false;
};

}  // namespace veltra::desktop::bindings
