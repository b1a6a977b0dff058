// Indexing that the front end waits for, without the task queue: the full index of one workspace file
// with its progress events, a lightweight registration of chosen files, the index of every file not
// indexed yet, and the read side (one file's indexed asset, the list of indexed paths).
//
// Invariants:
//   - Every path from the front end is checked against the canonical workspace root before the
//     pipeline sees it: an absolute path, ".." segments or a symbolic link that leads out of the
//     workspace are refused with `rust.index.error.media_file_outside_workspace`.
//   - The full index of one file emits "started", "file_started", the pipeline's "file_progress",
//     "file_completed" or "file_failed", then "completed", all with the same step budget; a failure
//     before "started" emits nothing, and a failed emission ends the command at once.
//   - What the pipeline stored before it failed stays; nothing is rolled back here.
//   - Without a media indexer the indexing commands fail with `media_indexer_unavailable_error()`
//     once the request itself has been checked; the read side needs none.
//
// Workload: one file (seconds to minutes of pipeline work) per call, on a blocking worker; the
// command opens its own connections on the two workspace databases and closes them before it returns.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/indexing/index_records.hpp"
#include "veltra/core/indexing/media_indexer.hpp"

namespace veltra::core {

// The options of a full index from the `settings.indexing` configuration value (absent: none): video
// understanding stays on unless the value is an object whose `autoVideoUnderstanding` is the boolean
// false; the face pass is always off, the model and the frame-sampling pair are fixed.
MediaIndexOptions media_index_options_from_setting(const std::optional<nlohmann::json>& indexing_setting);

// `media_index_options_from_setting` of the stored `settings.indexing`. Errors: the store's.
base::Result<MediaIndexOptions> load_media_index_options();

// Called with the workspace id after a successful indexing command, to report imports that the index
// completed; its outcome never reaches the caller.
using ImportAnalyticsFlush = std::function<void(std::int32_t workspace_id)>;

struct FileIndexRequest {
  std::filesystem::path app_database;
  std::int32_t workspace_id = 0;
  std::string relative_path;
  MediaIndexOptions options;
  MediaIndexer* indexer = nullptr;     // none: the build has no indexer
  IndexProgressSink emit_progress;     // empty: events are dropped
  std::function<base::Result<std::filesystem::path>()> find_ffmpeg;  // empty: `ffmpeg_path`
  ImportAnalyticsFlush flush_import_analytics;                       // empty: nothing to flush
};

// Creates or refreshes the index of one supported media file and answers a result of one file.
// Errors, in the order checked: the workspace lookup's and database paths' texts; localised
// `rust.index.error.resolve_workspace_directory_failed`, `resolve_media_file_failed`,
// `media_file_outside_workspace`, `media_file_missing` (not a regular file), `unsupported_media_file`;
// `media_indexer_unavailable_error()`; the ffmpeg look-up's; database preparation's and
// `rust.index.error.open_sqlite_database_failed`; the workspace row repair's; an emission's; the
// pipeline's text (after "file_failed" and "completed"), or `rust.index.error.create_media_index_failed`.
base::Result<BatchIndexResult> create_workspace_file_index(const FileIndexRequest& request);

struct LightweightIndexRequest {
  std::filesystem::path app_database;
  std::int32_t workspace_id = 0;
  std::vector<std::string> relative_paths;
  MediaIndexer* indexer = nullptr;
  IndexProgressSink emit_progress;
  ImportAnalyticsFlush flush_import_analytics;
};

// Registers the chosen files through the lightweight pipeline and answers its result unchanged; an
// empty list is handed on as it is. Errors: the workspace lookup's and paths' texts;
// `rust.index.error.media_file_outside_workspace` for the first path that leaves the workspace (nothing
// is registered then); `media_indexer_unavailable_error()`; the pipeline's text.
base::Result<BatchIndexResult> create_workspace_lightweight_indexes(const LightweightIndexRequest& request);

// Indexes every supported file of the workspace that is not indexed yet. Errors: the workspace
// lookup's text; `media_indexer_unavailable_error()`; the pipeline's text.
base::Result<BatchIndexResult> create_workspace_indexes(const std::filesystem::path& app_database,
                                                        std::int32_t workspace_id, MediaIndexer* indexer,
                                                        const IndexProgressSink& emit_progress);

// The indexed asset of the file whose `relative_path` metadata is exactly `relative_path`, or none.
// Errors: the workspace lookup's and path resolution's texts; the media store's;
// "out of range integral type conversion attempted" for an id or duration beyond 32 bits.
base::Result<std::optional<IndexedMediaAsset>> get_workspace_media_index_asset(
    const std::filesystem::path& app_database, std::int32_t workspace_id, std::string_view relative_path);

// The relative paths of the workspace's indexed media files, each once, in byte order. Errors: the
// workspace lookup's and path resolution's texts; the media store's ("Failed to load indexed media
// relative paths: <sqlite>").
base::Result<std::vector<std::string>> list_indexed_workspace_media_paths(const std::filesystem::path& app_database,
                                                                          std::int32_t workspace_id);

}  // namespace veltra::core
