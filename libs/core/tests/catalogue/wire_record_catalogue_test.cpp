// Every wire record declared in this library, with its wire key order and field kinds: a record that
// goes missing, loses a key, changes a key's type or kind, or starts refusing unknown keys fails here.
// Also one round trip (write, read back, compare) per record family.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/test_support/record_shape.hpp"
#include "veltra/core/recognition/dazozo_hotword.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/core/acquisition/platform_session_records.hpp"
#include "veltra/core/remote_transcription/remote_transcription_options.hpp"
#include "veltra/core/speakers/voiceprint_profile.hpp"
#include "veltra/core/task_parameters/task_parameter_records.hpp"
#include "veltra/models/video_notes/video_summary_options.hpp"
#include "veltra/core/indexing/visual_understanding_records.hpp"

namespace veltra::core {
namespace {

using base::testing::RecordShape;
using base::testing::shape_of;
using base::record_testing::expect_round_trip;

TEST(WireRecordCatalogue, CoreRecordsHaveTheirKeyTables) {
  const std::vector<std::pair<RecordShape, RecordShape>> table = {
      {shape_of<GenericSpeakerVoiceprintProfile>(),
       {"GenericSpeakerVoiceprintProfile", {"name: string required", "embedding: list<f32> required"}}},
      {shape_of<RemoteTranscriptionOptions>(),
       {"RemoteTranscriptionOptions",
        {"language: string required", "maxLineLength: u32 required", "hotwordsEnabled: bool required",
         "recognizeSpeakers: bool required", "startTime: f64? optional", "endTime: f64? optional"}}},
      {shape_of<models::VideoSummarySectionOption>(),
       {"VideoSummarySectionOption",
        {"section: string required", "enabled: bool defaulted", "prompt: string? defaulted"}}},
      {shape_of<models::VideoSummaryOptions>(),
       {"VideoSummaryOptions", {"selections: list<record VideoSummarySectionOption> defaulted"}}},
      {shape_of<Platform>(), {"Platform", {"id: string required", "domains: list<string> required"}}},
      {shape_of<SessionCookie>(),
       {"SessionCookie",
        {"domain: string required", "path: string required", "name: string required", "value: string required",
         "secure: bool required", "http_only: bool defaulted", "expires: i64 required"}}},
      {shape_of<BilibiliSessionCookie>(),
       {"SessionCookie",
        {"domain: string required", "path: string required", "name: string required", "value: string required",
         "secure: bool required", "expires: i64 required"}}},
      {shape_of<VideoUnderstanding>(),
       {"VideoUnderstanding",
        {"summary: string required", "scene: string required", "primary_action: string required",
         "shot_size: string required", "ocr_text: string required"},
        true}},
      {shape_of<FileVideoUnderstanding>(),
       {"FileVideoUnderstanding",
        {"summary: string defaulted", "content_type: string defaulted", "categories: list<string> defaulted",
         "scenes: list<string> defaulted"}}},
      {shape_of<DazozoHotword>(), {"DazozoHotword", {"word: string required"}}},
      {shape_of<MediaProcessingRequest>(),
       {"MediaProcessingRequest",
        {"workspaceId: i32 required", "relativePath: string required", "operations: list<string> required",
         "force: bool required", "rebuild: bool required", "autoTranscribe: bool required", "remote: bool required",
         "targetLanguage: string? optional", "language: string? optional", "_cliConfig: json defaulted"}}},
      {shape_of<ExportShotInput>(),
       {"ExportShotInput", {"shotIndex: i32 required", "startMs: i32 required", "endMs: i32 required"}}},
      {shape_of<LocalTranscriptionTaskParameters>(),
       {"LocalTranscriptionTaskParameters",
        {"readyRelativePath: string? defaulted", "favoritesRemoteEnabled: bool? defaulted",
         "reuseShared: bool? defaulted", "workspaceId: i32 required", "mediaFilePath: string required",
         "summaryRelativePath: string? defaulted", "favoritesSettings: bool defaulted"}}},
      {shape_of<RemoteTranscriptionTaskParameters>(),
       {"RemoteTranscriptionTaskParameters",
        {"readyRelativePath: string? defaulted", "onboardingDemo: bool defaulted", "reuseShared: bool? defaulted",
         "workspaceId: i32 required", "mediaFilePath: string required",
         "options: record RemoteTranscriptionOptions required", "favoritesSettings: bool defaulted",
         "summaryRelativePath: string? defaulted"}}},
      {shape_of<LocalSubtitleTaskParameters>(),
       {"LocalSubtitleTaskParameters",
        {"workspaceId: i32 required", "mediaFilePath: string required", "sourceLine: u32? defaulted"}}},
      {shape_of<SubtitleTranslationTaskParameters>(),
       {"SubtitleTranslationTaskParameters",
        {"reuseShared: bool? defaulted", "estimatedSavings: f64? defaulted", "localModel: string? defaulted",
         "localSavingsEstimate: json? defaulted", "workspaceId: i32 required", "mediaFilePath: string required",
         "targetLanguage: string required"}}},
      {shape_of<WorkspaceIndexTaskParameters>(),
       {"WorkspaceIndexTaskParameters",
        {"workspaceId: i32 required", "relativePath: string? optional", "lightweight: bool defaulted"}}},
      {shape_of<SpeakerRecognitionTaskParameters>(),
       {"SpeakerRecognitionTaskParameters", {"workspaceId: i32 required", "mediaFilePath: string required"}}},
      {shape_of<FaceRecognitionTaskParameters>(),
       {"FaceRecognitionTaskParameters", {"workspaceId: i32 required", "relativePath: string required"}}},
      {shape_of<ShotVisualUnderstandingTaskParameters>(),
       {"ShotVisualUnderstandingTaskParameters",
        {"workspaceId: i32 required", "relativePath: string required",
         "analysisMode: enum ShotVisualAnalysisMode defaulted"}}},
      {shape_of<VideoSummaryTaskParameters>(),
       {"VideoSummaryTaskParameters",
        {"notifyWhenReady: bool defaulted", "onboardingDemo: bool defaulted", "reuseShared: bool? defaulted",
         "estimatedSavings: f64? defaulted", "workspaceId: i32 required", "relativePath: string required",
         "options: record VideoSummaryOptions defaulted", "favoritesSettings: bool defaulted"}}},
      {shape_of<AiDuplicateDetectionTaskParameters>(),
       {"AiDuplicateDetectionTaskParameters",
        {"workspaceId: i32 required", "mediaFilePath: string required", "authToken: string required"}}},
      {shape_of<AiHighlightDetectionTaskParameters>(),
       {"AiHighlightDetectionTaskParameters",
        {"workspaceId: i32 required", "mediaFilePath: string required", "authToken: string required",
         "videoType: string required", "customHighlightRules: string required"}}},
      {shape_of<VideoDownloadTaskParameters>(),
       {"VideoDownloadTaskParameters",
        {"favoritesRemoteEnabled: bool? defaulted", "onboardingDemo: bool defaulted", "workspaceId: i32 required",
         "url: string required", "bilibiliFavorites: bool defaulted", "bilibiliFolder: string? defaulted",
         "youtubeFolder: string? defaulted", "xiaohongshuFavorites: bool defaulted",
         "xiaoyuzhouFavorites: bool defaulted", "kuaishouFavorites: bool defaulted",
         "summarizeAfterDownload: bool defaulted", "transcribeAfterDownload: bool defaulted",
         "restoreRelativePath: string? defaulted"}}},
      {shape_of<MultipleClipExportTaskParameters>(),
       {"MultipleClipExportTaskParameters", {"workspaceId: i32 required", "request: record ExportShotsRequest required"}}},
      {shape_of<TranscriptSelectionExportTaskParameters>(),
       {"TranscriptSelectionExportTaskParameters",
        {"workspaceId: i32 required", "request: record ExportMediaRequest required"}}},
  };
  for (const auto& [declared, expected] : table) EXPECT_EQ(declared, expected);
  const base::EnumDescriptor& mode = base::enum_descriptor<ShotVisualAnalysisMode>();
  EXPECT_EQ(std::vector<std::string_view>(mode.texts.begin(), mode.texts.end()),
            (std::vector<std::string_view>{"deep", "light"}));
}

TEST(WireRecordCatalogue, VoiceprintRoundTrips) {
  expect_round_trip(GenericSpeakerVoiceprintProfile{"Ann", {0.1f, -3.5f, 1e-30f}});
  expect_round_trip(GenericSpeakerVoiceprintProfile{"", {}});
}

TEST(WireRecordCatalogue, PlatformAndUnderstandingRecordsRoundTrip) {
  expect_round_trip(Platform{"youtube", {"a.example", "b.example"}});
  expect_round_trip(SessionCookie{".d.example", "/", "SID", "", true, true, -5});
  expect_round_trip(BilibiliSessionCookie{".d.example", "/", "SID", "v", false, 1700000000});
  expect_round_trip(VideoUnderstanding{"s", "indoor", "talking", "close_up", ""});
  expect_round_trip(FileVideoUnderstanding{"s", "tutorial", {"a", "b"}, {}});
  expect_round_trip(DazozoHotword{""});
}

TEST(WireRecordCatalogue, TaskRecordsRoundTrip) {
  RemoteTranscriptionOptions range;
  range.start_time = 1.5;
  range.end_time = 30;
  expect_round_trip(range);
  expect_round_trip(default_remote_transcription_options());
  expect_round_trip(models::default_summary_task_options());
  expect_round_trip(MediaProcessingRequest{7, "a/b.mp4", {"index", "transcribe"}, true, false, true, false, "en",
                                           std::nullopt, base::JsonValue{{"_parentTaskId", 42}}});
  expect_round_trip(ExportShotInput{-1, 1500, 4200});
  expect_round_trip(LocalTranscriptionTaskParameters{"r", true, std::nullopt, 3, "m.mp4", std::nullopt, true});
  expect_round_trip(RemoteTranscriptionTaskParameters{std::nullopt, true, false, 3, "m.mp4", range, false, "s"});
  expect_round_trip(LocalSubtitleTaskParameters{3, "m.srt", 4294967295u});
  expect_round_trip(SubtitleTranslationTaskParameters{true, 12.5, "qwen", base::JsonValue::array({1, "x"}), 3, "m", "en"});
  expect_round_trip(WorkspaceIndexTaskParameters{3, std::nullopt, true});
  expect_round_trip(SpeakerRecognitionTaskParameters{3, "m"});
  expect_round_trip(FaceRecognitionTaskParameters{3, "m"});
  expect_round_trip(ShotVisualUnderstandingTaskParameters{3, "m", ShotVisualAnalysisMode::light});
  expect_round_trip(VideoSummaryTaskParameters{true, false, std::nullopt, 0.25, 3, "m", models::VideoSummaryOptions{}, true});
  expect_round_trip(AiDuplicateDetectionTaskParameters{3, "m", "t"});
  expect_round_trip(AiHighlightDetectionTaskParameters{3, "m", "t", "vlog", ""});
  expect_round_trip(VideoDownloadTaskParameters{false, true, 3, "https://v.example/1", true, "f", std::nullopt, true,
                                                false, true, false, true, "r"});
  expect_round_trip(models::VideoSummaryOptions{{{"quotes", false, "Only the best"}, {"overview", true, std::nullopt}}});
  expect_round_trip(MultipleClipExportTaskParameters{3, ExportShotsRequest{"m", "/o", "f", true, {{0, 0, 1500}, {2, 1500, 4200}}}});
  expect_round_trip(TranscriptSelectionExportTaskParameters{
      3, ExportMediaRequest{"m", std::nullopt, ExportMode::del, {{"0", "1:30"}}, "720p", std::nullopt, "mp4"}});
}

}  // namespace
}  // namespace veltra::core
