#include "bindings/command_builder.hpp"

#include <utility>

#include "bindings/command_registry.hpp"

namespace veltra::desktop::bindings {

CommandBuilder build_command_builder(AppContext context) {
  CommandBuilder builder;
  builder.dispatcher = std::make_shared<Dispatcher>(std::move(context));
  builder.handler = make_invoke_handler(builder.dispatcher);
  builder.commands = collect_commands(builder.types);
  return builder;
}

}  // namespace veltra::desktop::bindings
