// The catalogue of registered front-end types, in catalogue order.
#include "bindings/type_catalogue.hpp"

#include "commands/command_records.hpp"
#include "veltra/core/analytics/analytics_properties.hpp"
#include "veltra/core/config/cli_install_records.hpp"
#include "veltra/core/export/export_frame_request.hpp"
#include "veltra/core/export/export_records.hpp"
#include "veltra/core/indexing/index_records.hpp"
#include "veltra/core/config/preferences.hpp"
#include "veltra/core/config/recovery.hpp"
#include "veltra/core/remote_transcription/remote_transcription_options.hpp"
#include "veltra/core/search/search_request_records.hpp"
#include "veltra/core/speakers/speaker_profile_records.hpp"
#include "veltra/core/search/subtitle_vector_records.hpp"
#include "veltra/core/task_parameters/task_parameter_records.hpp"
#include "veltra/core/acquisition/video_source_records.hpp"
#include "veltra/models/video_notes/video_summary_options.hpp"
#include "veltra/core/workspace_files/workspace_file_records.hpp"
#include "veltra/core/config/youtube_session.hpp"
#include "veltra/env/environment/env.hpp"
#include "veltra/models/favorites/favorite_records.hpp"
#include "veltra/models/schedules/scheduled_task_records.hpp"
#include "veltra/models/transcripts/stored_transcript_elements.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"
#include "veltra/models/transcripts/subtitle_translation_records.hpp"
#include "veltra/models/transcripts/transcript_edit_records.hpp"
#include "veltra/models/video_notes/video_note_records.hpp"
#include "veltra/models/video_notes/video_summary_records.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"
#include "veltra/models/favorites/xiaohongshu_favorite_records.hpp"
#include "veltra/servers/model_catalog/model_cdn_packet.hpp"
#include "veltra/servers/accounts/platform_account_records.hpp"
#include "veltra/servers/favorites/platform_favorite_records.hpp"
#include "veltra/workflows/correction/correction_review_records.hpp"
#include "veltra/workflows/duplicates/duplicate_detection_records.hpp"
#include "veltra/workflows/summary/reuse_estimate_records.hpp"
#include "veltra/workflows/search/search_result_records.hpp"
#include "veltra/workflows/submission/submission_records.hpp"
#include "veltra/workflows/tasks/task_queue_records.hpp"
#include "veltra/workflows/transcription/transcription_result_records.hpp"

