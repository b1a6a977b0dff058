// The runners of the model commands (local and downloaded model files). None has a body in this build
// yet (commands/unimplemented_commands.hpp): each reads its parameters and answers NOT_IMPLEMENTED. A
// body lands here as a CommandBody specialisation (see command_bodies.hpp).
#define VELTRA_AREA_models(macro) macro  // this file runs the models area

#include "bindings/catalogue/application.hpp"
#include "bindings/catalogue/speakers.hpp"
#include "bindings/dispatch_area.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
