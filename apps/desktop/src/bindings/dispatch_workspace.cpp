// The runners of the workspace commands (workspaces and their file trees), and the glue to the bodies
// this build has: importing picked files (commands/workspace_import_commands.hpp), the workspace
// lifecycle (commands/workspace_lifecycle_commands.hpp) and the file tree
// (commands/workspace_tree_commands.hpp). The others read their parameters and answer NOT_IMPLEMENTED
// (commands/unimplemented_commands.hpp). Every body here touches files or SQLite, so each runs on the
// blocking pool.
#define VELTRA_AREA_workspace(macro) macro  // this file runs the workspace area

#include "bindings/catalogue/workspaces.hpp"
#include "bindings/dispatch_area.hpp"
#include "commands/workspace_import_commands.hpp"
#include "commands/workspace_lifecycle_commands.hpp"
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

template <>
struct CommandBody<cmd::list_workspaces> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<models::WorkspaceRecord>> run(AppContext&) { return commands::list_workspaces(); }
};

template <>
struct CommandBody<cmd::repair_duplicate_workspaces> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::int32_t> run(AppContext&) { return commands::repair_duplicate_workspaces(); }
};

template <>
struct CommandBody<cmd::create_workspace> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<commands::CreateWorkspaceResult> run(AppContext&, AppContext& app, std::string name,
                                                           std::string parent_path) {
    return commands::create_workspace(app, name, parent_path);
  }
};

template <>
struct CommandBody<cmd::open_workspace> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<models::WorkspaceRecord> run(AppContext&, AppContext& app, std::string local_path) {
    return commands::open_workspace(app, local_path);
  }
};

template <>
struct CommandBody<cmd::activate_workspace> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<models::WorkspaceRecord> run(AppContext&, AppContext& app, std::int32_t workspace_id) {
    return commands::activate_workspace(app, workspace_id);
  }
};

template <>
struct CommandBody<cmd::rename_workspace> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<models::WorkspaceRecord> run(AppContext&, std::int32_t workspace_id, std::string next_name) {
    return commands::rename_workspace(workspace_id, next_name);
  }
};

template <>
struct CommandBody<cmd::delete_workspace> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<void> run(AppContext&, AppContext& app, std::int32_t workspace_id) {
    return commands::delete_workspace(app, workspace_id);
  }
};

template <>
struct CommandBody<cmd::show_workspace_selector> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = false;
  static base::Result<void> run(AppContext&, AppContext& app) { return commands::show_workspace_selector(app); }
};

template <>
struct CommandBody<cmd::complete_workspace_selection> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<void> run(AppContext&, AppContext& app, std::int32_t workspace_id) {
    return commands::complete_workspace_selection(app, workspace_id);
  }
};

template <>
struct CommandBody<cmd::open_workspace_in_file_manager> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<void> run(AppContext&, AppContext&, std::int32_t workspace_id,
                                std::optional<std::string> relative_path) {
    return commands::open_workspace_in_file_manager(base::system_process_runner(), workspace_id, relative_path);
  }
};

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
