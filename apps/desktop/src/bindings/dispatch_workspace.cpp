// The runners of the workspace commands (workspaces and their file trees), and the glue to the bodies
// this build implements: `import_workspace_files` (commands/workspace_import_commands.hpp) and the
// tree commands (commands/workspace_tree_commands.hpp). The others (commands/unimplemented_commands.hpp)
// read their parameters and answer NOT_IMPLEMENTED. A body lands here as a CommandBody specialisation
// (see command_bodies.hpp).
#define VELTRA_AREA_workspace(macro) macro  // this file runs the workspace area

#include "bindings/catalogue/workspaces.hpp"
#include "bindings/dispatch_area.hpp"
#include "commands/workspace_import_commands.hpp"
#include "commands/workspace_tree_commands.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

template <>
struct CommandBody<cmd::list_workspace_tree> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::WorkspaceTreeSnapshot> run(AppContext& context, std::int32_t workspace_id) { return commands::list_workspace_tree(context, workspace_id); }
};

template <>
struct CommandBody<cmd::search_workspace_tree> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::WorkspaceTreeSearchResult> run(AppContext& context, std::int32_t workspace_id, std::string query) { return commands::search_workspace_tree(context, workspace_id, query); }
};

template <>
struct CommandBody<cmd::create_workspace_directory> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::WorkspaceTreeSnapshot> run(AppContext& context, std::int32_t workspace_id, std::string parent_relative_path, std::string name) { return commands::create_workspace_directory(context, workspace_id, parent_relative_path, name); }
};

template <>
struct CommandBody<cmd::rename_workspace_tree_entry> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::WorkspaceTreeSnapshot> run(AppContext& context, AppContext&, std::int32_t workspace_id, std::string relative_path, std::string next_name) { return commands::rename_workspace_tree_entry(context, workspace_id, relative_path, next_name); }
};

template <>
struct CommandBody<cmd::move_workspace_tree_entry> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::WorkspaceTreeSnapshot> run(AppContext& context, AppContext&, std::int32_t workspace_id, std::string source_relative_path, std::string target_directory_relative_path, std::optional<std::string> target_name) { return commands::move_workspace_tree_entry(context, workspace_id, source_relative_path, target_directory_relative_path, target_name); }
};

template <>
struct CommandBody<cmd::delete_workspace_tree_entry> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::WorkspaceTreeSnapshot> run(AppContext& context, AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::delete_workspace_tree_entry(context, workspace_id, relative_path); }
};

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
