// The workspace lifecycle over the registry of libs/models (workspaces/workspace_store) and the
// database preparation of libs/base. Each call is short: a few statements on its own connection, a
// few folder checks, and at most two database preparations.
#include "veltra/core/workspace_lifecycle/workspace_lifecycle.hpp"

#include <chrono>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/files/path_containment.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

namespace {

// How long the opener may take to hand the folder to the file manager before it counts as failed.
constexpr std::chrono::seconds opener_timeout{30};

std::string path_text(const fs::path& path) { return base::to_valid_utf8(path.native()); }

// The step shared by the commands that write the registry: prepare, then open one connection.
base::Result<base::Connection> open_registry(const fs::path& app_database) {
  if (auto prepared = base::prepare_database(app_database, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  return models::open_workspace_database(app_database);
}

// Whether the user may have `folder` (canonical, as the folder check gave it) opened as a workspace.
base::Result<bool> may_open_folder(const fs::path& app_database, const fs::path& folder, std::string_view given,
                                   const PickedFolderCheck& was_picked) {
  if (was_picked && was_picked(folder)) return true;
  auto connection = models::open_workspace_database(app_database);
  if (!connection) return std::unexpected(connection.error());
  auto known = models::is_workspace_folder_known(*connection, path_text(folder));
  if (!known || *known) return known;
  return models::is_workspace_folder_known(*connection, base::trim_white_space(given));
}

}  // namespace

base::Result<CreatedWorkspace> create_workspace(const fs::path& app_database, std::string_view name,
                                                std::string_view parent_path) {
  auto folder = models::resolve_workspace_directory(parent_path, models::workspace_path_label);
  if (!folder) return std::unexpected(folder.error());
  auto hidden = base::workspace_hidden_dir(*folder);
  if (!hidden) return std::unexpected(hidden.error());
  std::error_code ec;
  const bool existing = fs::is_directory(fs::symlink_status(*hidden, ec));
  auto record = existing ? models::register_workspace_folder(app_database, parent_path)
                         : models::register_named_workspace_folder(app_database, parent_path, name);
  if (!record) return std::unexpected(record.error());
  return CreatedWorkspace{.workspace = std::move(*record), .opened_existing = existing};
}

base::Result<models::WorkspaceRecord> open_workspace(const fs::path& app_database, std::string_view local_path,
                                                     const PickedFolderCheck& was_picked) {
  auto folder = models::resolve_workspace_directory(local_path, models::workspace_path_label);
  if (!folder) return std::unexpected(folder.error());
  auto allowed = may_open_folder(app_database, *folder, local_path, was_picked);
  if (!allowed) return std::unexpected(allowed.error());
  if (!*allowed) {
    return base::fail(base::translate_with_args("rust.cli.outside", std::nullopt, {{"detail", path_text(*folder)}}));
  }
  return models::register_workspace_folder(app_database, local_path);
}

base::Result<models::WorkspaceRecord> activate_workspace(const fs::path& app_database, std::int32_t id) {
  auto connection = open_registry(app_database);
  if (!connection) return std::unexpected(connection.error());
  return models::touch_workspace(*connection, id);
}

base::Result<models::WorkspaceRecord> rename_workspace(const fs::path& app_database, std::int32_t id,
                                                       std::string_view next_name) {
  if (auto prepared = base::prepare_database(app_database, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  auto name = models::validate_workspace_name(next_name);
  if (!name) return std::unexpected(name.error());
  auto connection = models::open_workspace_database(app_database);
  if (!connection) return std::unexpected(connection.error());
  return models::rename_workspace_record(*connection, id, *name);
}

base::Result<void> archive_workspace(const fs::path& app_database, std::int32_t id,
                                     const WorkspaceWatcherHooks& hooks) {
  {
    auto connection = open_registry(app_database);
    if (!connection) return std::unexpected(connection.error());
    if (auto archived = models::archive_workspace_record(*connection, id); !archived) return archived;
  }
  if (hooks.stop) hooks.stop(id);
  return {};
}

base::Result<models::WorkspaceRecord> prepare_selected_workspace(const fs::path& app_database, std::int32_t id) {
  auto record = models::get_workspace_by_id(app_database, id);
  if (!record) return record;
  if (auto youtube = models::ensure_youtube_directory(fs::path(record->local_path)); !youtube) {
    return std::unexpected(youtube.error());
  }
  auto root = canonical_workspace_root(record->local_path);
  if (!root) return std::unexpected(root.error());
  auto main_database = base::workspace_file_db_path(*root);
  if (!main_database) return std::unexpected(main_database.error());
  if (auto prepared = base::prepare_database(*main_database, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  auto vector_database = base::workspace_vector_db_path(*root);
  if (!vector_database) return std::unexpected(vector_database.error());
  if (auto registered = base::ensure_sqlite_vec_extension(); !registered) return std::unexpected(registered.error());
  if (auto prepared = base::prepare_database(*vector_database, base::VECTOR_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  return record;
}

base::Result<FileManagerTarget> resolve_file_manager_target(std::string_view root,
                                                            std::optional<std::string_view> relative_path) {
  auto canonical_root = canonical_workspace_root(root);
  if (!canonical_root) return std::unexpected(canonical_root.error());
  if (!relative_path) return FileManagerTarget{.action = FileManagerTarget::Action::open, .path = *canonical_root};
  auto relative = models::normalize_workspace_relative_path(*relative_path);
  if (!relative) return std::unexpected(relative.error());

  // The entry itself is not followed (a link is revealed, not opened), its folder is: the folder must
  // lie inside the workspace, whatever links lead there.
  const fs::path joined = (*canonical_root / fs::path(*relative)).lexically_normal();
  const fs::path name = joined.filename();
  std::error_code ec;
  const fs::path folder = fs::canonical(joined.parent_path(), ec);
  if (ec) return base::fail(fmt::format("Failed to resolve workspace entry {}: {}", path_text(joined), ec.message()));
  const fs::path entry = folder / name;
  if (!base::path_lies_within(*canonical_root, folder)) {
    return base::fail("Workspace path escapes the workspace root: " + path_text(entry));
  }
  const fs::file_status status = fs::symlink_status(entry, ec);
  if (ec) return base::fail(fmt::format("Failed to inspect workspace entry {}: {}", path_text(entry), ec.message()));
  if (fs::is_directory(status)) return FileManagerTarget{.action = FileManagerTarget::Action::open, .path = entry};
  return FileManagerTarget{.action = FileManagerTarget::Action::reveal, .path = entry};
}

base::Result<void> show_in_file_manager(base::ProcessRunner& runner, const FileManagerTarget& target) {
  const bool open = target.action == FileManagerTarget::Action::open;
  const std::string_view prefix = open ? "Failed to open workspace directory: " : "Failed to reveal workspace item: ";
  const fs::path shown = open ? target.path : target.path.parent_path();
  base::RunOptions options;
  options.timeout = opener_timeout;
  auto output = runner.run(base::ProcessCommand{.program = "xdg-open", .arguments = {path_text(shown)}}, options);
  if (!output) return base::fail_with(prefix, output.error());
  if (output->timed_out) return base::fail(fmt::format("{}xdg-open did not finish within {} s", prefix, opener_timeout.count()));
  if (!output->status.success()) {
    std::string reason = "xdg-open " + output->status.describe();
    const std::string_view detail = base::trim_white_space(output->stderr_text);
    if (!detail.empty()) reason += fmt::format(": {}", detail);
    return base::fail(std::string(prefix) + reason);
  }
  return {};
}

}  // namespace veltra::core
