// Listing, highlighting and searching the shots of an indexed workspace video.
#include "veltra/core/workspace_media/video_shots.hpp"

#include <exception>
#include <limits>

#include "veltra/base/text/unicode.hpp"
#include "veltra/core/workspace_media/video_highlights.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxOcrScalars = 50;

std::string ascii_lower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return lower;
}

bool looks_like_leaked_reply(std::string_view kept) {
  if (kept.find("```") != std::string_view::npos) return true;
  if (ascii_lower(kept).find("this json object") != std::string::npos) return true;
  if (kept.find_first_of("{}") == std::string_view::npos) return false;
  const std::string lower = base::to_lower_full(kept);
  int fields = 0;
  for (std::string_view field : {"summary", "scene", "primary_action", "shot_size", "ocr_text"}) {
    if (lower.find(field) != std::string::npos) ++fields;
  }
  return fields >= 2;
}

// The workspace's two databases and the video id of `relative_path`, none when it is not indexed.
struct ShotVideo {
  fs::path vector_database;
  std::optional<std::int64_t> video_id;
};

base::Result<ShotVideo> find_shot_video(const fs::path& app_database, std::int32_t workspace_id,
                                        std::string_view relative_path) {
  auto workspace = models::get_workspace_by_id(app_database, workspace_id);
  if (!workspace) return std::unexpected(workspace.error());
  auto database = resolve_workspace_db_path(workspace->local_path);
  if (!database) return std::unexpected(database.error());
  auto vector_database = resolve_workspace_vector_db_path(workspace->local_path);
  if (!vector_database) return std::unexpected(vector_database.error());
  auto video_id = find_indexed_video_id(*database, workspace->id, relative_path);
  if (!video_id) return std::unexpected(video_id.error());
  return ShotVideo{std::move(*vector_database), *video_id};
}

}  // namespace

std::optional<std::string> clean_shot_ocr_text(const std::optional<std::string>& stored) {
  if (!stored) return std::nullopt;
  std::u32string scalars = base::decode_utf8(base::trim_white_space(*stored));
  if (scalars.size() > kMaxOcrScalars) scalars.resize(kMaxOcrScalars);
  std::string kept = base::encode_utf8(scalars);
  if (kept.empty() || looks_like_leaked_reply(kept)) return std::nullopt;
  return kept;
}

base::Result<std::vector<models::VideoShotRecord>> list_workspace_video_shots(const fs::path& app_database,
                                                                              std::int32_t workspace_id,
                                                                              std::string_view relative_path) {
  auto video = find_shot_video(app_database, workspace_id, relative_path);
  if (!video) return std::unexpected(video.error());
  if (!video->video_id) return std::vector<models::VideoShotRecord>{};
  return models::list_video_shots(video->vector_database, *video->video_id);
}

base::Result<std::int32_t> set_workspace_video_shots_highlighted(const fs::path& app_database,
                                                                 std::int32_t workspace_id,
                                                                 std::string_view relative_path,
                                                                 std::span<const std::int32_t> shot_ids,
                                                                 bool highlighted) {
  auto video = find_shot_video(app_database, workspace_id, relative_path);
  if (!video) return std::unexpected(video.error());
  if (!video->video_id) return base::fail(media_not_indexed_error());
  const std::vector<std::int64_t> ids(shot_ids.begin(), shot_ids.end());
  auto changed = models::set_shots_highlighted(video->vector_database, *video->video_id, ids, highlighted);
  if (!changed) return std::unexpected(changed.error());
  if (*changed < 0 || *changed > std::numeric_limits<std::int32_t>::max()) {
    return base::fail(models::persist_video_vectors_error(integral_conversion_error));
  }
  return static_cast<std::int32_t>(*changed);
}

base::Result<std::vector<models::VideoShotRecord>> search_workspace_video_shots(const fs::path& app_database,
                                                                                std::int32_t workspace_id,
                                                                                std::string_view relative_path,
                                                                                std::string_view query,
                                                                                TextEmbedder* embedder) {
  auto video = find_shot_video(app_database, workspace_id, relative_path);
  if (!video) return std::unexpected(video.error());
  if (!video->video_id) return std::vector<models::VideoShotRecord>{};
  if (auto valid = validate_shot_search_request(*video->video_id, query, shot_search_limit); !valid) {
    return std::unexpected(valid.error());
  }
  const std::string trimmed(base::trim_white_space(query));
  base::Result<std::vector<float>> embedding = std::vector<float>{};
  try {
    embedding = embed_shot_search_query(embedder, indexing_text_embedding_model, trimmed);
  } catch (const std::exception& failure) {
    return base::fail(shot_search_error("rust.search.shot.error.task_failed", failure.what()));
  }
  if (!embedding) return std::unexpected(embedding.error());
  auto shots = models::search_video_shots(video->vector_database, *embedding, *video->video_id, shot_search_limit,
                                          shot_search_max_distance);
  if (!shots) return base::fail(shot_search_error("rust.search.shot.error.database_failed", shots.error().message));
  return shots;
}

}  // namespace veltra::core
