// Records that the desktop commands return or take and that belong to no library: workspace video
// cards, category videos, shots and highlights, the media state and audio diagnosis of a workspace
// video, the bounds of the login windows, and the hotwords that the dazozo command loads.
//
// Invariants: keys are camelCase; unknown keys are skipped. A shot's eight descriptive texts are left
// out of its JSON when absent; every other absent value is written as null. Durations and sizes are
// 64-bit floats, null where unknown; shot positions are signed 32-bit milliseconds, highlight
// positions 64-bit floats (NaN and infinities written as null).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::desktop::commands {

// The workspace that `create_workspace` returns, and whether an existing one was opened.
struct CreateWorkspaceResult {
  models::WorkspaceRecord workspace{};
  bool opened_existing = false;
  bool operator==(const CreateWorkspaceResult&) const = default;
};
constexpr auto describe_type(std::type_identity<CreateWorkspaceResult>) {
  using namespace veltra::base;
  using R = CreateWorkspaceResult;
  return record<R>("CreateWorkspaceResult")
      .fields(required_field("workspace", &R::workspace),
              required_field("openedExisting", &R::opened_existing));
}

struct WorkspaceVideoCard {
  std::string relative_path;
  std::optional<double> duration_ms;
  std::optional<std::string> thumbnail_path;
  std::optional<std::string> creator_name;
  bool operator==(const WorkspaceVideoCard&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceVideoCard>) {
  using namespace veltra::base;
  using R = WorkspaceVideoCard;
  return record<R>("WorkspaceVideoCard")
      .fields(required_field("relativePath", &R::relative_path),
              optional_field("durationMs", &R::duration_ms),
              optional_field("thumbnailPath", &R::thumbnail_path),
              optional_field("creatorName", &R::creator_name))
      .doc("Poster metadata for a recently opened workspace video, resolved on demand.");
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
  bool operator==(const WorkspaceCategoryVideo&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceCategoryVideo>) {
  using namespace veltra::base;
  using R = WorkspaceCategoryVideo;
  return record<R>("WorkspaceCategoryVideo")
      .fields(required_field("mediaFileId", &R::media_file_id),
              required_field("relativePath", &R::relative_path),
              required_field("fileName", &R::file_name),
              optional_field("thumbnailPath", &R::thumbnail_path),
              optional_field("fileSizeBytes", &R::file_size_bytes),
              optional_field("durationMs", &R::duration_ms),
              optional_field("contentType", &R::content_type),
              required_field("categories", &R::categories),
              required_field("scenes", &R::scenes));
}

// One shot of a video: its range, speech, highlight mark, visual understanding, thumbnail and faces.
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
  bool operator==(const WorkspaceVideoShot&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceVideoShot>) {
  using namespace veltra::base;
  using R = WorkspaceVideoShot;
  return record<R>("WorkspaceVideoShot")
      .fields(required_field("id", &R::id),
              required_field("shotIndex", &R::shot_index),
              required_field("startMs", &R::start_ms),
              required_field("endMs", &R::end_ms),
              optional_field("asrText", &R::asr_text),
              required_field("isHighlighted", &R::is_highlighted),
              defaulted_field("segmentSource", &R::segment_source).write(WriteRule::omit_if_absent),
              defaulted_field("summary", &R::summary).write(WriteRule::omit_if_absent),
              defaulted_field("scenePrimary", &R::scene_primary).write(WriteRule::omit_if_absent),
              defaulted_field("primaryAction", &R::primary_action).write(WriteRule::omit_if_absent),
              defaulted_field("shotSize", &R::shot_size).write(WriteRule::omit_if_absent),
              defaulted_field("ocrText", &R::ocr_text).write(WriteRule::omit_if_absent),
              defaulted_field("schemaVersion", &R::schema_version).write(WriteRule::omit_if_absent),
              defaulted_field("visualModel", &R::visual_model).write(WriteRule::omit_if_absent),
              optional_field("thumbnailPath", &R::thumbnail_path),
              required_field("faceClusterIds", &R::face_cluster_ids));
}

// A highlight of a video: its range, score, type, title, reason, partial scores and source.
struct WorkspaceVideoHighlight {
  std::int32_t id = 0;
  double start_ms = 0.0;
  double end_ms = 0.0;
  double score = 0.0;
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
  bool operator==(const WorkspaceVideoHighlight&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceVideoHighlight>) {
  using namespace veltra::base;
  using R = WorkspaceVideoHighlight;
  return record<R>("WorkspaceVideoHighlight")
      .fields(required_field("id", &R::id),
              required_field("startMs", &R::start_ms),
              required_field("endMs", &R::end_ms),
              required_field("score", &R::score),
              required_field("highlightType", &R::highlight_type),
              optional_field("title", &R::title),
              optional_field("reason", &R::reason),
              optional_field("contentScore", &R::content_score),
              optional_field("emotionScore", &R::emotion_score),
              optional_field("audioScore", &R::audio_score),
              optional_field("visualScore", &R::visual_score),
              optional_field("noveltyScore", &R::novelty_score),
              optional_field("contextScore", &R::context_score),
              optional_field("socialScore", &R::social_score),
              optional_field("reactionScore", &R::reaction_score),
              required_field("source", &R::source));
}

// A media file with its highlights.
struct WorkspaceHighlightFile {
  std::int32_t media_file_id = 0;
  std::string relative_path;
  std::string file_name;
  std::string file_path;
  std::vector<WorkspaceVideoHighlight> highlights;
  bool operator==(const WorkspaceHighlightFile&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceHighlightFile>) {
  using namespace veltra::base;
  using R = WorkspaceHighlightFile;
  return record<R>("WorkspaceHighlightFile")
      .fields(required_field("mediaFileId", &R::media_file_id),
              required_field("relativePath", &R::relative_path),
              required_field("fileName", &R::file_name),
              required_field("filePath", &R::file_path),
              required_field("highlights", &R::highlights));
}

// Whether a workspace video's media is available, with the task, status and error that concern it.
struct VideoMediaState {
  bool available = false;
  std::optional<std::string> task_id;
  std::string status;
  std::optional<std::string> error;
  bool operator==(const VideoMediaState&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoMediaState>) {
  using namespace veltra::base;
  using R = VideoMediaState;
  return record<R>("VideoMediaState")
      .fields(required_field("available", &R::available),
              optional_field("taskId", &R::task_id),
              required_field("status", &R::status),
              optional_field("error", &R::error));
}

struct AudioStreamDiagnostic {
  std::optional<std::string> codec;
  std::optional<std::uint32_t> sample_rate;
  std::optional<std::uint16_t> channels;
  bool operator==(const AudioStreamDiagnostic&) const = default;
};
constexpr auto describe_type(std::type_identity<AudioStreamDiagnostic>) {
  using namespace veltra::base;
  using R = AudioStreamDiagnostic;
  return record<R>("AudioStreamDiagnostic")
      .fields(optional_field("codec", &R::codec),
              optional_field("sampleRate", &R::sample_rate),
              optional_field("channels", &R::channels))
      .doc("Summarizes a workspace video's audio streams so the player can flag files" "\n"
           "whose audio the embedded WebView cannot decode.");
}

// A report on a workspace video's file, container and audio streams.
struct VideoAudioDiagnostic {
  std::string file_name;
  std::string relative_path;
  double size_bytes = 0.0;
  std::optional<std::string> container;
  std::optional<std::string> container_brand;
  std::optional<double> duration_ms;
  std::vector<AudioStreamDiagnostic> audio_streams;
  std::optional<std::string> source_url;
  bool operator==(const VideoAudioDiagnostic&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoAudioDiagnostic>) {
  using namespace veltra::base;
  using R = VideoAudioDiagnostic;
  return record<R>("VideoAudioDiagnostic")
      .fields(required_field("fileName", &R::file_name),
              required_field("relativePath", &R::relative_path),
              required_field("sizeBytes", &R::size_bytes),
              optional_field("container", &R::container),
              optional_field("containerBrand", &R::container_brand),
              optional_field("durationMs", &R::duration_ms),
              required_field("audioStreams", &R::audio_streams),
              optional_field("sourceUrl", &R::source_url));
}

// The position and size of a web login window.
struct WebLoginBounds {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  bool operator==(const WebLoginBounds&) const = default;
};
constexpr auto describe_type(std::type_identity<WebLoginBounds>) {
  using namespace veltra::base;
  using R = WebLoginBounds;
  return record<R>("WebLoginBounds")
      .fields(required_field("x", &R::x),
              required_field("y", &R::y),
              required_field("width", &R::width),
              required_field("height", &R::height));
}

// The position and size of the Xiaohongshu login window.
struct XiaohongshuLoginBounds {
  double x = 0.0;
  double y = 0.0;
  double width = 0.0;
  double height = 0.0;
  bool operator==(const XiaohongshuLoginBounds&) const = default;
};
constexpr auto describe_type(std::type_identity<XiaohongshuLoginBounds>) {
  using namespace veltra::base;
  using R = XiaohongshuLoginBounds;
  return record<R>("XiaohongshuLoginBounds")
      .fields(required_field("x", &R::x),
              required_field("y", &R::y),
              required_field("width", &R::width),
              required_field("height", &R::height));
}

// The hotwords that the command loaded and the path of the file that holds them.
struct DazozoHotwordSyncResult {
  std::string file_path;
  std::vector<std::string> hotwords;
  bool operator==(const DazozoHotwordSyncResult&) const = default;
};
constexpr auto describe_type(std::type_identity<DazozoHotwordSyncResult>) {
  using namespace veltra::base;
  using R = DazozoHotwordSyncResult;
  return record<R>("DazozoHotwordSyncResult")
      .fields(required_field("filePath", &R::file_path),
              required_field("hotwords", &R::hotwords));
}

}  // namespace veltra::desktop::commands

// Built once, in command_records.cpp.
VELTRA_EXTERN_RECORD(veltra::desktop::commands::CreateWorkspaceResult)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::WorkspaceVideoCard)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::WorkspaceCategoryVideo)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::WorkspaceVideoShot)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::WorkspaceVideoHighlight)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::WorkspaceHighlightFile)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::VideoMediaState)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::AudioStreamDiagnostic)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::VideoAudioDiagnostic)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::WebLoginBounds)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::XiaohongshuLoginBounds)
VELTRA_EXTERN_RECORD(veltra::desktop::commands::DazozoHotwordSyncResult)
