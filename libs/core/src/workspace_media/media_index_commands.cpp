// The indexing commands over the media indexer seam, with their path checks and progress events.
#include "veltra/core/workspace_media/media_index_commands.hpp"

#include <chrono>
#include <system_error>
#include <utility>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/files/path_containment.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/base/text/unicode.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/core/config/resource_paths.hpp"
#include "veltra/core/indexing/media_types.hpp"
#include "veltra/core/workspace_media/video_highlights.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/models/workspaces/workspace_paths.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kTarget = "veltra::core::indexes_management";

std::string index_error(std::string_view key, std::string_view path, std::optional<std::string_view> error = {}) {
  if (error) return base::translate_with_args(key, std::nullopt, {{"path", path}, {"error", *error}});
  return base::translate_with_args(key, std::nullopt, {{"path", path}});
}

base::Result<void> emit(const IndexProgressSink& sink, const WorkspaceIndexProgress& progress) {
  if (!sink) return {};
  return sink(progress);
}

// The checked file of a full index.
struct CheckedMediaFile {
  fs::path root;
  fs::path file;
  std::string media_type;
};

base::Result<CheckedMediaFile> check_media_file(const std::string& recorded_folder, std::string_view relative_path) {
  std::error_code ec;
  fs::path root = fs::canonical(fs::path(recorded_folder), ec);
  if (ec) return base::fail(index_error("rust.index.error.resolve_workspace_directory_failed", recorded_folder, ec.message()));
  const fs::path joined = root / fs::path(relative_path);
  if (relative_path.find('\0') != std::string_view::npos) {
    return base::fail(index_error("rust.index.error.resolve_media_file_failed", joined.string(),
                                  "the path contains a NUL character"));
  }
  fs::path file = fs::canonical(joined, ec);
  if (ec) return base::fail(index_error("rust.index.error.resolve_media_file_failed", joined.string(), ec.message()));
  if (!base::path_lies_within(root, file)) {
    return base::fail(index_error("rust.index.error.media_file_outside_workspace", file.string()));
  }
  if (!fs::is_regular_file(fs::symlink_status(file, ec))) {
    return base::fail(index_error("rust.index.error.media_file_missing", file.string()));
  }
  auto media_type = media_type_for_extension(lowercase_extension(file));
  if (!media_type) return base::fail(index_error("rust.index.error.unsupported_media_file", file.string()));
  return CheckedMediaFile{std::move(root), std::move(file), std::string(*media_type)};
}

// Opens an existing, prepared database file. Errors: `rust.index.error.open_sqlite_database_failed`.
base::Result<base::Connection> open_index_database(const fs::path& path) {
  auto connection = base::Connection::open(path);
  if (!connection) {
    return base::fail(index_error("rust.index.error.open_sqlite_database_failed", path.string(), connection.error().message));
  }
  return connection;
}

// The two prepared and opened workspace databases of a full index, with the workspace row repaired.
struct IndexDatabases {
  base::Connection database;
  base::Connection vector_database;
};

