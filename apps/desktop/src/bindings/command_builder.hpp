// The command interface as start-up assembles it: the dispatcher that routes every front-end call and
// the registry of the same commands with their signatures and the record types they name. Both views
// come from the one command list, so they always know the same commands.
//
// Invariants: built once per process before any call can arrive and never changed afterwards; the
// running program builds the registry but never writes the front end's bindings (veltra-bindgen does).
#pragma once

#include <memory>
#include <vector>

#include "bindings/app_context.hpp"
#include "bindings/dispatcher.hpp"
#include "bridge/invoke.hpp"
#include "veltra/base/json/type_registry.hpp"

namespace veltra::desktop::bindings {

struct CommandBuilder {
  std::shared_ptr<Dispatcher> dispatcher;       // shared with the transports through `handler`
  bridge::InvokeHandler handler;                // what the shell and the transports install
  base::TypeCollection types;                   // every record the signatures name, built once each
  std::vector<base::CommandDescription> commands;  // the registry, in registry order
};

// Makes the dispatcher over `context` and collects every command's signature at once.
CommandBuilder build_command_builder(AppContext context);

}  // namespace veltra::desktop::bindings
