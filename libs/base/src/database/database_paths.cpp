// Database file locations: the application storage cell, workspace hidden directories, parent
// directories, connection URLs and preparation keys.
#include "veltra/base/database/database_paths.hpp"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <system_error>
#include <utility>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/database/schema_scripts.hpp"

namespace veltra::base {

namespace fs = std::filesystem;

namespace {

// The recorded storage directory; written once under `storage_mutex`, then read without locking.
// A ScopedAppStorageDir points it at its own path for its lifetime and puts the previous one back.
std::atomic<const fs::path*> storage_dir{nullptr};
std::mutex storage_mutex;

// The components of a path, ignoring empty ones (a trailing separator) and "." ones.
std::vector<fs::path> path_components(const fs::path& path) {
  std::vector<fs::path> parts;
  for (const fs::path& part : path) {
    if (part.empty() || part == ".") continue;
    parts.push_back(part);
  }
  return parts;
}

bool same_path_components(const fs::path& a, const fs::path& b) { return path_components(a) == path_components(b); }

// Refuses a workspace entry that is a symbolic link: writes and deletions through it could reach
// anything outside the workspace.
Result<void> refuse_symlink(const fs::path& entry, std::string_view what, std::string_view advice) {
  std::error_code ec;
  if (fs::is_symlink(fs::symlink_status(entry, ec))) {
    return fail(fmt::format("The {} {} is a symbolic link; Veltra does not store or delete workspace data through "
                            "links. {}",
                            what, entry.string(), advice));
  }
  return {};
}

std::uint64_t hash_script(std::string_view script) { return std::hash<std::string_view>{}(script); }

// The hash of a script. The two compiled-in scripts are immutable, so theirs is computed once: a
// preparation key is built on every database operation, and hashing 24 KB each time would dominate.
std::uint64_t script_hash(std::string_view script) {
  auto is = [&script](std::string_view compiled) {
    return script.data() == compiled.data() && script.size() == compiled.size();
  };
  if (is(MAIN_SCHEMA_SQL)) {
    static const std::uint64_t main_hash = hash_script(MAIN_SCHEMA_SQL);
    return main_hash;
  }
  if (is(VECTOR_SCHEMA_SQL)) {
    static const std::uint64_t vector_hash = hash_script(VECTOR_SCHEMA_SQL);
    return vector_hash;
  }
  return hash_script(script);
}

Result<fs::path> workspace_database_file(const fs::path& workspace, std::string_view file_name) {
  auto hidden = workspace_hidden_dir(workspace);
  if (!hidden) return hidden;
  fs::path file = *hidden / file_name;
  if (auto refused = refuse_symlink(file, "workspace database", "Replace it with the real file."); !refused) {
    return std::unexpected(refused.error());
  }
  return file;
}

}  // namespace

Result<fs::path> init_app_storage_dir(const fs::path& directory) {
  std::error_code ec;
  fs::create_directories(directory, ec);
  if (ec) {
    return fail(translate_with_args("rust.database.error.create_storage_directory_failed", std::nullopt,
                                    {{"path", directory.string()}, {"error", ec.message()}}));
  }
  const fs::path* recorded = storage_dir.load(std::memory_order_acquire);
  if (recorded == nullptr) {
    std::lock_guard lock(storage_mutex);
    recorded = storage_dir.load(std::memory_order_acquire);
    if (recorded == nullptr) {
      recorded = new fs::path(directory);  // lives for the whole process
      storage_dir.store(recorded, std::memory_order_release);
    }
  }
  if (!same_path_components(*recorded, directory)) {
    return fail(translate_with_args("rust.database.error.storage_already_configured", std::nullopt,
                                    {{"configured", recorded->string()}, {"requested", directory.string()}}));
  }
  return *recorded;
}

fs::path app_storage_dir() {
  const fs::path* recorded = storage_dir.load(std::memory_order_acquire);
  if (recorded == nullptr) {
    std::fputs("app_storage_dir: the application storage directory must be initialised (init_app_storage_dir) "
               "during the application shell's setup\n",
               stderr);
    std::abort();
  }
  return *recorded;
}

fs::path app_database_path() { return app_storage_dir() / database_file_name; }

ScopedAppStorageDir::ScopedAppStorageDir(fs::path directory) : directory_(std::move(directory)) {
  std::lock_guard lock(storage_mutex);
  previous_ = storage_dir.exchange(&directory_, std::memory_order_acq_rel);
}

ScopedAppStorageDir::~ScopedAppStorageDir() {
  std::lock_guard lock(storage_mutex);
  storage_dir.store(previous_, std::memory_order_release);
}

Result<fs::path> workspace_hidden_dir(const fs::path& workspace) {
  fs::path current = workspace / workspace_hidden_dir_name;
  fs::path legacy = workspace / legacy_workspace_hidden_dir_name;
  const char* advice = "Replace it with a real directory.";
  if (auto refused = refuse_symlink(current, "workspace data directory", advice); !refused) {
    return std::unexpected(refused.error());
  }
  std::error_code ec;
  if (fs::exists(current, ec)) return current;
  if (fs::is_directory(legacy, ec)) {
    if (auto refused = refuse_symlink(legacy, "workspace data directory", advice); !refused) {
      return std::unexpected(refused.error());
    }
    return legacy;
  }
  return current;
}

Result<fs::path> workspace_file_db_path(const fs::path& workspace) {
  return workspace_database_file(workspace, database_file_name);
}

Result<fs::path> workspace_vector_db_path(const fs::path& workspace) {
  return workspace_database_file(workspace, vector_database_file_name);
}

bool is_workspace_hidden_dir_name(std::string_view name) {
  return name == workspace_hidden_dir_name || name == legacy_workspace_hidden_dir_name;
}

bool is_in_workspace_hidden_dir(const fs::path& root, const fs::path& path) {
  std::vector<fs::path> root_parts = path_components(root);
  std::vector<fs::path> parts = path_components(path);
  if (parts.size() <= root_parts.size()) return false;
  for (std::size_t i = 0; i < root_parts.size(); ++i) {
    if (parts[i] != root_parts[i]) return false;
  }
  return is_workspace_hidden_dir_name(parts[root_parts.size()].native());
}

Result<void> ensure_sqlite_parent_dir(const fs::path& path) {
  if (path.empty() || !path.has_relative_path()) {
    return fail(fmt::format("Failed to resolve parent directory for SQLite path {}", path.string()));
  }
  fs::path parent = path.parent_path();
  if (parent.empty()) return {};  // a bare file name: the current directory
  std::error_code ec;
  fs::create_directories(parent, ec);
  if (ec) return fail(fmt::format("Failed to create SQLite directory {}: {}", parent.string(), ec.message()));
  return {};
}

std::string sqlite_url_for_path(const fs::path& path) {
  std::string_view text = path.native();
  if (text.starts_with(R"(\\?\UNC\)")) return fmt::format(R"(sqlite:\\{})", text.substr(8));
  if (text.starts_with(R"(\\?\)")) return fmt::format("sqlite:{}", text.substr(4));
  return fmt::format("sqlite:{}", text);
}

DbPoolKey db_pool_key(const fs::path& path, std::string_view script) {
  DbPoolKey key;
  if (path.is_absolute()) {
    key.path = path;
  } else {
    std::error_code ec;
    fs::path current = fs::current_path(ec);
    key.path = ec ? path : current / path;
  }
  key.script_hash = script_hash(script);
  return key;
}

}  // namespace veltra::base
