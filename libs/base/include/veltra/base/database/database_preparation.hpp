// Preparation of a database file before a module opens it.
//
// Preparation creates the file and its directory when missing, runs the file's schema script and the
// migration pass, and answers with the file's connection URL. The work is done once per process for
// each pair of file (absolute path) and script; afterwards a call costs one lock, one metadata lookup
// and one set lookup, so modules prepare before every operation. A file deleted since is prepared
// again. All preparations of a process run one at a time; between processes SQLite's locking, the
// idempotent scripts and the migration pass's transactions keep concurrent preparations safe.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

// Prepares the database file at `path` with `script` (MAIN_SCHEMA_SQL or VECTOR_SCHEMA_SQL; for the
// latter register the vector extension first). Returns `sqlite_url_for_path(path)`. Errors: those of
// `ensure_sqlite_parent_dir`; "Failed to open SQLite database <url>: …"; "Failed to initialize SQLite
// database from SQL script: …" (statements before the failing one stay applied); the migration
// pass's own text. A failed preparation is retried in full by the next call.
Result<std::string> prepare_database(const std::filesystem::path& path, std::string_view script);

}  // namespace veltra::base
