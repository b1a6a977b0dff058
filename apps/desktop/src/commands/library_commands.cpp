// The library commands over libs/core's workspace media operations.
#include "commands/library_commands.hpp"

#include <nlohmann/json.hpp>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/core/indexing/media_indexer.hpp"
#include "veltra/core/search/shot_search_query.hpp"
#include "veltra/core/workspace_media/media_index_commands.hpp"
#include "veltra/core/workspace_media/video_highlights.hpp"
#include "veltra/core/workspace_media/video_shots.hpp"

namespace veltra::desktop::commands {

namespace {

constexpr std::string_view kIndexProgressEvent = "workspace-index-progress";

// The low 32 bits, as the front end's 32-bit fields carry a shot's numbers.
std::int32_t low_32_bits(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

std::vector<WorkspaceVideoShot> to_workspace_video_shots(const std::vector<models::VideoShotRecord>& shots) {
  std::vector<WorkspaceVideoShot> out;
  out.reserve(shots.size());
  for (const models::VideoShotRecord& shot : shots) out.push_back(to_workspace_video_shot(shot));
  return out;
}

core::IndexProgressSink progress_sink(bindings::AppContext& app) {
  return [&app](const core::WorkspaceIndexProgress& progress) -> base::Result<void> {
    if (!app.emit_event) return {};
    nlohmann::json payload;
    try {
      payload = nlohmann::json::parse(base::write_json(progress));
    } catch (const nlohmann::json::exception& failure) {
      return base::fail(std::string("Failed to emit workspace index progress event: ") + failure.what());
    }
    app.emit_event(kIndexProgressEvent, std::move(payload));
    return {};
  };
}

}  // namespace

WorkspaceVideoShot to_workspace_video_shot(const models::VideoShotRecord& shot) {
  return {low_32_bits(shot.id),       low_32_bits(shot.shot_index),
          low_32_bits(shot.start_ms), low_32_bits(shot.end_ms),
          shot.asr_text,              shot.is_highlighted,
          shot.segment_source,        shot.summary,
          shot.scene_primary,         shot.primary_action,
          shot.shot_size,             core::clean_shot_ocr_text(shot.ocr_text),
          shot.schema_version,        shot.visual_model,
          shot.thumbnail_path,        shot.face_cluster_ids};
}

base::Result<WorkspaceVideoHighlight> to_workspace_video_highlight(const models::HighlightRow& row) {
  auto id = core::to_i32(row.id);
  if (!id) return std::unexpected(id.error());
  return WorkspaceVideoHighlight{*id,
                                 row.start_time * 1000.0,
                                 row.end_time * 1000.0,
                                 row.score,
                                 row.highlight_type,
                                 row.title,
                                 row.reason,
                                 row.content_score,
                                 row.emotion_score,
                                 row.audio_score,
                                 row.visual_score,
                                 row.novelty_score,
                                 row.context_score,
                                 row.social_score,
                                 row.reaction_score,
                                 row.source};
}

base::Result<std::vector<WorkspaceVideoShot>> list_workspace_video_shots(std::int32_t workspace_id,
                                                                         const std::string& relative_path) {
  auto shots = core::list_workspace_video_shots(base::app_database_path(), workspace_id, relative_path);
  if (!shots) return std::unexpected(shots.error());
  return to_workspace_video_shots(*shots);
}

base::Result<std::int32_t> mark_workspace_video_shots_highlighted(std::int32_t workspace_id,
                                                                  const std::string& relative_path,
                                                                  const std::vector<std::int32_t>& shot_ids) {
  return core::set_workspace_video_shots_highlighted(base::app_database_path(), workspace_id, relative_path, shot_ids,
                                                     true);
}

base::Result<std::int32_t> unmark_workspace_video_shots_highlighted(std::int32_t workspace_id,
                                                                    const std::string& relative_path,
                                                                    const std::vector<std::int32_t>& shot_ids) {
  return core::set_workspace_video_shots_highlighted(base::app_database_path(), workspace_id, relative_path, shot_ids,
                                                     false);
}

base::Result<std::vector<WorkspaceVideoShot>> search_workspace_video_shots(bindings::AppContext& app,
                                                                           std::int32_t workspace_id,
                                                                           const std::string& relative_path,
                                                                           const std::string& query) {
  const std::shared_ptr<core::TextEmbedder> embedder = app.states->get<core::TextEmbedder>();
  auto shots = core::search_workspace_video_shots(base::app_database_path(), workspace_id, relative_path, query,
                                                  embedder.get());
  if (!shots) return std::unexpected(shots.error());
  return to_workspace_video_shots(*shots);
}

base::Result<std::vector<WorkspaceVideoHighlight>> list_workspace_video_highlights(std::int32_t workspace_id,
                                                                                   const std::string& relative_path) {
  auto rows = core::list_workspace_video_highlights(base::app_database_path(), workspace_id, relative_path);
  if (!rows) return std::unexpected(rows.error());
  std::vector<WorkspaceVideoHighlight> highlights;
  highlights.reserve(rows->size());
  for (const models::HighlightRow& row : *rows) {
    auto highlight = to_workspace_video_highlight(row);
    if (!highlight) return std::unexpected(highlight.error());
    highlights.push_back(std::move(*highlight));
  }
  return highlights;
}

base::Result<std::int32_t> delete_workspace_video_highlights(std::int32_t workspace_id, const std::string& relative_path,
                                                             const std::vector<std::int32_t>& highlight_ids) {
  return core::delete_workspace_video_highlights(base::app_database_path(), workspace_id, relative_path, highlight_ids);
}

base::Result<std::vector<WorkspaceHighlightFile>> list_workspace_highlight_files(std::int32_t workspace_id) {
  auto groups = core::list_workspace_highlight_files(base::app_database_path(), workspace_id);
  if (!groups) return std::unexpected(groups.error());
  std::vector<WorkspaceHighlightFile> files;
  files.reserve(groups->size());
  for (core::HighlightFileGroup& group : *groups) {
    WorkspaceHighlightFile file{group.media_file_id, std::move(group.relative_path), std::move(group.file_name),
                                std::move(group.file_path), {}};
    for (const models::HighlightRow& row : group.highlights) {
      auto highlight = to_workspace_video_highlight(row);
      if (!highlight) return std::unexpected(highlight.error());
      file.highlights.push_back(std::move(*highlight));
    }
    files.push_back(std::move(file));
  }
  return files;
}

base::Result<core::BatchIndexResult> create_workspace_indexes(bindings::AppContext& app, std::int32_t workspace_id) {
  const std::shared_ptr<core::MediaIndexer> indexer = app.states->get<core::MediaIndexer>();
  return core::create_workspace_indexes(base::app_database_path(), workspace_id, indexer.get(), progress_sink(app));
}

base::Result<core::BatchIndexResult> create_workspace_file_index(bindings::AppContext& app, std::int32_t workspace_id,
                                                                 const std::string& relative_path) {
  auto options = core::load_media_index_options();
  if (!options) return std::unexpected(options.error());
  const std::shared_ptr<core::MediaIndexer> indexer = app.states->get<core::MediaIndexer>();
  core::FileIndexRequest request;
  request.app_database = base::app_database_path();
  request.workspace_id = workspace_id;
  request.relative_path = relative_path;
  request.options = std::move(*options);
  request.indexer = indexer.get();
  request.emit_progress = progress_sink(app);
  return core::create_workspace_file_index(request);
}

base::Result<core::BatchIndexResult> create_workspace_lightweight_indexes(
    bindings::AppContext& app, std::int32_t workspace_id, const std::vector<std::string>& relative_paths) {
  const std::shared_ptr<core::MediaIndexer> indexer = app.states->get<core::MediaIndexer>();
  core::LightweightIndexRequest request;
  request.app_database = base::app_database_path();
  request.workspace_id = workspace_id;
  request.relative_paths = relative_paths;
  request.indexer = indexer.get();
  request.emit_progress = progress_sink(app);
  return core::create_workspace_lightweight_indexes(request);
}

base::Result<std::vector<std::string>> list_indexed_workspace_media_paths(std::int32_t workspace_id) {
  return core::list_indexed_workspace_media_paths(base::app_database_path(), workspace_id);
}

base::Result<std::optional<core::IndexedMediaAsset>> get_workspace_media_index_asset(std::int32_t workspace_id,
                                                                                     const std::string& relative_path) {
  return core::get_workspace_media_index_asset(base::app_database_path(), workspace_id, relative_path);
}

}  // namespace veltra::desktop::commands
