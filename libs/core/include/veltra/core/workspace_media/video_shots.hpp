// The front end's view of the shots of an indexed workspace video (the shot records of the workspace's
// vector database): listing them, marking and unmarking highlights, searching them by meaning, and the
// clean-up of the text read from a shot's frames before it is shown.
//
// Invariants: a video is named by its exact `relative_path` metadata and must be indexed; its media
// file id is the video id of every shot operation. Listing and searching an unindexed path answer no
// shots; marking one fails with `media_not_indexed_error()`. Marking is all or nothing.
//
// Workload: each call loads the workspace, looks the video up in the workspace database and opens its
// own connection to the vector database; a search also embeds the query (seconds on a CPU), so it runs
// on a blocking worker.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/search/shot_search_query.hpp"
#include "veltra/models/shots/video_shot_store.hpp"

namespace veltra::core {

// Most shots one search returns, and the largest cosine distance of a kept shot.
inline constexpr std::uint32_t shot_search_limit = 50;
inline constexpr float shot_search_max_distance = 0.6F;

// The stored frame text as the front end shows it: trimmed, at most its first 50 Unicode scalar
// values; none when that is empty, holds "```", holds "this json object" (ASCII letter case ignored),
// or holds "{" or "}" and at least two of "summary", "scene", "primary_action", "shot_size", "ocr_text"
// (letter case ignored), which marks a model reply that leaked into the field.
std::optional<std::string> clean_shot_ocr_text(const std::optional<std::string>& stored);

// The shots of the indexed video `relative_path` of workspace `workspace_id` by shot index; empty when
// no indexed file has that path. Errors: the workspace lookup's, path resolution's and media lookup's
// texts; those of `models::list_video_shots`.
base::Result<std::vector<models::VideoShotRecord>> list_workspace_video_shots(const std::filesystem::path& app_database,
                                                                              std::int32_t workspace_id,
                                                                              std::string_view relative_path);

// Sets (`highlighted` true) or clears the highlight mark of the distinct `shot_ids` of the indexed
// video `relative_path` and returns how many were changed; [] answers 0 without a change. Errors: as
// the listing; `media_not_indexed_error()`; those of `models::set_shots_highlighted` (a shot of another
// video rolls everything back); `persist_video_vectors_error` of the range error for a count above
// 2^31 - 1.
base::Result<std::int32_t> set_workspace_video_shots_highlighted(const std::filesystem::path& app_database,
                                                                 std::int32_t workspace_id,
                                                                 std::string_view relative_path,
                                                                 std::span<const std::int32_t> shot_ids,
                                                                 bool highlighted);

// The shots of the indexed video `relative_path` nearest in meaning to `query` (trimmed), best first:
// at most `shot_search_limit`, within `shot_search_max_distance`; empty when the path is not indexed.
// `embedder` may be null (no embedder in this build). Errors: as the listing; those of
// `validate_shot_search_request`; `shot_search_error` of "rust.search.shot.error.task_failed" when the
// embedder throws, of "rust.search.shot.error.embedding_failed" when it fails, and of
// "rust.search.shot.error.database_failed" for any failure of the vector search.
base::Result<std::vector<models::VideoShotRecord>> search_workspace_video_shots(const std::filesystem::path& app_database,
                                                                                std::int32_t workspace_id,
                                                                                std::string_view relative_path,
                                                                                std::string_view query,
                                                                                TextEmbedder* embedder);

}  // namespace veltra::core
