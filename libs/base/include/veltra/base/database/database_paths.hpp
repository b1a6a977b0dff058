// Where Veltra's database files lie and how they are named.
//
// Three kinds of SQLite file: one application database per user (`db.sqlite` in the application
// storage directory) and, inside every workspace folder, a hidden directory holding the workspace
// database (`db.sqlite`) and the workspace vector database (`vec.sqlite`). The hidden directory is
// `.veltra`, or the legacy `.miravo` of older workspaces, which keeps being used until a `.veltra`
// entry exists; it is never renamed or moved.
//
// Invariants:
//   - The application storage directory is recorded once per process and never changes, except
//     while a test replaces it with `ScopedAppStorageDir`.
//   - A workspace's hidden directory and database files are handed out only when they lie inside
//     the workspace: a symbolic link there (which could send writes and deletions anywhere) or a
//     directory that resolves outside the workspace is refused with an error.
//   - Apart from the hidden-directory checks, these functions only compute paths; nothing here opens
//     a database.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

inline constexpr std::string_view workspace_hidden_dir_name = ".veltra";
inline constexpr std::string_view legacy_workspace_hidden_dir_name = ".miravo";
inline constexpr std::string_view database_file_name = "db.sqlite";
inline constexpr std::string_view vector_database_file_name = "vec.sqlite";

// Creates `directory` with all missing ancestors and records it as the process's application storage
// directory if none is recorded yet. Returns the recorded directory; fails when the directory cannot
// be created ("Failed to create application data directory …") or another directory was recorded
// before ("Application storage is already configured at … and cannot be changed to …").
Result<std::filesystem::path> init_app_storage_dir(const std::filesystem::path& directory);

// The recorded application storage directory. Calling it before `init_app_storage_dir` is a
// programming error and aborts the process.
std::filesystem::path app_storage_dir();

// `db.sqlite` in the application storage directory (same precondition as `app_storage_dir`).
std::filesystem::path app_database_path();

// Replaces the recorded application storage directory with `directory` for its lifetime (tests),
// restoring what was recorded before (or nothing) after; scopes nest. Meanwhile
// `init_app_storage_dir` treats `directory` as the recorded one. Creates nothing. Not for use while
// other threads look the directory up.
class ScopedAppStorageDir {
 public:
  explicit ScopedAppStorageDir(std::filesystem::path directory);
  ~ScopedAppStorageDir();
  ScopedAppStorageDir(const ScopedAppStorageDir&) = delete;
  ScopedAppStorageDir& operator=(const ScopedAppStorageDir&) = delete;

 private:
  std::filesystem::path directory_;
  const std::filesystem::path* previous_;
};

// The hidden directory of `workspace`: `.veltra` when that entry exists, else `.miravo` when that is
// a directory, else `.veltra` (created later by preparation). Creates nothing. Fails when the chosen
// entry is a symbolic link or resolves to a place outside the workspace.
Result<std::filesystem::path> workspace_hidden_dir(const std::filesystem::path& workspace);

// `db.sqlite` in the hidden directory; fails as `workspace_hidden_dir` does, or when the file itself
// is a symbolic link.
Result<std::filesystem::path> workspace_file_db_path(const std::filesystem::path& workspace);

// `vec.sqlite` in the hidden directory; fails as `workspace_file_db_path` does.
Result<std::filesystem::path> workspace_vector_db_path(const std::filesystem::path& workspace);

// True exactly when `name` is `.veltra` or `.miravo` (byte for byte).
bool is_workspace_hidden_dir_name(std::string_view name);

// True when `path` lies under `root` (compared component by component) and the first component
// below the root is a hidden directory name.
bool is_in_workspace_hidden_dir(const std::filesystem::path& root, const std::filesystem::path& path);

// Creates the parent directory of a database file with all missing ancestors. Fails for a path
// without a parent ("Failed to resolve parent directory for SQLite path …") or when the directory
// cannot be created ("Failed to create SQLite directory …: <reason>"). A bare file name succeeds.
Result<void> ensure_sqlite_parent_dir(const std::filesystem::path& path);

// The connection URL of a database file: "sqlite:" followed by the path text (a Windows verbatim
// prefix stripped). For display and hand-over only: connections are opened by path.
std::string sqlite_url_for_path(const std::filesystem::path& path);

// The key under which preparation remembers a file prepared with a script.
struct DbPoolKey {
  std::filesystem::path path;  // made absolute, not otherwise resolved
  std::uint64_t script_hash = 0;

  bool operator==(const DbPoolKey&) const = default;
};

// The key of a database file and a schema script; never fails.
DbPoolKey db_pool_key(const std::filesystem::path& path, std::string_view script);

}  // namespace veltra::base
