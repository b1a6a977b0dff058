// The parameter records of the task kinds: each task execution keeps its parameters as one JSON text
// (`parameters_json` of `task_executions`, camelCase keys), which the kind's handler reads when the
// task runs and the task queue reads where it inspects a task (before a retry, for example). Also the
// media processing request, which is both a command argument and the parameters of a
// `media_processing` task. The export tasks hold their export requests (export_records.hpp).
//
// Invariants: `workspaceId` (signed 32-bit) is required in every parameter record; unknown keys are
// skipped, so keys merged in later (such as `_cliConfig`) and any key order or spacing do not disturb
// the readers. Fields of the kind "defaulted: absent" are std::optional members declared defaulted:
// absent, null and a missing trailing array element all leave them absent. Switches without a value
// are false; null for them is an error.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/export/export_records.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/core/remote_transcription/remote_transcription_options.hpp"
#include "veltra/models/video_notes/video_summary_options.hpp"

namespace veltra::core {

// --- Media processing request ---------------------------------------------------------------

// One media file of a workspace to process by a list of named operations.
struct MediaProcessingRequest {
  std::int32_t workspace_id = 0;
  std::string relative_path;
  std::vector<std::string> operations;
  bool force = false;
  bool rebuild = false;
  bool auto_transcribe = false;
  bool remote = false;
  std::optional<std::string> target_language;
  std::optional<std::string> language;
  // Settings of the command-line program, kept as they came (null when absent).
  base::JsonValue cli_config;
  bool operator==(const MediaProcessingRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<MediaProcessingRequest>) {
  return base::record<MediaProcessingRequest>("MediaProcessingRequest")
      .fields(base::required_field("workspaceId", &MediaProcessingRequest::workspace_id),
              base::required_field("relativePath", &MediaProcessingRequest::relative_path),
              base::required_field("operations", &MediaProcessingRequest::operations),
              base::required_field("force", &MediaProcessingRequest::force),
              base::required_field("rebuild", &MediaProcessingRequest::rebuild),
              base::required_field("autoTranscribe", &MediaProcessingRequest::auto_transcribe),
              base::required_field("remote", &MediaProcessingRequest::remote),
              base::optional_field("targetLanguage", &MediaProcessingRequest::target_language),
              base::optional_field("language", &MediaProcessingRequest::language),
              base::defaulted_field("_cliConfig", &MediaProcessingRequest::cli_config));
}

// --- Task parameters ----------------------------------------------------------------------------------

struct LocalTranscriptionTaskParameters {
  std::optional<std::string> ready_relative_path;
  std::optional<bool> favorites_remote_enabled;
  std::optional<bool> reuse_shared;
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  std::optional<std::string> summary_relative_path;
  bool favorites_settings = false;
  bool operator==(const LocalTranscriptionTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<LocalTranscriptionTaskParameters>) {
  using P = LocalTranscriptionTaskParameters;
  return base::record<P>("LocalTranscriptionTaskParameters")
      .fields(base::defaulted_field("readyRelativePath", &P::ready_relative_path),
              base::defaulted_field("favoritesRemoteEnabled", &P::favorites_remote_enabled),
              base::defaulted_field("reuseShared", &P::reuse_shared), base::required_field("workspaceId", &P::workspace_id),
              base::required_field("mediaFilePath", &P::media_file_path),
              base::defaulted_field("summaryRelativePath", &P::summary_relative_path),
              base::defaulted_field("favoritesSettings", &P::favorites_settings));
}

struct RemoteTranscriptionTaskParameters {
  std::optional<std::string> ready_relative_path;
  bool onboarding_demo = false;
  std::optional<bool> reuse_shared;
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  RemoteTranscriptionOptions options;
  bool favorites_settings = false;
  std::optional<std::string> summary_relative_path;
  bool operator==(const RemoteTranscriptionTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<RemoteTranscriptionTaskParameters>) {
  using P = RemoteTranscriptionTaskParameters;
  return base::record<P>("RemoteTranscriptionTaskParameters")
      .fields(base::defaulted_field("readyRelativePath", &P::ready_relative_path),
              base::defaulted_field("onboardingDemo", &P::onboarding_demo), base::defaulted_field("reuseShared", &P::reuse_shared),
              base::required_field("workspaceId", &P::workspace_id), base::required_field("mediaFilePath", &P::media_file_path),
              base::required_field("options", &P::options), base::defaulted_field("favoritesSettings", &P::favorites_settings),
              base::defaulted_field("summaryRelativePath", &P::summary_relative_path));
}

struct LocalSubtitleTaskParameters {
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  std::optional<std::uint32_t> source_line;
  bool operator==(const LocalSubtitleTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<LocalSubtitleTaskParameters>) {
  using P = LocalSubtitleTaskParameters;
  return base::record<P>("LocalSubtitleTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::required_field("mediaFilePath", &P::media_file_path),
              base::defaulted_field("sourceLine", &P::source_line));
}

struct SubtitleTranslationTaskParameters {
  std::optional<bool> reuse_shared;
  std::optional<double> estimated_savings;
  std::optional<std::string> local_model;
  // Any JSON value but null, held whole.
  std::optional<base::JsonValue> local_savings_estimate;
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  std::string target_language;
  bool operator==(const SubtitleTranslationTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<SubtitleTranslationTaskParameters>) {
  using P = SubtitleTranslationTaskParameters;
  return base::record<P>("SubtitleTranslationTaskParameters")
      .fields(base::defaulted_field("reuseShared", &P::reuse_shared), base::defaulted_field("estimatedSavings", &P::estimated_savings),
              base::defaulted_field("localModel", &P::local_model),
              base::defaulted_field("localSavingsEstimate", &P::local_savings_estimate),
              base::required_field("workspaceId", &P::workspace_id), base::required_field("mediaFilePath", &P::media_file_path),
              base::required_field("targetLanguage", &P::target_language));
}

struct WorkspaceIndexTaskParameters {
  std::int32_t workspace_id = 0;
  std::optional<std::string> relative_path;
  bool lightweight = false;
  bool operator==(const WorkspaceIndexTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceIndexTaskParameters>) {
  using P = WorkspaceIndexTaskParameters;
  return base::record<P>("WorkspaceIndexTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::optional_field("relativePath", &P::relative_path),
              base::defaulted_field("lightweight", &P::lightweight));
}

struct SpeakerRecognitionTaskParameters {
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  bool operator==(const SpeakerRecognitionTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<SpeakerRecognitionTaskParameters>) {
  using P = SpeakerRecognitionTaskParameters;
  return base::record<P>("SpeakerRecognitionTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::required_field("mediaFilePath", &P::media_file_path));
}

struct FaceRecognitionTaskParameters {
  std::int32_t workspace_id = 0;
  std::string relative_path;
  bool operator==(const FaceRecognitionTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<FaceRecognitionTaskParameters>) {
  using P = FaceRecognitionTaskParameters;
  return base::record<P>("FaceRecognitionTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::required_field("relativePath", &P::relative_path));
}

// The depth of the visual understanding of shots.
enum class ShotVisualAnalysisMode { deep, light };
constexpr auto describe_type(std::type_identity<ShotVisualAnalysisMode>) {
  return base::enumeration<ShotVisualAnalysisMode>("ShotVisualAnalysisMode")
      .variants({{ShotVisualAnalysisMode::deep, "deep"}, {ShotVisualAnalysisMode::light, "light"}});
}

struct ShotVisualUnderstandingTaskParameters {
  std::int32_t workspace_id = 0;
  std::string relative_path;
  ShotVisualAnalysisMode analysis_mode = ShotVisualAnalysisMode::deep;
  bool operator==(const ShotVisualUnderstandingTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<ShotVisualUnderstandingTaskParameters>) {
  using P = ShotVisualUnderstandingTaskParameters;
  return base::record<P>("ShotVisualUnderstandingTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::required_field("relativePath", &P::relative_path),
              base::defaulted_field("analysisMode", &P::analysis_mode));
}

struct VideoSummaryTaskParameters {
  bool notify_when_ready = false;
  bool onboarding_demo = false;
  std::optional<bool> reuse_shared;
  std::optional<double> estimated_savings;
  std::int32_t workspace_id = 0;
  std::string relative_path;
  // Only an absent key takes the four default sections; an empty object gives no selections.
  models::VideoSummaryOptions options = models::default_summary_task_options();
  bool favorites_settings = false;
  bool operator==(const VideoSummaryTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoSummaryTaskParameters>) {
  using P = VideoSummaryTaskParameters;
  return base::record<P>("VideoSummaryTaskParameters")
      .fields(base::defaulted_field("notifyWhenReady", &P::notify_when_ready),
              base::defaulted_field("onboardingDemo", &P::onboarding_demo), base::defaulted_field("reuseShared", &P::reuse_shared),
              base::defaulted_field("estimatedSavings", &P::estimated_savings),
              base::required_field("workspaceId", &P::workspace_id), base::required_field("relativePath", &P::relative_path),
              base::defaulted_field("options", &P::options), base::defaulted_field("favoritesSettings", &P::favorites_settings));
}

struct AiDuplicateDetectionTaskParameters {
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  std::string auth_token;
  bool operator==(const AiDuplicateDetectionTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<AiDuplicateDetectionTaskParameters>) {
  using P = AiDuplicateDetectionTaskParameters;
  return base::record<P>("AiDuplicateDetectionTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::required_field("mediaFilePath", &P::media_file_path),
              base::required_field("authToken", &P::auth_token));
}

struct AiHighlightDetectionTaskParameters {
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  std::string auth_token;
  std::string video_type;
  std::string custom_highlight_rules;
  bool operator==(const AiHighlightDetectionTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<AiHighlightDetectionTaskParameters>) {
  using P = AiHighlightDetectionTaskParameters;
  return base::record<P>("AiHighlightDetectionTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::required_field("mediaFilePath", &P::media_file_path),
              base::required_field("authToken", &P::auth_token), base::required_field("videoType", &P::video_type),
              base::required_field("customHighlightRules", &P::custom_highlight_rules));
}

struct VideoDownloadTaskParameters {
  std::optional<bool> favorites_remote_enabled;
  bool onboarding_demo = false;
  std::int32_t workspace_id = 0;
  std::string url;
  bool bilibili_favorites = false;
  std::optional<std::string> bilibili_folder;
  std::optional<std::string> youtube_folder;
  bool xiaohongshu_favorites = false;
  bool xiaoyuzhou_favorites = false;
  bool kuaishou_favorites = false;
  bool summarize_after_download = false;
  bool transcribe_after_download = false;
  std::optional<std::string> restore_relative_path;
  bool operator==(const VideoDownloadTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoDownloadTaskParameters>) {
  using P = VideoDownloadTaskParameters;
  return base::record<P>("VideoDownloadTaskParameters")
      .fields(base::defaulted_field("favoritesRemoteEnabled", &P::favorites_remote_enabled),
              base::defaulted_field("onboardingDemo", &P::onboarding_demo), base::required_field("workspaceId", &P::workspace_id),
              base::required_field("url", &P::url), base::defaulted_field("bilibiliFavorites", &P::bilibili_favorites),
              base::defaulted_field("bilibiliFolder", &P::bilibili_folder), base::defaulted_field("youtubeFolder", &P::youtube_folder),
              base::defaulted_field("xiaohongshuFavorites", &P::xiaohongshu_favorites),
              base::defaulted_field("xiaoyuzhouFavorites", &P::xiaoyuzhou_favorites),
              base::defaulted_field("kuaishouFavorites", &P::kuaishou_favorites),
              base::defaulted_field("summarizeAfterDownload", &P::summarize_after_download),
              base::defaulted_field("transcribeAfterDownload", &P::transcribe_after_download),
              base::defaulted_field("restoreRelativePath", &P::restore_relative_path));
}

struct MultipleClipExportTaskParameters {
  std::int32_t workspace_id = 0;
  ExportShotsRequest request;
  bool operator==(const MultipleClipExportTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<MultipleClipExportTaskParameters>) {
  using P = MultipleClipExportTaskParameters;
  return base::record<P>("MultipleClipExportTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::required_field("request", &P::request));
}

struct TranscriptSelectionExportTaskParameters {
  std::int32_t workspace_id = 0;
  ExportMediaRequest request;
  bool operator==(const TranscriptSelectionExportTaskParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<TranscriptSelectionExportTaskParameters>) {
  using P = TranscriptSelectionExportTaskParameters;
  return base::record<P>("TranscriptSelectionExportTaskParameters")
      .fields(base::required_field("workspaceId", &P::workspace_id), base::required_field("request", &P::request));
}

}  // namespace veltra::core

// Built once, in src/task_parameters/task_parameter_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::MediaProcessingRequest)
VELTRA_EXTERN_RECORD(veltra::core::LocalTranscriptionTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::RemoteTranscriptionTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::LocalSubtitleTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::SubtitleTranslationTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::WorkspaceIndexTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::SpeakerRecognitionTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::FaceRecognitionTaskParameters)
VELTRA_EXTERN_ENUMERATION(veltra::core::ShotVisualAnalysisMode)
VELTRA_EXTERN_RECORD(veltra::core::ShotVisualUnderstandingTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::VideoSummaryTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::AiDuplicateDetectionTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::AiHighlightDetectionTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::VideoDownloadTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::MultipleClipExportTaskParameters)
VELTRA_EXTERN_RECORD(veltra::core::TranscriptSelectionExportTaskParameters)
