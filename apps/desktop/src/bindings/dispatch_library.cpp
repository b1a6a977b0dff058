// The runners of the library commands (indexed workspace media: indexes, cards, shots, highlights).
// None has a body in this build yet (commands/unimplemented_commands.hpp): each reads its parameters
// and answers NOT_IMPLEMENTED. A body lands here as a CommandBody specialisation (see
// command_bodies.hpp).
#define VELTRA_AREA_library(macro) macro  // this file runs the library area

#include "bindings/catalogue/search.hpp"
#include "bindings/catalogue/workspaces.hpp"
#include "bindings/dispatch_area.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
