// The sqlite-vec extension (`vec0` virtual tables, `vec_distance_cosine`, `vec_to_json`, `vec_f32`)
// for every connection of the process.
//
// The extension is the shared library vec0.so, loaded with dlopen; its entry point
// `sqlite3_vec_init` is registered through `sqlite3_auto_extension`, so every connection opened
// afterwards, to any file, has it. Registration happens at most once per process and its outcome is
// kept: callers register before they prepare or open a vector database.
//
// Where vec0.so is found, first match wins:
//   1. the environment variable VELTRA_SQLITE_VEC_PATH (a path to the file; it must exist);
//   2. vec0.so in the directory of the running executable (an installed layout), as
//      `current_executable_path` gives it;
//   3. the copy the build was made against (compiled in).
#pragma once

#include <filesystem>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

// Loads and registers sqlite-vec once per process; every call returns the stored outcome. Errors name
// the file that is missing or cannot be loaded and how to point Veltra at another one, or read
// "Failed to register sqlite-vec auto extension: sqlite rc=<code>".
Result<void> ensure_sqlite_vec_extension();

// The vec0.so that `ensure_sqlite_vec_extension` loads (see the lookup order above); fails when
// VELTRA_SQLITE_VEC_PATH names a file that does not exist, or no candidate exists.
Result<std::filesystem::path> sqlite_vec_library_path();

}  // namespace veltra::base
