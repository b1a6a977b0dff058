// Loading and registering the sqlite-vec extension once per process.
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"

#include <dlfcn.h>
#include <sqlite3.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <system_error>

#include <fmt/core.h>

#include "sqlite/sqlite_internal.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/logging/log.hpp"

#ifndef VELTRA_DEFAULT_VEC0_PATH
#define VELTRA_DEFAULT_VEC0_PATH ""
#endif

namespace veltra::base {

namespace fs = std::filesystem;

namespace {

constexpr const char* path_variable = "VELTRA_SQLITE_VEC_PATH";
constexpr const char* entry_point = "sqlite3_vec_init";

// vec0.so beside the running executable as the application's locations give it (a test moves it
// with ScopedAppPaths).
std::optional<fs::path> beside_executable() {
  auto executable = current_executable_path();
  if (!executable) return std::nullopt;
  fs::path candidate = executable->parent_path() / "vec0.so";
  std::error_code ec;
  if (!fs::is_regular_file(candidate, ec)) return std::nullopt;
  return candidate;
}

Result<void> load_and_register() {
  auto library = sqlite_vec_library_path();
  if (!library) return std::unexpected(library.error());
  // The library stays loaded for the life of the process: every later connection calls into it.
  void* handle = ::dlopen(library->c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* reason = ::dlerror();
    return fail(fmt::format("Failed to load the sqlite-vec extension {}: {} (set {} to the path of a working vec0.so)",
                            library->string(), reason ? reason : "unknown error", path_variable));
  }
  void* init = ::dlsym(handle, entry_point);
  if (init == nullptr) {
    return fail(fmt::format("Failed to load the sqlite-vec extension {}: it has no entry point {} (set {} to the path "
                            "of sqlite-vec's vec0.so)",
                            library->string(), entry_point, path_variable));
  }
  ensure_sqlite_initialized();
  int rc = sqlite3_auto_extension(reinterpret_cast<void (*)()>(init));
  if (rc != SQLITE_OK) return fail(fmt::format("Failed to register sqlite-vec auto extension: sqlite rc={}", rc));
  log::write(log::Level::info, log::kSqlTarget, fmt::format("Registered sqlite-vec from {}", library->string()));
  return {};
}

}  // namespace

Result<fs::path> sqlite_vec_library_path() {
  std::error_code ec;
  if (const char* configured = std::getenv(path_variable); configured != nullptr && *configured != '\0') {
    fs::path path(configured);
    if (!fs::is_regular_file(path, ec)) {
      return fail(fmt::format("The sqlite-vec extension {} named by {} does not exist; point {} at sqlite-vec's "
                              "vec0.so or unset it",
                              path.string(), path_variable, path_variable));
    }
    return path;
  }
  if (auto installed = beside_executable()) return *installed;
  fs::path built(VELTRA_DEFAULT_VEC0_PATH);
  if (built.empty() || !fs::is_regular_file(built, ec)) {
    return fail(fmt::format("The sqlite-vec extension vec0.so was not found (looked beside the executable and at "
                            "{}); set {} to the path of sqlite-vec's vec0.so",
                            built.empty() ? "the build's copy" : built.string(), path_variable));
  }
  return built;
}

Result<void> ensure_sqlite_vec_extension() {
  static std::once_flag once;
  static Result<void> outcome;
  std::call_once(once, [] {
    outcome = load_and_register();
    if (!outcome) log::write(log::Level::error, log::kSqlTarget, outcome.error().message);
  });
  return outcome;
}

}  // namespace veltra::base
