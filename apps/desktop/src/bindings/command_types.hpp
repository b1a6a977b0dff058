// Every command of the one command list (command_list.hpp) as a type: one type per command in namespace
// `cmd`, named as the command, holding its declaration as compile-time data, and `AllCommands`, every
// command type in registry order. For the units that need all commands at once (the registry); it
// includes every type the list names through the type catalogue, whose descriptors are compiled
// elsewhere (type_catalogue_list.hpp). An area's dispatch file declares only its own commands
// (dispatch_area.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bindings/command_list.hpp"
#include "bindings/type_catalogue_list.hpp"

namespace veltra::desktop::bindings {

namespace cmd {
VELTRA_DESKTOP_COMMANDS(VELTRA_DECLARE_COMMAND)
}  // namespace cmd

// Every command type, in registry order.
template <class... C>
struct CommandTypeList {};
#define VELTRA_COMMAND_TYPE(name_, ...) , cmd::name_
namespace list_detail {
// Drops the leading `void` that absorbs the first comma of the expansion.
template <class Ignored, class... C>
struct DropFirst {
  using type = CommandTypeList<C...>;
};
}  // namespace list_detail
using AllCommands = list_detail::DropFirst<void VELTRA_DESKTOP_COMMANDS(VELTRA_COMMAND_TYPE)>::type;
#undef VELTRA_COMMAND_TYPE

}  // namespace veltra::desktop::bindings
