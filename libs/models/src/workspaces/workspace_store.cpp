// The workspace registry on `project_spaces`. Each call is a handful of statements on one connection;
// registration also does a few directory creations and one probe file in the workspace folder.
#include "veltra/models/workspaces/workspace_store.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <system_error>
#include <utility>

#include <fmt/core.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/base/text/uuid.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/identifiers/checked_ids.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"

namespace veltra::models {

namespace fs = std::filesystem;

namespace {

#define VELTRA_WORKSPACE_COLUMNS "SELECT id, name, local_path, description, created_at, updated_at FROM project_spaces "
constexpr std::string_view select_by_id_sql = VELTRA_WORKSPACE_COLUMNS "WHERE id = ? AND is_archived = 0";
constexpr std::string_view select_by_path_sql = VELTRA_WORKSPACE_COLUMNS "WHERE local_path = ? AND is_archived = 0";
constexpr std::string_view select_all_sql =
    VELTRA_WORKSPACE_COLUMNS "WHERE is_archived = 0 ORDER BY updated_at DESC, id DESC";
#undef VELTRA_WORKSPACE_COLUMNS

// One row of the six selected columns. The id is narrowed to the front end's 32 bits.
base::Result<WorkspaceRecord> decode_workspace_row(const base::Row& row) {
  auto id = row.get<std::int64_t>("id");
  if (!id) return std::unexpected(id.error());
  auto narrowed = checked_i32_id("id", *id);
  if (!narrowed) return std::unexpected(narrowed.error());
  auto name = row.get<std::string>("name");
  if (!name) return std::unexpected(name.error());
  auto local_path = row.get<std::string>("local_path");
  if (!local_path) return std::unexpected(local_path.error());
  auto description = row.get<std::optional<std::string>>("description");
  if (!description) return std::unexpected(description.error());
  auto created_at = row.get<std::int64_t>("created_at");
  if (!created_at) return std::unexpected(created_at.error());
  auto updated_at = row.get<std::int64_t>("updated_at");
  if (!updated_at) return std::unexpected(updated_at.error());
  return WorkspaceRecord{.id = *narrowed,
                         .name = std::move(*name),
                         .local_path = std::move(*local_path),
                         .description = std::move(*description),
                         .created_at = *created_at,
                         .updated_at = *updated_at};
}

bool exists_no_follow(const fs::path& path) {
  std::error_code ec;
  (void)fs::symlink_status(path, ec);
  return !ec;
}

// Removes `path` when it is an empty directory; anything else stays, and errors are ignored.
void remove_if_empty_directory(const fs::path& path) {
  std::error_code ec;
  if (fs::is_directory(fs::symlink_status(path, ec))) fs::remove(path, ec);
}

// Creates `folder`/`name` with its parents; `failure` is the whole error text.
base::Result<fs::path> ensure_sub_folder(const fs::path& folder, std::string_view name, std::string failure) {
  const fs::path directory = folder / fs::path(std::u8string(name.begin(), name.end()));
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec || !fs::is_directory(directory, ec)) return base::fail(std::move(failure));
  return directory;
}

// Writes a new probe file into `hidden` and deletes it; the system's text on failure.
std::optional<std::string> probe_writable(const fs::path& hidden) {
  const fs::path probe = hidden / (".write-check-" + base::uuid_v4());
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return base::errno_text(errno);
  ::close(fd);
  std::error_code ec;
  fs::remove(probe, ec);
  if (ec) return ec.message();
  return std::nullopt;
}

struct Registration {
  std::string_view path_text;
  std::optional<std::string_view> name;  // absent: the folder's own name, kept on conflict
};

// Creates the default sub-folders and writes the row; the folder `folder` is already checked.
base::Result<WorkspaceRecord> write_registration(const fs::path& app_database, const fs::path& folder,
                                                 const std::optional<std::string>& given_name) {
  if (auto ok = ensure_youtube_directory(folder); !ok) return std::unexpected(ok.error());
  if (auto ok = ensure_bilibili_favorites_directory(folder); !ok) return std::unexpected(ok.error());
  if (auto ok = ensure_default_download_directory(folder); !ok) return std::unexpected(ok.error());

  if (auto prepared = base::prepare_database(app_database, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  std::string name;
  if (given_name) {
    name = *given_name;
  } else {
    auto derived = derive_workspace_name_from_path(folder);
    if (!derived) return std::unexpected(derived.error());
    name = std::move(*derived);
  }
  const std::int64_t now = base::unix_timestamp_millis();
  const std::string local_path = base::to_valid_utf8(folder.native());

  auto connection = open_workspace_database(app_database);
  if (!connection) return std::unexpected(connection.error());
  auto register_failed = [](const base::Error& error) { return base::fail("Failed to register workspace: " + error.message); };
  auto transaction = connection->begin(base::TransactionKind::immediate);
  if (!transaction) return register_failed(transaction.error());
  auto upsert = connection->prepare(
      given_name ? "INSERT INTO project_spaces (name, local_path, is_archived, created_at, updated_at) "
                   "VALUES (?1, ?2, 0, ?3, ?3) ON CONFLICT(local_path) DO UPDATE SET "
                   "name = excluded.name, is_archived = 0, updated_at = excluded.updated_at"
                 : "INSERT INTO project_spaces (name, local_path, is_archived, created_at, updated_at) "
                   "VALUES (?1, ?2, 0, ?3, ?3) ON CONFLICT(local_path) DO UPDATE SET "
                   "is_archived = 0, updated_at = excluded.updated_at");
  if (!upsert) return register_failed(upsert.error());
  if (auto ran = upsert->bind_all(name, local_path, now).run(); !ran) return register_failed(ran.error());
  auto record = query_workspace_by_path(*connection, local_path);
  if (!record) return record;
  if (auto committed = transaction->commit(); !committed) return register_failed(committed.error());
  return record;
}

base::Result<WorkspaceRecord> register_folder(const fs::path& app_database, const Registration& request) {
  auto folder = resolve_workspace_directory(request.path_text, workspace_path_label);
  if (!folder) return std::unexpected(folder.error());
  std::optional<std::string> name;
  if (request.name) {
    auto valid = validate_workspace_name(*request.name);
    if (!valid) return std::unexpected(valid.error());
    name = std::move(*valid);
  }
  auto created_hidden = check_workspace_data_writable(*folder);
  if (!created_hidden) return std::unexpected(created_hidden.error());

  // In the order they are removed again when registration fails.
  const std::string_view sub_folders[] = {default_download_folder_name, bilibili_favorites_folder_name,
                                          youtube_folder_name};
  bool missing[3] = {};
  for (std::size_t i = 0; i < 3; ++i) {
    missing[i] = !exists_no_follow(*folder / fs::path(std::u8string(sub_folders[i].begin(), sub_folders[i].end())));
  }

  base::Result<WorkspaceRecord> record = write_registration(app_database, *folder, name);
  if (!record) {
    for (std::size_t i = 0; i < 3; ++i) {
      if (missing[i]) {
        remove_if_empty_directory(*folder / fs::path(std::u8string(sub_folders[i].begin(), sub_folders[i].end())));
      }
    }
    if (*created_hidden) {
      if (auto hidden = base::workspace_hidden_dir(*folder)) remove_if_empty_directory(*hidden);
    }
  }
  return record;
}

}  // namespace

base::Result<base::Connection> open_workspace_database(const fs::path& database) {
  if (auto prepared = base::prepare_database(database, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  auto connection = base::Connection::open(database);
  if (!connection) return base::fail("Failed to open workspace database: " + connection.error().message);
  return connection;
}

base::Result<WorkspaceRecord> query_workspace_by_id(base::Connection& connection, std::int64_t id) {
  auto failed = [id](const base::Error& error) {
    return base::fail(fmt::format("Failed to load workspace {}: {}", id, error.message));
  };
  auto statement = connection.prepare(select_by_id_sql);
  if (!statement) return failed(statement.error());
  auto record = statement->bind(1, id).fetch_one(decode_workspace_row);
  if (!record) return failed(record.error());
  return record;
}

base::Result<WorkspaceRecord> query_workspace_by_path(base::Connection& connection, std::string_view folder) {
  auto failed = [folder](const base::Error& error) {
    return base::fail(fmt::format("Failed to load workspace for path {}: {}", folder, error.message));
  };
  auto statement = connection.prepare(select_by_path_sql);
  if (!statement) return failed(statement.error());
  auto record = statement->bind(1, folder).fetch_one(decode_workspace_row);
  if (!record) return failed(record.error());
  return record;
}

base::Result<WorkspaceRecord> get_workspace_by_id(const fs::path& database, std::int64_t id) {
  auto connection = open_workspace_database(database);
  if (!connection) return std::unexpected(connection.error());
  return query_workspace_by_id(*connection, id);
}

base::Result<std::vector<WorkspaceRecord>> query_workspaces(const fs::path& database) {
  if (!exists_no_follow(database)) return std::vector<WorkspaceRecord>{};
  auto connection = open_workspace_database(database);
  if (!connection) return std::unexpected(connection.error());
  auto failed = [](const base::Error& error) { return base::fail("Failed to list workspaces: " + error.message); };
  auto statement =
      connection->prepare(select_all_sql);
  if (!statement) return failed(statement.error());
  auto records = statement->fetch_all(decode_workspace_row);
  if (!records) return failed(records.error());
  return records;
}

base::Result<std::vector<WorkspaceRecord>> list_registered_workspaces() {
  return query_workspaces(base::app_database_path());
}

base::Result<std::string> validate_workspace_name(std::string_view name) {
  const std::string_view trimmed = base::trim_white_space(name);
  if (trimmed.empty()) return base::fail("Workspace name cannot be empty");
  if (base::count_scalars(trimmed) > max_workspace_name_chars) {
    return base::fail(fmt::format("Workspace name too long (max {} characters)", max_workspace_name_chars));
  }
  if (trimmed.find_first_of("/\\") != std::string_view::npos) {
    return base::fail("Workspace name cannot contain path separators");
  }
  return std::string(trimmed);
}

base::Result<std::string> derive_workspace_name_from_path(const fs::path& folder) {
  fs::path last = folder.filename();
  // "/a/b/" names b: its last component is the empty name after the trailing separator.
  if (last.empty() && folder.has_relative_path()) last = folder.parent_path().filename();
  if (last.empty() || last == "." || last == "..") {
    return base::fail("Failed to derive workspace name from path " + base::to_valid_utf8(folder.native()));
  }
  return validate_workspace_name(base::to_valid_utf8(last.native()));
}

base::Result<bool> check_workspace_data_writable(const fs::path& folder) {
  auto hidden = base::workspace_hidden_dir(folder);
  if (!hidden) return std::unexpected(hidden.error());
  const bool existed = exists_no_follow(*hidden);
  std::optional<std::string> failure;
  std::error_code ec;
  fs::create_directories(*hidden, ec);
  if (ec) {
    failure = ec.message();
  } else {
    failure = probe_writable(*hidden);
  }
  if (failure) {
    if (!existed) remove_if_empty_directory(*hidden);
    const std::string hidden_text = base::to_valid_utf8(hidden->native());
    return base::fail(base::translate_with_args("rust.workspace.error.metadata_not_writable", std::nullopt,
                                                {{"path", hidden_text}, {"error", *failure}}));
  }
  return !existed;
}

base::Result<fs::path> ensure_default_download_directory(const fs::path& folder) {
  return ensure_sub_folder(folder, default_download_folder_name, "VIDEO_DOWNLOAD_DIRECTORY_UNAVAILABLE");
}

base::Result<fs::path> ensure_youtube_directory(const fs::path& workspace) {
  return ensure_sub_folder(workspace, youtube_folder_name, base::translate("rust.youtube.directory"));
}

base::Result<fs::path> ensure_bilibili_favorites_directory(const fs::path& workspace) {
  return ensure_sub_folder(workspace, bilibili_favorites_folder_name,
                           base::translate("rust.workspace.error.bilibili_directory_failed"));
}

base::Result<WorkspaceRecord> register_workspace_folder(const fs::path& app_database, std::string_view path_text) {
  return register_folder(app_database, Registration{.path_text = path_text, .name = std::nullopt});
}

base::Result<WorkspaceRecord> register_named_workspace_folder(const fs::path& app_database,
                                                              std::string_view path_text, std::string_view name) {
  return register_folder(app_database, Registration{.path_text = path_text, .name = name});
}

base::Result<WorkspaceRecord> rename_workspace_record(base::Connection& connection, std::int64_t id,
                                                      std::string_view name) {
  auto failed = [id](const base::Error& error) {
    return base::fail(fmt::format("Failed to rename workspace {}: {}", id, error.message));
  };
  // The update and the read-back see the same row: no archive can slip in between.
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return failed(transaction.error());
  auto update =
      connection.prepare("UPDATE project_spaces SET name = ?1, updated_at = ?2 WHERE id = ?3 AND is_archived = 0");
  if (!update) return failed(update.error());
  if (auto ran = update->bind_all(name, base::unix_timestamp_millis(), id).run(); !ran) return failed(ran.error());
  if (connection.changes() == 0) return base::fail(fmt::format("Workspace {} was not found", id));
  auto record = query_workspace_by_id(connection, id);
  if (!record) return record;
  if (auto committed = transaction->commit(); !committed) return failed(committed.error());
  return record;
}

base::Result<WorkspaceRecord> touch_workspace(base::Connection& connection, std::int64_t id) {
  auto failed = [](const base::Error& error) { return base::fail("Failed to activate workspace: " + error.message); };
  auto transaction = connection.begin(base::TransactionKind::immediate);
  if (!transaction) return failed(transaction.error());
  if (auto current = query_workspace_by_id(connection, id); !current) return current;
  // The new time is computed by SQLite from the stored one, so concurrent touches each raise it; the
  // old value is capped one below the largest integer so that adding one cannot overflow.
  auto update = connection.prepare(
      "UPDATE project_spaces SET updated_at = MAX(?1, MIN(updated_at, 9223372036854775806) + 1) "
      "WHERE id = ?2 AND is_archived = 0");
  if (!update) return failed(update.error());
  if (auto ran = update->bind_all(base::unix_timestamp_millis(), id).run(); !ran) return failed(ran.error());
  if (connection.changes() == 0) return base::fail(fmt::format("Workspace {} was not found", id));
  auto record = query_workspace_by_id(connection, id);
  if (!record) return record;
  if (auto committed = transaction->commit(); !committed) return failed(committed.error());
  return record;
}

base::Result<void> archive_workspace_record(base::Connection& connection, std::int64_t id) {
  auto update = connection.prepare(
      "UPDATE project_spaces SET is_archived = 1, updated_at = ?1 WHERE id = ?2 AND is_archived = 0");
  if (!update) return base::fail(fmt::format("Failed to delete workspace {}: {}", id, update.error().message));
  if (auto ran = update->bind_all(base::unix_timestamp_millis(), id).run(); !ran) {
    return base::fail(fmt::format("Failed to delete workspace {}: {}", id, ran.error().message));
  }
  if (connection.changes() == 0) return base::fail(fmt::format("Workspace {} was not found", id));
  return {};
}

base::Result<bool> is_workspace_folder_known(base::Connection& connection, std::string_view folder) {
  auto found = connection.query_optional_value<std::int64_t>("SELECT 1 FROM project_spaces WHERE local_path = ?1",
                                                             folder);
  if (!found) {
    return base::fail(fmt::format("Failed to look up workspace folder {}: {}", folder, found.error().message));
  }
  return found->has_value();
}

}  // namespace veltra::models