namespace veltra::desktop::bindings {

void register_catalogue_types(base::TypeCollection& collection) {
  using base::register_type_of;
  register_type_of<models::StoredTranscriptRecord>(collection);
  register_type_of<models::StoredTranscriptSegment>(collection);
  register_type_of<models::StoredTranscriptWord>(collection);
  register_type_of<models::StoredSubtitleCue>(collection);
  register_type_of<models::StoredSpeakerRecord>(collection);
  register_type_of<models::TranscriptTextRangeRecord>(collection);
  register_type_of<models::TranscriptTextRangeInput>(collection);
  register_type_of<models::TranscriptTimelineRegionTime>(collection);
  register_type_of<models::SubtitleTranslationTrack>(collection);
  register_type_of<models::SubtitleTranslationSegment>(collection);
  register_type_of<workflows::SpeakerRecognitionContext>(collection);
  register_type_of<models::WorkspaceSpeakerRecord>(collection);
  register_type_of<core::RegisteredSpeakerProfile>(collection);
  register_type_of<models::WorkspaceFaceClusterRecord>(collection);
  register_type_of<core::RemoteTranscriptionOptions>(collection);
  register_type_of<commands::DazozoHotwordSyncResult>(collection);
  register_type_of<workflows::CorrectionReview>(collection);
  register_type_of<workflows::CorrectionReviewRow>(collection);
  register_type_of<models::ManualTranscriptEdit>(collection);
  register_type_of<workflows::IdentifyDuplicateSegmentsRequest>(collection);
  register_type_of<workflows::AiDuplicateSegmentInput>(collection);
  register_type_of<workflows::IdentifyDuplicateSegmentsResult>(collection);
  register_type_of<workflows::AiDuplicateTextRange>(collection);
  register_type_of<core::SubtitleVectorizationResult>(collection);
  register_type_of<core::SubtitleTextEmbedding>(collection);
  register_type_of<workflows::SubtitleSemanticSearchResult>(collection);
  register_type_of<models::VideoSummary>(collection);
  register_type_of<models::SummaryChapter>(collection);
  register_type_of<models::SummaryPoint>(collection);
  register_type_of<models::SummaryQuote>(collection);
  register_type_of<models::SummaryConclusion>(collection);
  register_type_of<models::SummaryItem>(collection);
  register_type_of<models::SummaryTerm>(collection);
  register_type_of<models::SummaryResource>(collection);
  register_type_of<models::SummarySelectedFrame>(collection);
  register_type_of<models::SummaryCorrection>(collection);
  register_type_of<models::VideoSummaryOptions>(collection);
  register_type_of<models::VideoSummarySectionOption>(collection);
  register_type_of<workflows::SummaryReuseEstimate>(collection);
  register_type_of<workflows::TranslationReuseEstimate>(collection);
  register_type_of<models::ChapterKeyframe>(collection);
  register_type_of<models::WorkspaceRecord>(collection);
  register_type_of<commands::CreateWorkspaceResult>(collection);
  register_type_of<core::WorkspaceTreeSnapshot>(collection);
  register_type_of<core::WorkspaceTreeNode>(collection);
  register_type_of<core::WorkspaceTreeSearchResult>(collection);
  register_type_of<core::ImportedFile>(collection);
  register_type_of<commands::WorkspaceVideoCard>(collection);
  register_type_of<commands::WorkspaceCategoryVideo>(collection);
  register_type_of<commands::WorkspaceVideoShot>(collection);
  register_type_of<commands::WorkspaceVideoHighlight>(collection);
  register_type_of<commands::WorkspaceHighlightFile>(collection);
  register_type_of<commands::VideoMediaState>(collection);
  register_type_of<commands::VideoAudioDiagnostic>(collection);
  register_type_of<commands::AudioStreamDiagnostic>(collection);
  register_type_of<core::WorkspaceSubtitleSearchRequest>(collection);
  register_type_of<workflows::WorkspaceSubtitleSearchResult>(collection);
  register_type_of<workflows::WorkspaceSubtitleSearchAudioEvent>(collection);
  register_type_of<workflows::WorkspaceSubtitleSearchFacets>(collection);
  register_type_of<workflows::WorkspaceSubtitleSearchSpeakerFacet>(collection);
  register_type_of<workflows::WorkspaceSubtitleSearchValueFacet>(collection);
  register_type_of<workflows::WorkspaceSubtitleTextSearchResult>(collection);
  register_type_of<workflows::WorkspaceFrameSearchResult>(collection);
  register_type_of<core::BatchIndexResult>(collection);
  register_type_of<core::IndexingFailure>(collection);
  register_type_of<core::IndexedMediaFile>(collection);
  register_type_of<core::IndexedMediaAsset>(collection);
  register_type_of<servers::BilibiliAccount>(collection);
  register_type_of<servers::BilibiliFolder>(collection);
  register_type_of<servers::BilibiliVideo>(collection);
  register_type_of<servers::BilibiliVideoPage>(collection);
  register_type_of<servers::BilibiliSyncResult>(collection);
  register_type_of<core::youtube::YoutubeAccount>(collection);
  register_type_of<servers::YoutubePlaylist>(collection);
  register_type_of<servers::YoutubeVideo>(collection);
  register_type_of<servers::YoutubeVideoPage>(collection);
  register_type_of<servers::XiaohongshuAccount>(collection);
  register_type_of<models::XiaohongshuFolder>(collection);
  register_type_of<models::XiaohongshuVideo>(collection);
  register_type_of<models::XiaohongshuVideoPage>(collection);
  register_type_of<commands::XiaohongshuLoginBounds>(collection);
  register_type_of<models::XiaoyuzhouFavoriteEpisode>(collection);
  register_type_of<models::XiaoyuzhouFavoritePage>(collection);
  register_type_of<servers::FavoriteAccount>(collection);
  register_type_of<servers::QrLogin>(collection);
  register_type_of<servers::KuaishouFavoriteAccount>(collection);
  register_type_of<models::KuaishouFavoriteVideo>(collection);
  register_type_of<models::KuaishouFavoritePage>(collection);
  register_type_of<workflows::FavoriteVideoState>(collection);
  register_type_of<workflows::FavoriteEnqueueResult>(collection);
  register_type_of<servers::WebLoginPlatform>(collection);
  register_type_of<commands::WebLoginBounds>(collection);
  register_type_of<servers::LoginAccount>(collection);
  register_type_of<workflows::TaskExecutionListItem>(collection);
  register_type_of<core::ShotVisualAnalysisMode>(collection);
  register_type_of<workflows::DownloadResolutionRequest>(collection);
  register_type_of<models::ScheduledTaskRecord>(collection);
  register_type_of<models::ScheduledTaskRunRecord>(collection);
  register_type_of<workflows::Submission>(collection);
  register_type_of<workflows::DesktopSubmissionOptions>(collection);
  register_type_of<core::MediaProcessingRequest>(collection);
  register_type_of<core::VideoSource>(collection);
  register_type_of<core::ExportMode>(collection);
  register_type_of<core::ExportSegmentInput>(collection);
  register_type_of<core::ExportMediaRequest>(collection);
  register_type_of<core::ExportMediaResult>(collection);
  register_type_of<core::ExportShotInput>(collection);
  register_type_of<core::ExportShotsRequest>(collection);
  register_type_of<core::ExportShotsResult>(collection);
  register_type_of<core::ExportTimelineRequest>(collection);
  register_type_of<core::ExportTimelineResult>(collection);
  register_type_of<core::ExportVideoFrameRequest>(collection);
  register_type_of<core::AppPreferences>(collection);
  register_type_of<core::RecoveryError>(collection);
  register_type_of<env::AppEnvSnapshot>(collection);
  register_type_of<core::CliInstallationStatus>(collection);
  register_type_of<core::BundledSkillPackage>(collection);
  register_type_of<core::BundledBrowserExtensionPackage>(collection);
  register_type_of<servers::ModelCdnPacket>(collection);
  register_type_of<core::FrontendAnalyticsEvent>(collection);
  register_type_of<core::PageProperties>(collection);
  register_type_of<core::AnalyticsRequestProperties>(collection);
  register_type_of<core::ExportProperties>(collection);
  register_type_of<core::UpdateProperties>(collection);
  register_type_of<core::AnalyticsSource>(collection);
  register_type_of<core::AnalyticsMode>(collection);
  register_type_of<core::AnalyticsPage>(collection);
  register_type_of<core::DurationBucket>(collection);
  register_type_of<core::ExportKind>(collection);
  register_type_of<core::UpdateStage>(collection);
  register_type_of<core::UpdateOutcome>(collection);
}

}  // namespace veltra::desktop::bindings
