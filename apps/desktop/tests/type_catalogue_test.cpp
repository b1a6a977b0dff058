// The catalogue of registered front-end types: every type that crosses the command bridge, registered
// from its C++ declaration, has exactly the name, keys in order, key types, presence and nullability of
// its catalogue row, and the descriptions the front end shows. A declaration that drifts fails here.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/command_registry.hpp"
#include "bindings/type_catalogue.hpp"
#include "veltra/test_support/registered_type_text.hpp"
#include "veltra/base/json/type_registry.hpp"

namespace veltra::desktop::bindings {
namespace {

using base::testing::registered_type_text;

struct CatalogueRow {
  std::string source;  // the module that owns the type
  std::string shape;   // "Name = { key: type; optional?: type | null }", as registered_type_text renders it
};

const std::vector<CatalogueRow>& catalogue() {
  static const std::vector<CatalogueRow> rows = {
      {"crates/workflows/transcription", "StoredTranscriptRecord = { transcriptId: i32; mediaFileId: i32; language: string | null; status: string; plainText: string; speakers: StoredSpeakerRecord[]; segments: StoredTranscriptSegment[]; subtitleCues: StoredSubtitleCue[]; updatedAt: f64 }"},
      {"crates/workflows/transcription", "StoredTranscriptSegment = { id: i32; segmentIndex: i32; speakerId: i32 | null; speakerName: string | null; startMs: i32; endMs: i32; text: string; words: StoredTranscriptWord[] | null; deletedRanges: TranscriptTextRangeRecord[]; highlightedRanges: TranscriptTextRangeRecord[] }"},
      {"crates/workflows/transcription", "StoredTranscriptWord = { id: i32; word: string; startMs: i32; endMs: i32; confidence: f64 | null }"},
      {"crates/workflows/transcription", "StoredSubtitleCue = { index: i32; startMs: i32; endMs: i32; text: string }"},
      {"crates/workflows/transcription", "StoredSpeakerRecord = { id: i32; displayName: string }"},
      {"crates/models/transcript_marks", "TranscriptTextRangeRecord = { id: i32; segmentId: i32; startOffset: i32; endOffset: i32; text: string; removalType?: string | null }"},
      {"crates/models/transcript_marks", "TranscriptTextRangeInput = { segmentId: i32; startOffset: i32; endOffset: i32; text: string }"},
      {"crates/models/transcript_marks", "TranscriptTimelineRegionTime = { regionType: string; regionId: string; startMs: i32; endMs: i32 }"},
      {"crates/models/transcript_translations", "SubtitleTranslationTrack = { language: string; segments: SubtitleTranslationSegment[]; cues: SubtitleTranslationSegment[] }"},
      {"crates/models/transcript_translations", "SubtitleTranslationSegment = { sourceSegmentId: i32; startMs: i32; endMs: i32; text: string }"},
      {"crates/workflows/transcription", "SpeakerRecognitionContext = { audioPath: string }"},
      {"crates/models/speakers", "WorkspaceSpeakerRecord = { id: i32; displayName: string; segmentCount: i32 }"},
      {"crates/core/get_speakers", "RegisteredSpeakerProfile = { name: string; samplePath: string | null; speakerModel: string }"},
      {"crates/models/face_embeddings", "WorkspaceFaceClusterRecord = { videoId: i32; clusterId: i32; thumbnailPath: string; occurrenceCount: i32; personId: i32 | null }"},
      {"crates/core/remote_transcribe", "RemoteTranscriptionOptions = { language: string; maxLineLength: u32; hotwordsEnabled: bool; recognizeSpeakers: bool; startTime: f64 | null; endTime: f64 | null }"},
      {"src/commands/dazozo", "DazozoHotwordSyncResult = { filePath: string; hotwords: string[] }"},
      {"crates/workflows/ai_correction", "CorrectionReview = { taskId: string; workspaceId: i32; mediaFilePath: string; relativePath: string; rows: CorrectionReviewRow[]; inputTokens: u32; outputTokens: u32 }"},
      {"crates/workflows/ai_correction", "CorrectionReviewRow = { key: string; segmentId: i32; originalText: string; wrong: string; correct: string; start: u32; end: u32 }"},
      {"crates/workflows/ai_correction", "ManualTranscriptEdit = { segmentId: i32; originalText: string; startOffset: u32; endOffset: u32; replacement: string }"},
      {"crates/servers/ai_Identify_duplicates", "IdentifyDuplicateSegmentsRequest = { segments: AiDuplicateSegmentInput[]; endpoint: string; apiKey: string; model: string; authToken: string | null; taskType: string | null; useCustomLlmEndpoint: bool | null; thinking: bool | null; maxChunkChars: u32 | null; chunkOverlap: u32 | null; locale: string | null }"},
      {"crates/servers/ai_Identify_duplicates", "AiDuplicateSegmentInput = { text: string; startMs: i32 | null; endMs: i32 | null }"},
      {"crates/servers/ai_Identify_duplicates", "IdentifyDuplicateSegmentsResult = { duplicateSentenceIndexes: u32[]; duplicateTextRanges: AiDuplicateTextRange[]; chunkCount: u32; tokens: u32; inputTokens: u32; outputTokens: u32 }"},
      {"crates/servers/ai_Identify_duplicates", "AiDuplicateTextRange = { sentenceIndex: u32; startOffset: u32; endOffset: u32; text: string }"},
      {"crates/core/embed/subtitle_to_vec", "SubtitleVectorizationResult = { modelPath: string; dimension: u32; elapsedMs: u32; embeddings: SubtitleTextEmbedding[] }"},
      {"crates/core/embed/subtitle_to_vec", "SubtitleTextEmbedding = { text: string; embedding: f32[] }"},
      {"crates/workflows/transcription", "SubtitleSemanticSearchResult = { segmentId: i32; distance: f32 }"},
      {"crates/models/video_notes", "VideoSummary = { title: string; article?: string; overview?: string; chapters?: SummaryChapter[]; quotes?: SummaryQuote[]; conclusions?: SummaryConclusion[]; questions?: SummaryItem[]; terms?: SummaryTerm[]; stats?: SummaryItem[]; steps?: SummaryItem[]; comparisons?: SummaryItem[]; risks?: SummaryItem[]; resources?: SummaryResource[]; selectedFrames?: SummarySelectedFrame[]; corrections?: SummaryCorrection[] }"},
      {"crates/models/video_notes", "SummaryChapter = { title: string; startMs: i32; endMs: i32; summary: SummaryPoint }"},
      {"crates/models/video_notes", "SummaryPoint = { text: string; evidenceSegmentId: i32 }"},
      {"crates/models/video_notes", "SummaryQuote = { text: string; startMs: i32; evidenceSegmentId: i32 }"},
      {"crates/models/video_notes", "SummaryConclusion = { text: string; basis?: string; startMs: i32; endMs: i32; evidenceSegmentId: i32 }"},
      {"crates/models/video_notes", "SummaryItem = { text: string; startMs: i32; evidenceSegmentId: i32 }"},
      {"crates/models/video_notes", "SummaryTerm = { name: string; explanation: string; evidenceSegmentId: i32; anchorMs: i32 }"},
      {"crates/models/video_notes", "SummaryResource = { name: string; url?: string; startMs: i32; evidenceSegmentId: i32 }"},
      {"crates/models/video_notes", "SummarySelectedFrame = { shotId: i32; frameMs: i32; evidenceSegmentId: i32; description: string; imagePath?: string | null }"},
      {"crates/models/video_notes", "SummaryCorrection = { i: i32; wrong: string; correct: string }"},
      {"crates/models/video_notes", "VideoSummaryOptions = { selections?: VideoSummarySectionOption[] }"},
      {"crates/models/video_notes", "VideoSummarySectionOption = { section: string; enabled?: bool; prompt?: string | null }"},
      {"crates/workflows/ai", "SummaryReuseEstimate = { inputTokens: i32; outputTokens: i32 }"},
      {"crates/workflows/subtitle_translation", "TranslationReuseEstimate = { inputTokens: i32; outputTokens: i32; modelName: string }"},
      {"crates/models/chapter_keyframes", "ChapterKeyframe = { chapterId: f64; chapterStartMs: i32; chapterEndMs: i32; positionMs: i32; imagePath: string; description: string }"},
      {"crates/models/workspace", "WorkspaceRecord = { id: i32; name: string; localPath: string; description: string | null; createdAt: f64; updatedAt: f64 }"},
      {"src/commands/workspace", "CreateWorkspaceResult = { workspace: WorkspaceRecord; openedExisting: bool }"},
      {"crates/core/file_tree", "WorkspaceTreeSnapshot = { rootName: string; rootPath: string; generatedAt: f64; nodes: WorkspaceTreeNode[] }"},
      {"crates/core/file_tree", "WorkspaceTreeNode = { id: string; name: string; relativePath: string; absolutePath: string; isDirectory: bool; size: f64 | null; createdAt?: f64 | null; modifiedAt: f64 | null; children: WorkspaceTreeNode[] }"},
      {"crates/core/file_tree", "WorkspaceTreeSearchResult = { query: string; snapshot: WorkspaceTreeSnapshot; matchCount: i32; matchedIds: string[]; expandedIds: string[] }"},
      {"crates/core/workspace_import", "ImportedFile = { source: string; relativePath: string; copied: bool }"},
      {"src/commands/workspace", "WorkspaceVideoCard = { relativePath: string; durationMs: f64 | null; thumbnailPath: string | null; creatorName: string | null }"},
      {"src/commands/workspace", "WorkspaceCategoryVideo = { mediaFileId: i32; relativePath: string; fileName: string; thumbnailPath: string | null; fileSizeBytes: f64 | null; durationMs: f64 | null; contentType: string | null; categories: string[]; scenes: string[] }"},
      {"src/commands/workspace", "WorkspaceVideoShot = { id: i32; shotIndex: i32; startMs: i32; endMs: i32; asrText: string | null; isHighlighted: bool; segmentSource?: string | null; summary?: string | null; scenePrimary?: string | null; primaryAction?: string | null; shotSize?: string | null; ocrText?: string | null; schemaVersion?: string | null; visualModel?: string | null; thumbnailPath: string | null; faceClusterIds: i32[] }"},
      {"src/commands/workspace", "WorkspaceVideoHighlight = { id: i32; startMs: f64; endMs: f64; score: f64; highlightType: string; title: string | null; reason: string | null; contentScore: f64 | null; emotionScore: f64 | null; audioScore: f64 | null; visualScore: f64 | null; noveltyScore: f64 | null; contextScore: f64 | null; socialScore: f64 | null; reactionScore: f64 | null; source: string }"},
      {"src/commands/workspace", "WorkspaceHighlightFile = { mediaFileId: i32; relativePath: string; fileName: string; filePath: string; highlights: WorkspaceVideoHighlight[] }"},
      {"src/commands/video_cache", "VideoMediaState = { available: bool; taskId: string | null; status: string; error: string | null }"},
      {"src/commands/video_cache", "VideoAudioDiagnostic = { fileName: string; relativePath: string; sizeBytes: f64; container: string | null; containerBrand: string | null; durationMs: f64 | null; audioStreams: AudioStreamDiagnostic[]; sourceUrl: string | null }"},
      {"src/commands/video_cache", "AudioStreamDiagnostic = { codec: string | null; sampleRate: u32 | null; channels: u16 | null }"},
      {"crates/workflows/search", "WorkspaceSubtitleSearchRequest = { workspaceId: i32; query: string; speakerId: i32 | null; emotion: string | null; audioEventId: string | null; onlyHighlights: bool; limit: u32 | null }"},
      {"crates/workflows/search", "WorkspaceSubtitleSearchResult = { segmentId: i32; mediaFileId: i32; relativePath: string; fileName: string; startMs: i32; endMs: i32; text: string; speakerId: i32 | null; speakerName: string | null; emotions: string[]; audioEvents: WorkspaceSubtitleSearchAudioEvent[]; vectorDistance: f32; rerankScore: f32 }"},
      {"crates/workflows/search", "WorkspaceSubtitleSearchAudioEvent = { id: string; label: string }"},
      {"crates/workflows/search", "WorkspaceSubtitleSearchFacets = { speakers: WorkspaceSubtitleSearchSpeakerFacet[]; emotions: WorkspaceSubtitleSearchValueFacet[]; audioEvents: WorkspaceSubtitleSearchValueFacet[] }"},
      {"crates/workflows/search", "WorkspaceSubtitleSearchSpeakerFacet = { id: i32; label: string }"},
      {"crates/workflows/search", "WorkspaceSubtitleSearchValueFacet = { value: string; label: string }"},
      {"crates/workflows/search", "WorkspaceSubtitleTextSearchResult = { segmentId: i32; relativePath: string; fileName: string; startMs: i32; endMs: i32; text: string }"},
      {"crates/workflows/search", "WorkspaceFrameSearchResult = { frameId: string; relativePath: string; fileName: string; startMs: f64; thumbnailPath: string; text: string }"},
      {"crates/core/indexes_management", "BatchIndexResult = { workspaceId: i32; discoveredCount: i32; indexedCount: i32; createdCount: i32; updatedCount: i32; failedCount: i32; failures: IndexingFailure[]; items: IndexedMediaFile[] }"},
      {"crates/core/indexes_management", "IndexingFailure = { filePath: string; message: string }"},
      {"crates/core/indexes_management", "IndexedMediaFile = { mediaFileId: i32; relativePath: string; mediaType: string; status: string; derivedAudioPath: string | null }"},
      {"crates/core/indexes_management", "IndexedMediaAsset = { mediaFileId: i32; relativePath: string; mediaType: string; durationMs: i32 | null; derivedAudioPath: string | null; metadata: map<string> }"},
      {"crates/servers/bilibili", "BilibiliAccount = { mid: string; name: string }"},
      {"crates/servers/bilibili", "BilibiliFolder = { id: string; title: string; mediaCount: u32 }"},
      {"crates/servers/bilibili", "BilibiliVideo = { cover: string | null; bvid: string; title: string; owner: string; duration: u32; favoritedAt: f64 | null; available: bool }"},
      {"crates/servers/bilibili", "BilibiliVideoPage = { videos: BilibiliVideo[]; hasMore: bool; total: u32 }"},
      {"crates/servers/bilibili", "BilibiliSyncResult = { addedVideoIds: string[]; videoIdsByFolder: map<string[]> }"},
      {"crates/servers/youtube", "YoutubeAccount = { id: string; name: string }"},
      {"crates/servers/youtube", "YoutubePlaylist = { id: string; title: string; mediaCount: u32 }"},
      {"crates/servers/youtube", "YoutubeVideo = { videoId: string; title: string; owner: string; cover: string | null; duration: u32; favoritedAt: f64 | null; available: bool }"},
      {"crates/servers/youtube", "YoutubeVideoPage = { videos: YoutubeVideo[]; total: u32; hasMore: bool }"},
      {"crates/servers/xiaohongshu", "XiaohongshuAccount = { userId: string; name: string }"},
      {"crates/models/xiaohongshu_favorites", "XiaohongshuFolder = { id: string; title: string; mediaCount: u32 }"},
      {"crates/models/xiaohongshu_favorites", "XiaohongshuVideo = { videoId: string; title: string; owner: string; url: string; cover: string; duration: u32; favoritedAt: f64 | null; available: bool }"},
      {"crates/models/xiaohongshu_favorites", "XiaohongshuVideoPage = { videos: XiaohongshuVideo[]; total: u32; hasMore: bool }"},
      {"src/commands/xiaohongshu", "XiaohongshuLoginBounds = { x: f64; y: f64; width: f64; height: f64 }"},
      {"crates/models/xiaoyuzhou_favorites", "XiaoyuzhouFavoriteEpisode = { id: string; title: string; author: string; cover: string | null; duration: u32; hasVideo: bool; available: bool }"},
      {"crates/models/xiaoyuzhou_favorites", "XiaoyuzhouFavoritePage = { episodes: XiaoyuzhouFavoriteEpisode[]; total: u32; hasMore: bool }"},
      {"crates/servers/xiaoyuzhou", "FavoriteAccount = { id: string; name: string | null }"},
      {"crates/servers/xiaoyuzhou", "QrLogin = { handle: string; image: string }"},
      {"crates/servers/kuaishou_favorites", "KuaishouFavoriteAccount = { id: string; name: string | null }"},
      {"crates/models/kuaishou_favorites", "KuaishouFavoriteVideo = { id: string; title: string; author: string; cover: string | null; duration: u32; hasVideo: bool; available: bool }"},
      {"crates/models/kuaishou_favorites", "KuaishouFavoritePage = { videos: KuaishouFavoriteVideo[]; total: u32; hasMore: bool }"},
      {"crates/workflows/task_queue", "FavoriteVideoState = { videoId: string; status: string; relativePath: string | null; hasSummary: bool }"},
      {"crates/workflows/task_queue", "FavoriteEnqueueResult = { taskId: string | null; relativePath: string | null }"},
      {"crates/servers/web_login", "WebLoginPlatform = \"bilibili\" | \"douyin\" | \"kuaishou\""},
      {"src/commands/web_login", "WebLoginBounds = { x: f64; y: f64; width: f64; height: f64 }"},
      {"crates/servers/web_login", "LoginAccount = { loggedIn: bool; name: string | null }"},
      {"crates/workflows/task_queue", "TaskExecutionListItem = { id: string; projectSpaceId: i32 | null; taskType: string; status: string; canRetry?: bool; engineName: string | null; parametersJson: string | null; resultJson: string | null; inputTokens: f64 | null; outputTokens: f64 | null; errorMessage: string | null; progress: f64 | null; queuedAt: f64 | null; startedAt: f64 | null; completedAt: f64 | null; createdAt: f64; updatedAt: f64 }"},
      {"crates/workflows/task_queue", "ShotVisualAnalysisMode = \"deep\" | \"light\""},
      {"crates/workflows/task_queue", "DownloadResolutionRequest = { requestId: string; limit: u32; available: u32 | null }"},
      {"crates/models/scheduled_tasks", "ScheduledTaskRecord = { id: i32; taskKind: string; workspaceId: i32; channelUrl: string | null; repeatRule: string; repeatDays: i32[]; scheduledTime: string; enabled: bool; lastRunAt: f64 | null; nextRunAt: f64; createdAt: f64; updatedAt: f64 }"},
      {"crates/models/scheduled_tasks", "ScheduledTaskRunRecord = { id: i32; taskId: i32; status: string; detail: string | null; queuedCount: i32; startedAt: f64; completedAt: f64 | null }"},
      {"crates/workflows/submission", "Submission = { url: string; action: string; transcription: string; allowPaid: bool; requestId: string | null }"},
      {"crates/workflows/submission", "DesktopSubmissionOptions = { remoteTranscription: RemoteTranscriptionOptions | null; summary: VideoSummaryOptions | null }"},
      {"crates/workflows/processing", "MediaProcessingRequest = { workspaceId: i32; relativePath: string; operations: string[]; force: bool; rebuild: bool; autoTranscribe: bool; remote: bool; targetLanguage: string | null; language: string | null; _cliConfig?: JsonValue }"},
      {"crates/core/video_source", "VideoSource = { platform: string; url: string; identity: string | null; sharedCacheSupported: bool }"},
      {"crates/core/export", "ExportMode = \"highlight\" | \"delete\""},
      {"crates/core/export", "ExportSegmentInput = { start: string; end: string }"},
      {"crates/core/export", "ExportMediaRequest = { mediaFilePath: string; outputFilePath: string | null; mode: ExportMode; segments: ExportSegmentInput[]; resolution: string | null; bitrate: string | null; format: string }"},
      {"crates/core/export", "ExportMediaResult = { outputFilePath: string; format: string }"},
      {"crates/core/export_shots", "ExportShotInput = { shotIndex: i32; startMs: i32; endMs: i32 }"},
      {"crates/core/export_shots", "ExportShotsRequest = { mediaFilePath: string; outputDirectory: string; fileName: string; mergeShots: bool; shots: ExportShotInput[] }"},
      {"crates/core/export_shots", "ExportShotsResult = { outputFilePaths: string[] }"},
      {"crates/core/export_timeline", "ExportTimelineRequest = { mediaFilePath: string; outputFilePath: string | null; timelineName: string; mode: ExportMode; segments: ExportSegmentInput[]; format: string }"},
      {"crates/core/export_timeline", "ExportTimelineResult = { outputFilePath: string; format: string }"},
      {"src/commands/export", "ExportVideoFrameRequest = { mediaFilePath: string; outputDirectory: string; timestampSeconds: f64 }"},
      {"src/types", "AppPreferences = { theme: string; quick_pane_shortcut: string | null; language: string | null }"},
      {"src/types", "RecoveryError = internal \"type\" { FileNotFound | ValidationError { message: string } | DataTooLarge { max_bytes: u32 } | IoError { message: string } | ParseError { message: string } }"},
      {"crates/env/env", "AppEnvSnapshot = { profile: string; values: map<string> }"},
      {"crates/cli/install", "CliInstallationStatus = { supported: bool; installed: bool; installPath: string; pathConfigured: bool }"},
      {"crates/cli/install", "BundledSkillPackage = { fileName: string; bytes: u8[] }"},
      {"crates/cli/install", "BundledBrowserExtensionPackage = { fileName: string; bytes: u8[] }"},
      {"crates/servers/model_cdn_http", "ModelCdnPacket = u8[]"},
      {"crates/core/analytics", "FrontendAnalyticsEvent = adjacent \"event\" \"properties\" { app_opened | app_foregrounded | onboarding_started | onboarding_completed | onboarding_skipped | page_viewed(PageProperties) | download_requested(AnalyticsRequestProperties) | transcription_requested(AnalyticsRequestProperties) | summary_requested(AnalyticsRequestProperties) | translation_requested(AnalyticsRequestProperties) | correction_requested(AnalyticsRequestProperties) | marking_requested(AnalyticsRequestProperties) | content_exported(ExportProperties) | update_result(UpdateProperties) }"},
      {"crates/core/analytics", "PageProperties = { page: AnalyticsPage }"},
      {"crates/core/analytics", "AnalyticsRequestProperties = { source: AnalyticsSource; mode: AnalyticsMode | null; model: string | null; language: string | null; duration_bucket: DurationBucket | null }"},
      {"crates/core/analytics", "ExportProperties = { kind: ExportKind; source: AnalyticsSource }"},
      {"crates/core/analytics", "UpdateProperties = { stage: UpdateStage; outcome: UpdateOutcome; error_code: string | null }"},
      {"crates/core/analytics", "AnalyticsSource = \"home\" | \"onboarding\" | \"video_toolbar\" | \"bilibili\" | \"youtube\" | \"xiaohongshu\" | \"xiaoyuzhou\" | \"kuaishou\" | \"cli\" | \"browser_extension\" | \"scheduled_task\" | \"unknown\""},
      {"crates/core/analytics", "AnalyticsMode = \"local\" | \"remote\" | \"auto\""},
      {"crates/core/analytics", "AnalyticsPage = \"home\" | \"video_detail\" | \"directory\" | \"settings\" | \"bilibili\" | \"youtube\" | \"xiaohongshu\" | \"xiaoyuzhou\" | \"kuaishou\" | \"search\" | \"task_queue\" | \"models\" | \"local_models\" | \"usage\" | \"scheduled_tasks\" | \"categories\" | \"speakers\""},
      {"crates/core/analytics", "DurationBucket = \"under_1_min\" | \"1_5_min\" | \"5_10_min\" | \"10_30_min\" | \"30_60_min\" | \"over_60_min\" | \"unknown\""},
      {"crates/core/analytics", "ExportKind = \"transcript\" | \"summary\" | \"screenshot\" | \"media\" | \"notes\""},
      {"crates/core/analytics", "UpdateStage = \"check\" | \"download_install\""},
      {"crates/core/analytics", "UpdateOutcome = \"started\" | \"available\" | \"up_to_date\" | \"completed\" | \"failed\""},
  };
  return rows;
}

class TypeCatalogue : public ::testing::Test {
 protected:
  void SetUp() override { register_catalogue_types(types); }
  base::TypeCollection types;
};

TEST_F(TypeCatalogue, EveryRegisteredTypeHasItsFullKeyTable) {
  ASSERT_EQ(catalogue().size(), 131u);
  for (const CatalogueRow& row : catalogue()) {
    const std::string name = row.shape.substr(0, row.shape.find(' '));
    const base::NamedType* registered = types.find_by_name(name);
    ASSERT_NE(registered, nullptr) << name << " (" << row.source << ") is not registered";
    EXPECT_EQ(registered_type_text(*registered), row.shape) << "declared in " << registered->location_file;
  }
}

TEST_F(TypeCatalogue, TheCollectionHoldsTheCatalogueAndJsonValueOnly) {
  std::set<std::string> expected = {"JsonValue"};
  for (const CatalogueRow& row : catalogue()) expected.insert(row.shape.substr(0, row.shape.find(' ')));
  std::set<std::string> registered;
  for (const base::NamedType* t : types.definitions()) {
    EXPECT_TRUE(registered.insert(t->name).second) << "two registered types are named " << t->name;
  }
  EXPECT_EQ(registered, expected);
  EXPECT_EQ(types.size(), 132u);
  EXPECT_EQ(types.builds(), 132u);  // each type built once, however many types name it

  // Registering the catalogue again changes nothing.
  register_catalogue_types(types);
  EXPECT_EQ(types.size(), 132u);
  EXPECT_EQ(types.builds(), 132u);
}

// The command signatures alone reach exactly the catalogue: every type the front end is given is
// named by some command, and no command names a type outside it.
TEST(CommandSignatures, ReachExactlyTheCatalogueWithTheFrontEndsResultKinds) {
  base::TypeCollection from_commands;
  const std::vector<base::CommandDescription> commands = collect_commands(from_commands);
  ASSERT_EQ(commands.size(), 235u);
  base::TypeCollection from_catalogue;
  register_catalogue_types(from_catalogue);
  std::set<std::string> reached, catalogued;
  for (const base::NamedType* t : from_commands.definitions()) reached.insert(t->name);
  for (const base::NamedType* t : from_catalogue.definitions()) catalogued.insert(t->name);
  EXPECT_EQ(reached, catalogued);

  std::map<std::string_view, const base::CommandDescription*> by_name;
  std::set<std::string_view> plain, none;
  for (const base::CommandDescription& c : commands) {
    by_name[c.name] = &c;
    if (c.result.form == base::CommandResult::Form::plain) plain.insert(c.name);
    if (c.result.form == base::CommandResult::Form::none) none.insert(c.name);
  }
  EXPECT_EQ(plain, (std::set<std::string_view>{"bundled_skill_package", "local_speaker_model_installed",
                                               "get_download_resolution_request",
                                               "answer_download_resolution_request",
                                               "get_default_quick_pane_shortcut"}));
  EXPECT_EQ(none, (std::set<std::string_view>{"track_analytics_event", "request_app_exit"}));

  // Injected parameters never become arguments.
  const auto& exit = *by_name.at("resolve_model_download_exit");
  ASSERT_EQ(exit.args.size(), 1u);
  EXPECT_EQ(exit.args[0].name, "exit");
  EXPECT_EQ(by_name.at("complete_workspace_selection")->args.size(), 1u);

  // An array of (VideoSource or null), not a nullable array.
  const base::DataType& links = by_name.at("inspect_video_links")->result.ok;
  ASSERT_EQ(links.kind, base::DataKind::array);
  EXPECT_EQ(links.element().kind, base::DataKind::nullable);
  const auto& save = by_name.at("save_emergency_data")->result;
  EXPECT_EQ(save.ok, base::DataType::empty_tuple());
  EXPECT_EQ(save.error.kind, base::DataKind::reference);
}

TEST_F(TypeCatalogue, DescriptionsAreTheDeclaredOnes) {
  const std::map<std::string, std::string> type_descriptions = {
      {"SummaryItem", " A transcript-backed bullet reused by the free-form sections (stats, steps, comparisons, risks)."},
      {"SummaryResource", " Resources and tools keep the name the video mentioned plus an optional link the model could infer."},
      {"SummaryCorrection", " `i` is the original transcript segment id, rebound when sharing cached results."},
      {"VideoSummaryOptions", " The per-video summary configuration chosen in the summary dialog."},
      {"VideoSummarySectionOption", " One section choice from the summary dialog: whether it is generated and its prompt override."},
      {"WorkspaceVideoCard", " Poster metadata for a recently opened workspace video, resolved on demand."},
      {"AudioStreamDiagnostic", " Summarizes a workspace video's audio streams so the player can flag files\n whose audio the embedded WebView cannot decode."},
      {"AppPreferences", " Application preferences that persist to disk.\n Only contains settings that should be saved between sessions."},
      {"RecoveryError", " Error types for recovery operations (typed for frontend matching)"},
      {"ModelCdnPacket", " Binary IPC response; generated bindings describe its byte payload."},
  };
  const std::vector<std::vector<std::string>> key_descriptions = {
      {"SubtitleTranslationTrack", "segments", " Whole-segment translation per source segment, read by the transcript panel."},
      {"SubtitleTranslationTrack", "cues", " Derived on read: `segments` re-split at source cue boundaries for the overlay."},
      {"TaskExecutionListItem", "queuedAt", " Epoch milliseconds; exported as f64 because SQLite keeps them as i64."},
  };
  for (const base::NamedType* t : types.definitions()) {
    auto it = type_descriptions.find(t->name);
    EXPECT_EQ(t->description, it == type_descriptions.end() ? "" : it->second) << t->name;
    if (t->inner.kind != base::DataKind::record) continue;
    for (const base::RecordField& f : t->inner.fields) {
      std::string expected;
      for (const auto& k : key_descriptions) {
        if (k[0] == t->name && k[1] == f.key) expected = k[2];
      }
      if (t->name == "AppPreferences" && f.key != "theme") {
        // The shortcut and the language each say in two lines what they hold and what null selects.
        EXPECT_EQ(std::count(f.description.begin(), f.description.end(), '\n'), 1) << f.key;
        continue;
      }
      EXPECT_EQ(f.description, expected) << t->name << "." << f.key;
    }
  }

  const base::NamedType* recovery = types.find_by_name("RecoveryError");
  ASSERT_NE(recovery, nullptr);
  std::vector<std::string> variant_descriptions;
  for (const base::EnumerationVariant& v : recovery->inner.variants) variant_descriptions.push_back(v.description);
  EXPECT_EQ(variant_descriptions,
            (std::vector<std::string>{" File does not exist (expected case, not a failure)", " Filename validation failed",
                                      " Data exceeds size limit", " File system read/write error",
                                      " JSON serialization/deserialization error"}));
}

TEST_F(TypeCatalogue, NoKeyUsesA64BitIntegerOutsideJsonValue) {
  for (const base::NamedType* t : types.definitions()) {
    if (t->name == "JsonValue") continue;
    const std::string text = registered_type_text(*t);
    for (const char* big : {"i64", "u64", "i128", "u128", "isize", "usize"}) {
      EXPECT_EQ(text.find(big), std::string::npos) << text;
    }
  }
}

}  // namespace
}  // namespace veltra::desktop::bindings
