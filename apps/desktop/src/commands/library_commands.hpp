// The library commands of a workspace's indexed media: the shots of a video (list, mark, unmark,
// search), its automatic highlights (list, delete) and the workspace's highlight files, the indexes
// the front end waits for (one file, a lightweight selection, the whole workspace) and the read side
// of the index (one file's asset, the indexed paths). Each reads its arguments, calls libs/core and
// turns records into the front end's form; the application database is the one of this process.
//
// The media indexer and the text embedder are managed states (`core::MediaIndexer`,
// `core::TextEmbedder`) that the application registers when the build has them; without them the
// indexing commands and the shot search answer texts that say so.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bindings/app_context.hpp"
#include "commands/command_records.hpp"
#include "veltra/base/errors/result.hpp"
#include "veltra/core/indexing/index_records.hpp"
#include "veltra/models/highlights/highlight_store.hpp"
#include "veltra/models/shots/video_shot_store.hpp"

namespace veltra::desktop::commands {

// A stored shot in the front end's form: ids and times narrowed to their low 32 bits, the frame text
// cleaned up (`core::clean_shot_ocr_text`), the subject type, emotion and people count left out.
WorkspaceVideoShot to_workspace_video_shot(const models::VideoShotRecord& shot);

// A stored highlight in the front end's form: times in milliseconds (fractions kept). Errors:
// "out of range integral type conversion attempted" for an id beyond 32 bits.
base::Result<WorkspaceVideoHighlight> to_workspace_video_highlight(const models::HighlightRow& row);

// Commands; errors are the texts of libs/core unchanged.
base::Result<std::vector<WorkspaceVideoShot>> list_workspace_video_shots(std::int32_t workspace_id,
                                                                         const std::string& relative_path);
base::Result<std::int32_t> mark_workspace_video_shots_highlighted(std::int32_t workspace_id,
                                                                  const std::string& relative_path,
                                                                  const std::vector<std::int32_t>& shot_ids);
base::Result<std::int32_t> unmark_workspace_video_shots_highlighted(std::int32_t workspace_id,
                                                                    const std::string& relative_path,
                                                                    const std::vector<std::int32_t>& shot_ids);
base::Result<std::vector<WorkspaceVideoShot>> search_workspace_video_shots(bindings::AppContext& app,
                                                                           std::int32_t workspace_id,
                                                                           const std::string& relative_path,
                                                                           const std::string& query);

base::Result<std::vector<WorkspaceVideoHighlight>> list_workspace_video_highlights(std::int32_t workspace_id,
                                                                                   const std::string& relative_path);
base::Result<std::int32_t> delete_workspace_video_highlights(std::int32_t workspace_id, const std::string& relative_path,
                                                             const std::vector<std::int32_t>& highlight_ids);
base::Result<std::vector<WorkspaceHighlightFile>> list_workspace_highlight_files(std::int32_t workspace_id);

base::Result<core::BatchIndexResult> create_workspace_indexes(bindings::AppContext& app, std::int32_t workspace_id);
base::Result<core::BatchIndexResult> create_workspace_file_index(bindings::AppContext& app, std::int32_t workspace_id,
                                                                 const std::string& relative_path);
base::Result<core::BatchIndexResult> create_workspace_lightweight_indexes(
    bindings::AppContext& app, std::int32_t workspace_id, const std::vector<std::string>& relative_paths);
base::Result<std::vector<std::string>> list_indexed_workspace_media_paths(std::int32_t workspace_id);
base::Result<std::optional<core::IndexedMediaAsset>> get_workspace_media_index_asset(std::int32_t workspace_id,
                                                                                     const std::string& relative_path);

}  // namespace veltra::desktop::commands
