// The media files of a workspace (`media_files` and `media_file_metadata` in the workspace database):
// registering or refreshing a file, replacing its key/value metadata, finding a file by its stored
// path, storing its text summary, loading one indexed file with all its metadata and listing the
// relative paths of a workspace's indexed files.
//
// Invariants:
//   - One row per `file_path` across the whole table: registration is a single INSERT … ON CONFLICT
//     (file_path), so a path keeps its id for good, also when two connections register it at once, and
//     a path registered again under another workspace moves to that workspace.
//   - A refresh leaves `imported_at`, `created_at`, `proxy_video_path`, `summary` and `checksum_sha256`
//     as they were; absent optional values overwrite stored ones with NULL.
//   - A file has at most one metadata row per key. A metadata replacement swaps the whole set and is
//     all or nothing: inside the caller's transaction it runs under a savepoint, otherwise in its own
//     transaction, so a failure leaves the previous set in place either way.
//   - Metadata values are stored as text; `value_type` is "number" exactly when the whole value is a
//     decimal floating-point literal (see `media_metadata_value_type`), otherwise "text".
//   - A file counts as indexed when its `index_status` entry is "completed" or
//     "lightweight_completed", or when it has no such entry or its value is NULL.
//   - Paths are compared as stored, byte for byte: no case folding, no separator rewriting.
//   - Times are whole Unix seconds; the writers take them from the caller.
//   - Errors are plain English texts naming the step, followed by SQLite's message; nothing is logged.
//
// Workload: registration and metadata replacement run once per indexed file (a few dozen metadata
// rows) on a connection the caller holds, often inside its transaction; lookups are single indexed
// reads. Statements come from the connection's cache. `load_indexed_media_asset` opens and drops its
// own connection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// Metadata keys that the readers here depend on (their writers are the callers).
inline constexpr std::string_view media_metadata_relative_path_key = "relative_path";
inline constexpr std::string_view media_metadata_derived_audio_path_key = "derived_audio_path";
inline constexpr std::string_view media_metadata_index_status_key = "index_status";

// `import_source` values that the indexing callers write.
inline constexpr std::string_view media_import_source_batch_index = "workspace_batch_index";
inline constexpr std::string_view media_import_source_lightweight_index = "workspace_lightweight_index";

// A file to register or refresh.
struct MediaFileUpsert {
  std::int64_t project_space_id = 0;
  std::string file_path;
  std::string file_name;
  std::optional<std::string> file_extension;
  std::string media_type;
  std::optional<std::string> mime_type;
  std::int64_t file_size_bytes = 0;
  std::optional<std::int64_t> duration_ms;
  std::string import_source;
  // Unix seconds: `imported_at` and `created_at` of a new row, `updated_at` of every row.
  std::int64_t timestamp = 0;
};

// A file's metadata: key to value, iterated in ascending byte order of the key.
using MediaFileMetadata = std::map<std::string, std::string>;

// One indexed media file with every metadata entry it has.
struct IndexedMediaAssetRecord {
  std::int64_t media_file_id = 0;
  // The `relative_path` entry; the requested path when the entry is missing or NULL.
  std::string relative_path;
  std::string media_type;
  std::optional<std::int64_t> duration_ms;
  // The `derived_audio_path` entry; none when missing or NULL.
  std::optional<std::string> derived_audio_path;
  // Every entry of the file, a NULL value as the empty text.
  MediaFileMetadata metadata;
  bool operator==(const IndexedMediaAssetRecord&) const = default;
};

// Prepares the workspace database `path` with the main schema and opens one connection on it, which
// the caller owns. Errors: preparation's text unchanged; "Failed to open media database: <sqlite>".
base::Result<base::Connection> open_media_files_database(const std::filesystem::path& path);

// Inserts `file`, or refreshes the row stored under its `file_path`, and returns the row's id (the
// same id for the same path every time). Runs on the caller's connection and transaction, if any.
// Errors: "Failed to upsert media file record: <sqlite>" (for example an unknown workspace id).
base::Result<std::int64_t> upsert_media_file(base::Connection& connection, const MediaFileUpsert& file);

// "number" when the whole of `value` is an optional sign followed by "inf", "infinity" or "nan" in any
// ASCII letter case, or by digits with an optional point and fraction (at least one digit on either
// side of the point) and an optional exponent ("e" or "E", optional sign, at least one digit);
// "text" otherwise (also for the empty text, a lone sign and any surrounding white space).
std::string_view media_metadata_value_type(std::string_view value);

// Replaces every metadata row of media file `media_file_id` by `metadata` (an empty map removes them
// all), with `timestamp` (Unix seconds) as creation and update time. All or nothing: within the
// caller's transaction the replacement is undone on failure and the caller's own work stays.
// Errors: "Failed to clear media metadata rows: <sqlite>", "Failed to insert media metadata row
// <key>: <sqlite>" (also for an unknown media file when `metadata` is not empty), and "Failed to
// replace media metadata rows: <sqlite>" when the savepoint cannot be opened or released.
base::Result<void> replace_media_file_metadata(base::Connection& connection, std::int64_t media_file_id,
                                               const MediaFileMetadata& metadata, std::int64_t timestamp);

// The id of the row whose `file_path` is exactly `file_path`, or none. Errors: "Failed to look up
// media file record: <sqlite>".
base::Result<std::optional<std::int64_t>> find_media_file_id_by_path(base::Connection& connection,
                                                                     std::string_view file_path);

// `find_media_file_id_by_path` under the name the indexing pipeline uses.
inline base::Result<std::optional<std::int64_t>> find_media_file_id(base::Connection& connection,
                                                                    std::string_view file_path) {
  return find_media_file_id_by_path(connection, file_path);
}

// Stores `summary` as the text summary of media file `media_file_id` and sets its `updated_at` to now.
// Returns whether a row changed: false for an unknown id, which is not an error. Errors: "Failed to
// update media summary: <sqlite>".
base::Result<bool> update_media_summary(base::Connection& connection, std::string_view summary,
                                        std::int64_t media_file_id);

// The indexed media file of workspace `workspace_id` whose `relative_path` entry is exactly
// `relative_path` (a file without that entry matches only the empty text), with all its metadata; none
// when there is no such file. When several files qualify, the one with the lowest id. Opens the
// database at `database_path` itself (creating and preparing it when missing) and reads the file and
// its metadata in one read transaction. Errors: those of `open_media_files_database`; "Failed to load
// indexed media asset: <sqlite>"; "Failed to load indexed media metadata: <sqlite>".
base::Result<std::optional<IndexedMediaAssetRecord>> load_indexed_media_asset(
    const std::filesystem::path& database_path, std::int64_t workspace_id, std::string_view relative_path);

// The distinct `relative_path` values of the indexed media files of workspace `workspace_id`, in
// ascending byte order. Errors: "Failed to load indexed media relative paths: <sqlite>".
base::Result<std::vector<std::string>> list_indexed_media_relative_paths(base::Connection& connection,
                                                                         std::int64_t workspace_id);

}  // namespace veltra::models
