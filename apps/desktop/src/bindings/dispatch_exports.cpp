// The runners of the export commands (exports and export formats). None has a body in this build yet
// (commands/unimplemented_commands.hpp): each reads its parameters and answers NOT_IMPLEMENTED. A body
// lands here as a CommandBody specialisation (see command_bodies.hpp).
#define VELTRA_AREA_exports(macro) macro  // this file runs the exports area

#include "bindings/catalogue/exports.hpp"
#include "bindings/catalogue/summaries.hpp"
#include "bindings/catalogue/transcripts.hpp"
#include "bindings/dispatch_area.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
