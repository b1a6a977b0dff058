// The runners of the workspace commands (workspaces and their file trees), and the glue to the bodies
// this build implements: `import_workspace_files` (commands/workspace_import_commands.hpp). The others
// (commands/unimplemented_commands.hpp) read their parameters and answer NOT_IMPLEMENTED. A body lands
// here as a CommandBody specialisation (see command_bodies.hpp).
#define VELTRA_AREA_workspace(macro) macro  // this file runs the workspace area

#include "bindings/catalogue/workspaces.hpp"
#include "bindings/dispatch_area.hpp"
#include "commands/workspace_import_commands.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

// Copies of picked files can take minutes: the body runs on the blocking pool.
template <>
struct CommandBody<cmd::import_workspace_files> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<core::ImportedFile>> run(AppContext&, AppContext& app, std::int32_t workspace_id,
                                                           std::vector<std::string> paths) {
    return commands::import_workspace_files(app, workspace_id, paths);
  }
};

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