base::Result<IndexDatabases> open_index_databases(const fs::path& database, const fs::path& vector_database,
                                                  MediaIndexer& indexer, const models::WorkspaceRecord& workspace) {
  if (auto prepared = base::prepare_database(database, base::MAIN_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  if (auto registered = base::ensure_sqlite_vec_extension(); !registered) return std::unexpected(registered.error());
  if (auto prepared = base::prepare_database(vector_database, base::VECTOR_SCHEMA_SQL); !prepared) {
    return std::unexpected(prepared.error());
  }
  auto main = open_index_database(database);
  if (!main) return std::unexpected(main.error());
  auto vectors = open_index_database(vector_database);
  if (!vectors) return std::unexpected(vectors.error());
  if (auto repaired = indexer.ensure_workspace_record(*main, workspace); !repaired) {
    return std::unexpected(repaired.error());
  }
  return IndexDatabases{std::move(*main), std::move(*vectors)};
}

}  // namespace

MediaIndexOptions media_index_options_from_setting(const std::optional<nlohmann::json>& indexing_setting) {
  MediaIndexOptions options;
  if (indexing_setting && indexing_setting->is_object()) {
    const auto found = indexing_setting->find("autoVideoUnderstanding");
    if (found != indexing_setting->end() && found->is_boolean()) options.video_understanding = found->get<bool>();
  }
  return options;
}

base::Result<MediaIndexOptions> load_media_index_options() {
  auto setting = get_config_value("settings.indexing");
  if (!setting) return std::unexpected(setting.error());
  return media_index_options_from_setting(*setting);
}

base::Result<BatchIndexResult> create_workspace_file_index(const FileIndexRequest& request) {
  auto workspace = models::get_workspace_by_id(request.app_database, request.workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  auto database = resolve_workspace_db_path(workspace->local_path);
  if (!database) return std::unexpected(database.error());
  auto vector_database = resolve_workspace_vector_db_path(workspace->local_path);
  if (!vector_database) return std::unexpected(vector_database.error());

  auto checked = check_media_file(workspace->local_path, request.relative_path);
  if (!checked) return std::unexpected(checked.error());
  if (request.indexer == nullptr) return base::fail(media_indexer_unavailable_error());
  auto ffmpeg = request.find_ffmpeg ? request.find_ffmpeg() : ffmpeg_path();
  if (!ffmpeg) return std::unexpected(ffmpeg.error());

  const std::int32_t id = workspace->id;
  const std::int32_t budget = index_step_budget(checked->media_type, request.options);
  const std::string& relative_path = request.relative_path;
  auto progress = [&](std::string phase, IndexProgressCounts counts, std::optional<std::string> file,
                      std::optional<std::string> media_type, std::string_view label,
                      std::optional<std::string> message = std::nullopt) {
    counts.discovered = 1;
    counts.total_steps = budget;
    return make_workspace_index_progress(id, std::move(phase), counts, std::move(file), std::move(media_type),
                                         base::translate(label), std::move(message));
  };

  if (auto sent = emit(request.emit_progress, progress("started", {}, relative_path, checked->media_type,
                                                       "rust.index.progress.preparing_media_files"));
      !sent) {
    return std::unexpected(sent.error());
  }

  BatchIndexResult result;
  result.workspace_id = id;
  result.discovered_count = 1;
  {
    auto databases = open_index_databases(*database, *vector_database, *request.indexer, *workspace);
    if (!databases) return std::unexpected(databases.error());
    if (auto sent = emit(request.emit_progress, progress("file_started", {}, relative_path, checked->media_type,
                                                         "rust.index.progress.preparing_file_index"));
        !sent) {
      return std::unexpected(sent.error());
    }
    const auto started = std::chrono::steady_clock::now();
    IndexStepTimings timings;
    MediaFileIndexJob job{*workspace,         checked->root, relative_path,
                          checked->file,      checked->media_type, *ffmpeg,
                          request.options,    &databases->database, &databases->vector_database,
                          request.emit_progress, &timings};
    auto indexed = request.indexer->index_media_file(job);
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count();
    VELTRA_LOG_DEBUG(kTarget, "Index task duration summary: file=" + checked->file.string() +
                                  ", completed=" + (indexed ? "true" : "false") +
                                  ", total_elapsed_ms=" + std::to_string(elapsed) + ", steps_json=" + timings.to_json());

    base::Result<void> sent;
    if (indexed) {
      result.indexed_count = 1;
      (indexed->updated_existing ? result.updated_count : result.created_count) = 1;
      sent = emit(request.emit_progress,
                  progress("file_completed", {.indexed = 1, .completed_steps = budget}, indexed->file.relative_path,
                           indexed->file.media_type, "rust.index.progress.indexed_media_file"));
      result.items.push_back(std::move(indexed->file));
    } else {
      result.failed_count = 1;
      result.failures.push_back({relative_path, indexed.error().message});
      sent = emit(request.emit_progress,
                  progress("file_failed", {.failed = 1, .completed_steps = budget}, relative_path, checked->media_type,
                           "rust.index.progress.index_step_failed", indexed.error().message));
    }
    if (!sent) return std::unexpected(sent.error());
  }  // both connections close here

  if (auto sent = emit(request.emit_progress,
                       progress("completed",
                                {.indexed = result.indexed_count, .failed = result.failed_count, .completed_steps = budget},
                                relative_path, std::nullopt, "rust.index.progress.index_complete"));
      !sent) {
    return std::unexpected(sent.error());
  }
  if (result.failed_count > 0) {
    if (!result.failures.empty()) return base::fail(result.failures.front().message);
    return base::fail(base::translate("rust.index.error.create_media_index_failed"));
  }
  if (request.flush_import_analytics) request.flush_import_analytics(id);
  return result;
}

base::Result<BatchIndexResult> create_workspace_lightweight_indexes(const LightweightIndexRequest& request) {
  auto located = load_workspace_database(request.app_database, request.workspace_id);
  if (!located) return std::unexpected(located.error());
  auto root = canonical_workspace_root(located->workspace.local_path);
  if (!root) return std::unexpected(root.error());
  const fs::path folder(located->workspace.local_path);

  std::vector<fs::path> files;
  files.reserve(request.relative_paths.size());
  for (const std::string& relative_path : request.relative_paths) {
    // The relative-path check would read "/abs/file.mp4" as "abs/file.mp4": refuse a rooted path first.
    const std::string_view trimmed = base::trim_white_space(relative_path);
    const bool rooted = !trimmed.empty() && (trimmed.front() == '/' || trimmed.front() == '\\');
    auto normalized = models::normalize_workspace_relative_path(relative_path);
    if (rooted || !normalized) {
      return base::fail(index_error("rust.index.error.media_file_outside_workspace", (folder / relative_path).string()));
    }
    // A symbolic link on the way may still lead out: compare the resolved form with the root.
    std::error_code ec;
    const fs::path resolved = fs::weakly_canonical(*root / *normalized, ec);
    if (ec || !base::path_lies_within(*root, resolved)) {
      return base::fail(index_error("rust.index.error.media_file_outside_workspace",
                                    (ec ? *root / *normalized : resolved).string()));
    }
    files.push_back(folder / *normalized);
  }
  if (request.indexer == nullptr) return base::fail(media_indexer_unavailable_error());

  LightweightIndexJob job{located->workspace.id, located->workspace.local_path, located->database, std::move(files),
                          request.emit_progress};
  auto result = request.indexer->index_workspace_lightweight(job);
  if (!result) return std::unexpected(result.error());
  if (request.flush_import_analytics) request.flush_import_analytics(located->workspace.id);
  return result;
}

base::Result<BatchIndexResult> create_workspace_indexes(const fs::path& app_database, std::int32_t workspace_id,
                                                        MediaIndexer* indexer, const IndexProgressSink& emit_progress) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  if (indexer == nullptr) return base::fail(media_indexer_unavailable_error());
  return indexer->index_workspace_media(WorkspaceIndexJob{std::move(*workspace), emit_progress});
}

base::Result<std::optional<IndexedMediaAsset>> get_workspace_media_index_asset(const fs::path& app_database,
                                                                               std::int32_t workspace_id,
                                                                               std::string_view relative_path) {
  auto located = load_workspace_database(app_database, workspace_id);
  if (!located) return std::unexpected(located.error());
  auto stored = models::load_indexed_media_asset(located->database, located->workspace.id, relative_path);
  if (!stored) return std::unexpected(stored.error());
  if (!*stored) return std::optional<IndexedMediaAsset>{};
  models::IndexedMediaAssetRecord& record = **stored;
  auto media_file_id = to_i32(record.media_file_id);
  if (!media_file_id) return std::unexpected(media_file_id.error());
  std::optional<std::int32_t> duration_ms;
  if (record.duration_ms) {
    auto narrowed = to_i32(*record.duration_ms);
    if (!narrowed) return std::unexpected(narrowed.error());
    duration_ms = *narrowed;
  }
  return std::optional<IndexedMediaAsset>{IndexedMediaAsset{*media_file_id, std::move(record.relative_path),
                                                            std::move(record.media_type), duration_ms,
                                                            std::move(record.derived_audio_path),
                                                            std::move(record.metadata)}};
}

base::Result<std::vector<std::string>> list_indexed_workspace_media_paths(const fs::path& app_database,
                                                                          std::int32_t workspace_id) {
  auto located = load_workspace_database(app_database, workspace_id);
  if (!located) return std::unexpected(located.error());
  auto connection = models::open_media_files_database(located->database);
  if (!connection) return std::unexpected(connection.error());
  return models::list_indexed_media_relative_paths(*connection, located->workspace.id);
}

}  // namespace veltra::core
