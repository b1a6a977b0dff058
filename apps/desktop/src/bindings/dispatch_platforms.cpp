// The runners of the platform commands (sign-ins, accounts and favorites of Xiaohongshu, Xiaoyuzhou,
// Kuaishou, YouTube, Bilibili, and the web logins). None has a body in this build yet
// (commands/unimplemented_commands.hpp): each reads its parameters and answers NOT_IMPLEMENTED. A body
// lands here as a CommandBody specialisation (see command_bodies.hpp).
#define VELTRA_AREA_platforms(macro) macro  // this file runs the platforms area

#include "bindings/catalogue/platforms.hpp"
#include "bindings/dispatch_area.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
