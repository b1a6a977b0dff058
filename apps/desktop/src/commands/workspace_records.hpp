// Records of the workspace commands: the result of creating a workspace, video cards, category
// videos, shots, highlights and highlight files. Result records, written for the front end.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"
#include "veltra/models/workspace_records.hpp"

namespace veltra::desktop::commands {

// The workspace that `create_workspace` returns, and whether an existing workspace was opened instead of a new one made.
struct CreateWorkspaceResult {
  veltra::models::WorkspaceRecord workspace;
  bool opened_existing = false;
};
constexpr auto describe_type(std::type_identity<CreateWorkspaceResult>) {
  using namespace veltra::core;
  return record<CreateWorkspaceResult>("CreateWorkspaceResult")
      .fields(required_field("workspace", &CreateWorkspaceResult::workspace),
              required_field("openedExisting", &CreateWorkspaceResult::opened_existing));
}

// WorkspaceVideoCard.
struct WorkspaceVideoCard {
  std::string relative_path;
  std::optional<double> duration_ms;
  std::optional<std::string> thumbnail_path;
  std::optional<std::string> creator_name;
};
constexpr auto describe_type(std::type_identity<WorkspaceVideoCard>) {
  using namespace veltra::core;
  return record<WorkspaceVideoCard>("WorkspaceVideoCard")
      .fields(required_field("relativePath", &WorkspaceVideoCard::relative_path),
              required_field("durationMs", &WorkspaceVideoCard::duration_ms),
              required_field("thumbnailPath", &WorkspaceVideoCard::thumbnail_path),
              required_field("creatorName", &WorkspaceVideoCard::creator_name))
      .doc(" Poster metadata for a recently opened workspace video, resolved on demand.");
}

// A workspace video with its thumbnail, size, duration, content type, categories and scenes.
struct WorkspaceCategoryVideo {
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string file_name;
  std::optional<std::string> thumbnail_path;
  std::optional<double> file_size_bytes;
  std::optional<double> duration_ms;
  std::optional<std::string> content_type;
  std::vector<std::string> categories;
  std::vector<std::string> scenes;
};
constexpr auto describe_type(std::type_identity<WorkspaceCategoryVideo>) {
  using namespace veltra::core;
  return record<WorkspaceCategoryVideo>("WorkspaceCategoryVideo")
      .fields(required_field("mediaFileId", &WorkspaceCategoryVideo::media_file_id),
              required_field("relativePath", &WorkspaceCategoryVideo::relative_path),
              required_field("fileName", &WorkspaceCategoryVideo::file_name),
              required_field("thumbnailPath", &WorkspaceCategoryVideo::thumbnail_path),
              required_field("fileSizeBytes", &WorkspaceCategoryVideo::file_size_bytes),
              required_field("durationMs", &WorkspaceCategoryVideo::duration_ms),
              required_field("contentType", &WorkspaceCategoryVideo::content_type),
              required_field("categories", &WorkspaceCategoryVideo::categories),
              required_field("scenes", &WorkspaceCategoryVideo::scenes));
}

// One shot of a video: its index and time range, its recognised speech, whether it is highlighted, the results of visual understanding (each optional), its thumbnail and the face clusters seen in it.
struct WorkspaceVideoShot {
  std::int32_t id = 0;
  std::int32_t shot_index = 0;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::optional<std::string> asr_text;
  bool is_highlighted = false;
  std::optional<std::string> segment_source;
  std::optional<std::string> summary;
  std::optional<std::string> scene_primary;
  std::optional<std::string> primary_action;
  std::optional<std::string> shot_size;
  std::optional<std::string> ocr_text;
  std::optional<std::string> schema_version;
  std::optional<std::string> visual_model;
  std::optional<std::string> thumbnail_path;
  std::vector<std::int32_t> face_cluster_ids;
};
constexpr auto describe_type(std::type_identity<WorkspaceVideoShot>) {
  using namespace veltra::core;
  return record<WorkspaceVideoShot>("WorkspaceVideoShot")
      .fields(required_field("id", &WorkspaceVideoShot::id),
              required_field("shotIndex", &WorkspaceVideoShot::shot_index),
              required_field("startMs", &WorkspaceVideoShot::start_ms),
              required_field("endMs", &WorkspaceVideoShot::end_ms),
              required_field("asrText", &WorkspaceVideoShot::asr_text),
              required_field("isHighlighted", &WorkspaceVideoShot::is_highlighted),
              optional_field("segmentSource", &WorkspaceVideoShot::segment_source).write(WriteRule::omit_if_absent),
              optional_field("summary", &WorkspaceVideoShot::summary).write(WriteRule::omit_if_absent),
              optional_field("scenePrimary", &WorkspaceVideoShot::scene_primary).write(WriteRule::omit_if_absent),
              optional_field("primaryAction", &WorkspaceVideoShot::primary_action).write(WriteRule::omit_if_absent),
              optional_field("shotSize", &WorkspaceVideoShot::shot_size).write(WriteRule::omit_if_absent),
              optional_field("ocrText", &WorkspaceVideoShot::ocr_text).write(WriteRule::omit_if_absent),
              optional_field("schemaVersion", &WorkspaceVideoShot::schema_version).write(WriteRule::omit_if_absent),
              optional_field("visualModel", &WorkspaceVideoShot::visual_model).write(WriteRule::omit_if_absent),
              required_field("thumbnailPath", &WorkspaceVideoShot::thumbnail_path),
              required_field("faceClusterIds", &WorkspaceVideoShot::face_cluster_ids));
}

// A highlight of a video: its time range, score and type, its title and reason and its partial scores (each or null), and its source.
struct WorkspaceVideoHighlight {
  std::int32_t id = 0;
  double start_ms = 0;
  double end_ms = 0;
  double score = 0;
  std::string highlight_type;
  std::optional<std::string> title;
  std::optional<std::string> reason;
  std::optional<double> content_score;
  std::optional<double> emotion_score;
  std::optional<double> audio_score;
  std::optional<double> visual_score;
  std::optional<double> novelty_score;
  std::optional<double> context_score;
  std::optional<double> social_score;
  std::optional<double> reaction_score;
  std::string source;
};
constexpr auto describe_type(std::type_identity<WorkspaceVideoHighlight>) {
  using namespace veltra::core;
  return record<WorkspaceVideoHighlight>("WorkspaceVideoHighlight")
      .fields(required_field("id", &WorkspaceVideoHighlight::id),
              required_field("startMs", &WorkspaceVideoHighlight::start_ms),
              required_field("endMs", &WorkspaceVideoHighlight::end_ms),
              required_field("score", &WorkspaceVideoHighlight::score),
              required_field("highlightType", &WorkspaceVideoHighlight::highlight_type),
              required_field("title", &WorkspaceVideoHighlight::title),
              required_field("reason", &WorkspaceVideoHighlight::reason),
              required_field("contentScore", &WorkspaceVideoHighlight::content_score),
              required_field("emotionScore", &WorkspaceVideoHighlight::emotion_score),
              required_field("audioScore", &WorkspaceVideoHighlight::audio_score),
              required_field("visualScore", &WorkspaceVideoHighlight::visual_score),
              required_field("noveltyScore", &WorkspaceVideoHighlight::novelty_score),
              required_field("contextScore", &WorkspaceVideoHighlight::context_score),
              required_field("socialScore", &WorkspaceVideoHighlight::social_score),
              required_field("reactionScore", &WorkspaceVideoHighlight::reaction_score),
              required_field("source", &WorkspaceVideoHighlight::source));
}

// A media file with its highlights.
struct WorkspaceHighlightFile {
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string file_name;
  std::string file_path;
  std::vector<WorkspaceVideoHighlight> highlights;
};
constexpr auto describe_type(std::type_identity<WorkspaceHighlightFile>) {
  using namespace veltra::core;
  return record<WorkspaceHighlightFile>("WorkspaceHighlightFile")
      .fields(required_field("mediaFileId", &WorkspaceHighlightFile::media_file_id),
              required_field("relativePath", &WorkspaceHighlightFile::relative_path),
              required_field("fileName", &WorkspaceHighlightFile::file_name),
              required_field("filePath", &WorkspaceHighlightFile::file_path),
              required_field("highlights", &WorkspaceHighlightFile::highlights));
}

}  // namespace veltra::desktop::commands
