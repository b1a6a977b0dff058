// The workspace tree commands over veltra/core/workspace_tree/tree_commands.hpp.
#include "commands/workspace_tree_commands.hpp"

#include <chrono>
#include <utility>

#include <nlohmann/json.hpp>

#include "commands/directory_watcher_state.hpp"
#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/core/workspace_tree/tree_commands.hpp"
#include "veltra/core/workspace_watch/directory_watcher.hpp"

namespace veltra::desktop::commands {
namespace {

core::TreeCommandContext tree_context(const bindings::AppContext& context) {
  core::TreeCommandContext tree;
  tree.app_database = base::app_database_path();
  if (context.classify_video_link) {
    tree.is_video_link = [classify = context.classify_video_link](std::string_view link) {
      return classify(link).has_value();
    };
  }
  return tree;
}

double now_ms() {
  const auto since_epoch = base::process_clock().wall_now().time_since_epoch();
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
  return ms < 0 ? 0.0 : static_cast<double>(ms);
}

// Sends the changes of a tree operation and hands back its tree. A workspace whose folder is watched
// reports its changes through its watcher, so nothing is sent twice.
base::Result<core::WorkspaceTreeSnapshot> report_changes(const bindings::AppContext& context, std::int32_t workspace_id,
                                                         base::Result<core::TreeOperationResult> result) {
  if (!result) return std::unexpected(result.error());
  auto watchers = context.states->get<core::DirectoryWatcherState>();
  const bool watched = watchers && watchers->is_watching(workspace_id);
  if (context.emit_event && !watched) {
    for (core::TreeChange& change : result->changes) {
      core::WorkspaceTreeChange event{workspace_id, std::move(change.change_type), std::move(change.relative_path),
                                      std::move(change.node), now_ms()};
      nlohmann::json payload = nlohmann::json::parse(base::write_json(event), nullptr, false);
      if (!payload.is_discarded()) context.emit_event(core::kWorkspaceTreeChangedEvent, std::move(payload));
    }
  }
  return std::move(result->snapshot);
}

}  // namespace

base::Result<core::WorkspaceTreeSnapshot> list_workspace_tree(bindings::AppContext& context, std::int32_t workspace_id) {
  core::TreeCommandContext tree = tree_context(context);
  tree.start_watcher = [&context](std::int32_t id, const std::string& root) { start_workspace_watcher(context, id, root); };
  return core::list_workspace_tree(tree, workspace_id);
}

base::Result<core::WorkspaceTreeSearchResult> search_workspace_tree(bindings::AppContext& context,
                                                                    std::int32_t workspace_id, const std::string& query) {
  return core::search_workspace_tree(tree_context(context), workspace_id, query);
}

base::Result<core::WorkspaceTreeSnapshot> create_workspace_directory(bindings::AppContext& context,
                                                                     std::int32_t workspace_id,
                                                                     const std::string& parent_relative_path,
                                                                     const std::string& name) {
  return report_changes(context, workspace_id,
                        core::create_workspace_directory(tree_context(context), workspace_id, parent_relative_path, name));
}

base::Result<core::WorkspaceTreeSnapshot> rename_workspace_tree_entry(bindings::AppContext& context,
                                                                      std::int32_t workspace_id,
                                                                      const std::string& relative_path,
                                                                      const std::string& next_name) {
  return report_changes(context, workspace_id,
                        core::rename_workspace_tree_entry(tree_context(context), workspace_id, relative_path, next_name));
}

base::Result<core::WorkspaceTreeSnapshot> move_workspace_tree_entry(
    bindings::AppContext& context, std::int32_t workspace_id, const std::string& source_relative_path,
    const std::string& target_directory_relative_path, const std::optional<std::string>& target_name) {
  std::optional<std::string_view> name;
  if (target_name) name = *target_name;
  return report_changes(context, workspace_id,
                        core::move_workspace_tree_entry(tree_context(context), workspace_id, source_relative_path,
                                                        target_directory_relative_path, name));
}

base::Result<core::WorkspaceTreeSnapshot> delete_workspace_tree_entry(bindings::AppContext& context,
                                                                      std::int32_t workspace_id,
                                                                      const std::string& relative_path) {
  return report_changes(context, workspace_id,
                        core::delete_workspace_tree_entry(tree_context(context), workspace_id, relative_path));
}

}  // namespace veltra::desktop::commands
