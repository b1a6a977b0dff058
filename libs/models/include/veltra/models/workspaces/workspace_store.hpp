// The registry of workspaces: the `project_spaces` rows of the application database, the folder
// checks and default sub-folders of registration, the name rules, renaming and touching.
//
// Workload: every operation opens one connection on the file it is given (after preparing the file with
// the main schema) and drops it before it returns; operations that take a `Connection&` borrow the
// caller's. Statements come from the connection's cache.
//
// Invariants:
//   - Rows are never deleted here. Lookups, the list, rename and touch see only rows with
//     `is_archived` = 0; registering a folder again brings its archived row back under the same id.
//   - One row per folder: `local_path` is unique and registration is a single INSERT … ON CONFLICT, so
//     concurrent registrations of one folder (threads or processes) end on one row.
//   - `created_at` and `updated_at` are written in milliseconds since the Unix epoch (from
//     `base::process_clock()`), and each touch strictly raises `updated_at`.
//   - A rename or touch that changes no row fails; it never reports the record as changed.
//   - Registration that fails removes the default sub-folders and the hidden directory it created
//     itself (only while they are empty); folders that existed before are left alone.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::models {

// Names of the sub-folders every registered workspace gets.
inline constexpr std::string_view default_download_folder_name = "默认";
inline constexpr std::string_view youtube_folder_name = "Youtube";
inline constexpr std::string_view bilibili_favorites_folder_name = "B 站收藏夹";

// Longest workspace name, in Unicode scalar values.
inline constexpr std::size_t max_workspace_name_chars = 120;

// Prepares `database` with the main schema and opens one connection on it (the file is not created
// by the connection). Fails with preparation's text or "Failed to open workspace database: <reason>".
base::Result<base::Connection> open_workspace_database(const std::filesystem::path& database);

// The registered (not archived) workspace `id` read through `connection`. Fails with
// "Failed to load workspace <id>: <reason>" (also when no such row exists).
base::Result<WorkspaceRecord> query_workspace_by_id(base::Connection& connection, std::int64_t id);

// The registered workspace whose `local_path` is `folder`, compared byte for byte. Fails with
// "Failed to load workspace for path <folder>: <reason>".
base::Result<WorkspaceRecord> query_workspace_by_path(base::Connection& connection, std::string_view folder);

// `query_workspace_by_id` on its own connection to `database` (prepared first).
base::Result<WorkspaceRecord> get_workspace_by_id(const std::filesystem::path& database, std::int64_t id);

// Every registered workspace of `database`, most recently opened first (`updated_at`, then `id`,
// descending). A missing file gives an empty list and is not created. Fails with the opener's text or
// "Failed to list workspaces: <reason>".
base::Result<std::vector<WorkspaceRecord>> query_workspaces(const std::filesystem::path& database);

// `query_workspaces` on the application database (its storage directory must be recorded).
base::Result<std::vector<WorkspaceRecord>> list_registered_workspaces();

// `name` trimmed of white space. Fails with "Workspace name cannot be empty", "Workspace name too long
// (max 120 characters)" or "Workspace name cannot contain path separators" ("/" or "\").
base::Result<std::string> validate_workspace_name(std::string_view name);

// The validated last component of `folder`. Fails with "Failed to derive workspace name from path
// <folder>" for a root, or with the texts of `validate_workspace_name`.
base::Result<std::string> derive_workspace_name_from_path(const std::filesystem::path& folder);

// Creates the hidden directory of `folder` and writes and deletes a probe file in it. Returns true when
// this call created the directory. Fails with the localised `rust.workspace.error.metadata_not_writable`
// text (the directory is removed again when this call made it) or the hidden-directory check's text.
base::Result<bool> check_workspace_data_writable(const std::filesystem::path& folder);

// Creates `folder`/默认 with its parents and returns its path; fails with
// "VIDEO_DOWNLOAD_DIRECTORY_UNAVAILABLE".
base::Result<std::filesystem::path> ensure_default_download_directory(const std::filesystem::path& folder);

// Creates `workspace`/Youtube with its parents; fails with the localised `rust.youtube.directory`.
base::Result<std::filesystem::path> ensure_youtube_directory(const std::filesystem::path& workspace);

// Creates `workspace`/B 站收藏夹 with its parents; fails with the localised
// `rust.workspace.error.bilibili_directory_failed`.
base::Result<std::filesystem::path> ensure_bilibili_favorites_directory(const std::filesystem::path& workspace);

// Registers the folder named by `path_text` in `app_database` under the name of its last component and
// returns its row. A folder registered before keeps its id, name and creation time, is brought back if
// archived and becomes the most recent. Fails with the folder check's text, the probe's text, a
// sub-folder's text, preparation's text, "Failed to register workspace: <reason>" or the lookup's text.
base::Result<WorkspaceRecord> register_workspace_folder(const std::filesystem::path& app_database,
                                                        std::string_view path_text);

// `register_workspace_folder` under `name` (validated before anything is created); a folder registered
// before also takes the new name.
base::Result<WorkspaceRecord> register_named_workspace_folder(const std::filesystem::path& app_database,
                                                              std::string_view path_text, std::string_view name);

// Gives the registered workspace `id` the already validated `name` and a new `updated_at`, and returns
// it. Fails with "Failed to rename workspace <id>: <reason>" or "Workspace <id> was not found".
base::Result<WorkspaceRecord> rename_workspace_record(base::Connection& connection, std::int64_t id,
                                                      std::string_view name);

// Marks the registered workspace `id` as the most recently opened: `updated_at` becomes the larger of
// now and its old value plus one. Fails with the lookup's text for a missing or archived workspace, or
// "Failed to activate workspace: <reason>".
base::Result<WorkspaceRecord> touch_workspace(base::Connection& connection, std::int64_t id);

// Archives the registered workspace `id` (`is_archived` = 1, `updated_at` = now); its folder and
// databases stay on disk. Fails with "Failed to delete workspace <id>: <reason>" or "Workspace <id> was
// not found" (no row, or already archived).
base::Result<void> archive_workspace_record(base::Connection& connection, std::int64_t id);

// Whether any row, archived or not, has `local_path` equal to `folder` byte for byte. Fails with
// "Failed to look up workspace folder <folder>: <reason>".
base::Result<bool> is_workspace_folder_known(base::Connection& connection, std::string_view folder);

}  // namespace veltra::models
