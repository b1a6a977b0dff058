// The one list of the desktop application's front-end commands, in registry order. The dispatcher
// (dispatcher.hpp) and the registry for the front-end bindings (command_registry.hpp) are both
// expanded from `VELTRA_DESKTOP_COMMANDS`, so they always know the same names, parameters, modes and
// results; nothing else lists the commands.
//
// One entry: X(name, mode, docs, result form, success type, error type, parameters...)
//   name        the command name, lower snake_case, unique; matched byte for byte
//   mode        synchronous | synchronous_file_io | asynchronous (ExecutionMode)
//   docs        the documentation text: its lines joined by "\n", each keeping its leading space
//   result      none | plain | fallible, with the success type (Nothing: the empty tuple) and the error
//               type (Text, or core::RecoveryError for the three recovery commands; Nothing when the
//               command has no error of its own)
//   parameters  in declaration order: App, Window, WebviewWindow, Webview, State<S> (injected) and
//               Arg<"snake_name", T> (read under the camelCase key)
// Numbers that are arguments or results are 32-bit integers or 64-bit floats, never 64-bit integers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bindings/command_params.hpp"
#include "commands/command_records.hpp"
#include "commands/managed_states.hpp"
#include "veltra/core/analytics/analytics_properties.hpp"
#include "veltra/core/config/cli_install_records.hpp"
#include "veltra/core/export/export_frame_request.hpp"
#include "veltra/core/export/export_records.hpp"
#include "veltra/core/indexing/index_records.hpp"
#include "veltra/core/config/preferences.hpp"
#include "veltra/base/json/record.hpp"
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
#include "veltra/models/transcripts/stored_transcript_records.hpp"
#include "veltra/models/transcripts/subtitle_translation_records.hpp"
#include "veltra/models/transcripts/transcript_edit_records.hpp"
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

using commands::AppTaskQueueState;
using commands::DownloadResolutionState;
using commands::ModelDownloadExitState;
using commands::PendingAuthCallbackState;

// clang-format off
#define VELTRA_DESKTOP_COMMANDS(X) \
  X(inspect_video_links, synchronous, "", fallible, std::vector<std::optional<core::VideoSource>>, Text, Arg<"urls", std::vector<std::string>>) \
  X(submit_video_link, asynchronous, "", fallible, base::JsonValue, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"request", workflows::Submission>, Arg<"options", workflows::DesktopSubmissionOptions>) \
  X(track_analytics_event, asynchronous, "", none, Nothing, Nothing, Arg<"event", core::FrontendAnalyticsEvent>) \
  X(install_cli, asynchronous, "", fallible, Nothing, Text, App) \
  X(get_cli_installation_status, asynchronous, " Inspects saved launchers and persistent PATH configuration without running a shell.", fallible, core::CliInstallationStatus, Text, App) \
  X(configure_cli_menu, synchronous, "", fallible, Nothing, Text, App, Arg<"install_enabled", bool>) \
  X(bundled_skill_package, synchronous, "", plain, core::BundledSkillPackage, Nothing) \
  X(bundled_browser_extension_package, synchronous, "", fallible, core::BundledBrowserExtensionPackage, Text, Window, App, Arg<"firefox", bool>) \
  X(unpack_bundled_browser_extension, asynchronous, "", fallible, std::string, Text, Window, Arg<"path", std::string>) \
  X(has_bundled_firefox_extension, synchronous, "", fallible, bool, Text, App) \
  X(prepare_browser_connection, asynchronous, "", fallible, Nothing, Text) \
  X(request_app_exit, synchronous, "", none, Nothing, Nothing, App, State<ModelDownloadExitState>) \
  X(set_model_download_active, synchronous, "", fallible, Nothing, Text, WebviewWindow, State<ModelDownloadExitState>, Arg<"active", bool>) \
  X(resolve_model_download_exit, synchronous, "", fallible, Nothing, Text, WebviewWindow, App, State<ModelDownloadExitState>, Arg<"exit", bool>) \
  X(enqueue_media_processing, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"request", core::MediaProcessingRequest>) \
  X(search_workspace_subtitle_text, asynchronous, "", fallible, std::vector<workflows::WorkspaceSubtitleTextSearchResult>, Text, Arg<"workspace_id", std::int32_t>, Arg<"query", std::string>, Arg<"limit", std::optional<std::uint32_t>>) \
  X(import_workspace_files, asynchronous, "", fallible, std::vector<core::ImportedFile>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"paths", std::vector<std::string>>) \
  X(format_subtitle_export, synchronous, "", fallible, std::string, Text, Arg<"segments", std::vector<models::StoredTranscriptSegment>>, Arg<"format", std::string>, Arg<"include_speakers", bool>) \
  X(format_video_summary_export, synchronous, "", fallible, std::string, Text, Arg<"summary", models::VideoSummary>) \
  X(xiaohongshu_video_states, asynchronous, "", fallible, std::vector<workflows::FavoriteVideoState>, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"video_ids", std::vector<std::string>>) \
  X(enqueue_xiaohongshu_favorite, asynchronous, "", fallible, workflows::FavoriteEnqueueResult, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"video_id", std::string>, Arg<"mode", std::string>, Arg<"remote_enabled", std::optional<bool>>) \
  X(set_xiaohongshu_context, asynchronous, "", fallible, std::string, Text, Window, Arg<"workspace_id", std::optional<std::int32_t>>, Arg<"account_id", std::optional<std::string>>) \
  X(clear_xiaohongshu_context, asynchronous, "", fallible, Nothing, Text, Window, Arg<"context_token", std::string>) \
  X(list_xiaohongshu_folders, asynchronous, "", fallible, std::vector<models::XiaohongshuFolder>, Text, Window, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>) \
  X(list_xiaohongshu_videos, asynchronous, "", fallible, models::XiaohongshuVideoPage, Text, Window, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"folder_id", std::string>, Arg<"page", std::uint32_t>, Arg<"search", std::string>) \
  X(sync_xiaohongshu_favorites, asynchronous, "", fallible, std::vector<std::string>, Text, Window, App, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"context_token", std::string>) \
  X(open_xiaohongshu_login, asynchronous, "", fallible, std::string, Text, Window, App, Arg<"bounds", commands::XiaohongshuLoginBounds>) \
  X(close_xiaohongshu_login, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"generation", std::string>) \
  X(resize_xiaohongshu_login, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"generation", std::string>, Arg<"bounds", commands::XiaohongshuLoginBounds>) \
  X(get_xiaohongshu_account, asynchronous, "", fallible, std::optional<servers::XiaohongshuAccount>, Text, App) \
  X(has_xiaohongshu_verification, synchronous, "", fallible, bool, Text, Webview) \
  X(logout_xiaohongshu, asynchronous, "", fallible, Nothing, Text, App) \
  X(prepare_agent_processing, asynchronous, "", fallible, std::string, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"target_language", std::optional<std::string>>, Arg<"options", models::VideoSummaryOptions>) \
  X(read_agent_processing, synchronous_file_io, "", fallible, std::string, Text, Arg<"file_path", std::string>) \
  X(import_agent_processing, asynchronous, "", fallible, Nothing, Text, App, Arg<"file_path", std::string>, Arg<"content", std::string>) \
  X(cancel_agent_processing, synchronous_file_io, "", fallible, Nothing, Text, Arg<"file_path", std::string>) \
  X(acquire_video_media, asynchronous, "", fallible, std::string, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(release_video_media, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"token", std::string>) \
  X(restore_video_media, asynchronous, "", fallible, commands::VideoMediaState, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(video_media_state, asynchronous, "", fallible, commands::VideoMediaState, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"task_id", std::string>) \
  X(get_workspace_video_audio_diagnostic, asynchronous, "", fallible, commands::VideoAudioDiagnostic, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(prepare_agent_correction, asynchronous, "", fallible, std::string, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(read_agent_correction, synchronous_file_io, "", fallible, std::string, Text, Arg<"file_path", std::string>) \
  X(cancel_agent_correction, synchronous_file_io, "", fallible, Nothing, Text, Arg<"file_path", std::string>) \
  X(import_agent_correction, synchronous_file_io, "", fallible, workflows::CorrectionReview, Text, App, Arg<"file_path", std::string>, Arg<"content", std::string>) \
  X(enqueue_ai_correction_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"auth_token", std::string>, Arg<"model", std::string>, Arg<"language", std::string>, Arg<"supplier_id", std::string>) \
  X(load_shared_ai_correction, asynchronous, " Preview cloud corrections, or persist a review only after the user chooses reuse.", fallible, std::optional<workflows::CorrectionReview>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"persist", bool>) \
  X(list_pending_ai_corrections, asynchronous, "", fallible, std::vector<workflows::CorrectionReview>, Text, App) \
  X(apply_ai_correction, asynchronous, "", fallible, Nothing, Text, App, Arg<"task_id", std::string>, Arg<"selected_keys", std::vector<std::string>>) \
  X(edit_transcript_text, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"transcript_id", std::int32_t>, Arg<"edits", std::vector<models::ManualTranscriptEdit>>) \
  X(get_web_login_status, asynchronous, "", fallible, servers::LoginAccount, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>) \
  X(open_web_login, asynchronous, "", fallible, std::string, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>, Arg<"bounds", commands::WebLoginBounds>) \
  X(resize_web_login, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>, Arg<"generation", std::string>, Arg<"bounds", commands::WebLoginBounds>) \
  X(close_web_login, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>, Arg<"generation", std::string>) \
  X(logout_web_login, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>) \
  X(xiaoyuzhou_login_status, asynchronous, "", fallible, servers::LoginAccount, Text) \
  X(get_xiaoyuzhou_favorite_account, asynchronous, "", fallible, std::optional<servers::FavoriteAccount>, Text) \
  X(get_kuaishou_favorite_account, asynchronous, "", fallible, std::optional<servers::KuaishouFavoriteAccount>, Text, App) \
  X(list_kuaishou_favorites, asynchronous, "", fallible, models::KuaishouFavoritePage, Text, Window, App, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"page", std::uint32_t>, Arg<"search", std::string>) \
  X(sync_kuaishou_favorites, asynchronous, "", fallible, std::uint32_t, Text, Window, App, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>) \
  X(enqueue_kuaishou_favorite, asynchronous, "", fallible, workflows::FavoriteEnqueueResult, Text, Window, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"video_id", std::string>, Arg<"mode", std::string>, Arg<"remote_enabled", std::optional<bool>>) \
  X(kuaishou_favorite_states, asynchronous, "", fallible, std::vector<workflows::FavoriteVideoState>, Text, Window, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"video_ids", std::vector<std::string>>) \
  X(list_xiaoyuzhou_favorites, asynchronous, "", fallible, models::XiaoyuzhouFavoritePage, Text, Window, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"page", std::uint32_t>, Arg<"search", std::string>) \
  X(sync_xiaoyuzhou_favorites, asynchronous, "", fallible, std::uint32_t, Text, Window, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>) \
  X(enqueue_xiaoyuzhou_favorite, asynchronous, "", fallible, workflows::FavoriteEnqueueResult, Text, Window, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"episode_id", std::string>, Arg<"mode", std::string>, Arg<"remote_enabled", std::optional<bool>>) \
  X(xiaoyuzhou_favorite_states, asynchronous, "", fallible, std::vector<workflows::FavoriteVideoState>, Text, Window, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"video_ids", std::vector<std::string>>) \
  X(begin_xiaoyuzhou_login, asynchronous, "", fallible, servers::QrLogin, Text) \
  X(poll_xiaoyuzhou_login, asynchronous, "", fallible, std::string, Text, Window, Arg<"handle", std::string>) \
  X(cancel_xiaoyuzhou_login, asynchronous, "", fallible, Nothing, Text, Window, Arg<"handle", std::string>) \
  X(logout_xiaoyuzhou, asynchronous, "", fallible, Nothing, Text) \
  X(connect_youtube_browser, asynchronous, "", fallible, core::youtube::YoutubeAccount, Text, App) \
  X(get_youtube_account, asynchronous, "", fallible, std::optional<core::youtube::YoutubeAccount>, Text, App) \
  X(logout_youtube, asynchronous, "", fallible, Nothing, Text, App) \
  X(list_youtube_playlists, asynchronous, "", fallible, std::vector<servers::YoutubePlaylist>, Text, App, Arg<"account_id", std::string>) \
  X(list_youtube_videos, asynchronous, "", fallible, servers::YoutubeVideoPage, Text, App, Arg<"account_id", std::string>, Arg<"folder_id", std::string>, Arg<"page", std::uint32_t>) \
  X(sync_youtube_favorites, asynchronous, "", fallible, std::vector<std::string>, Text, App, Arg<"account_id", std::string>, Arg<"folder_id", std::string>) \
  X(enqueue_youtube_favorite, asynchronous, "", fallible, workflows::FavoriteEnqueueResult, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"folder_id", std::string>, Arg<"video_id", std::string>, Arg<"mode", std::string>, Arg<"remote_enabled", std::optional<bool>>) \
  X(youtube_video_states, asynchronous, "", fallible, std::vector<workflows::FavoriteVideoState>, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"video_ids", std::vector<std::string>>) \
  X(retry_video_processing_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(retry_task_execution, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(get_bilibili_account, asynchronous, "", fallible, std::optional<servers::BilibiliAccount>, Text, App) \
  X(logout_bilibili, asynchronous, "", fallible, Nothing, Text, App) \
  X(list_bilibili_folders, asynchronous, "", fallible, std::vector<servers::BilibiliFolder>, Text, App) \
  X(list_bilibili_videos, asynchronous, "", fallible, servers::BilibiliVideoPage, Text, Arg<"folder_id", std::string>, Arg<"page", std::uint32_t>, Arg<"account_id", std::string>) \
  X(sync_bilibili_favorites, asynchronous, "", fallible, servers::BilibiliSyncResult, Text, App, Arg<"folder_id", std::string>, Arg<"account_id", std::string>) \
  X(list_scheduled_tasks, asynchronous, "", fallible, std::vector<models::ScheduledTaskRecord>, Text) \
  X(create_scheduled_task, asynchronous, "", fallible, models::ScheduledTaskRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"task_kind", std::string>, Arg<"channel_url", std::optional<std::string>>, Arg<"repeat_rule", std::string>, Arg<"repeat_days", std::vector<std::int32_t>>, Arg<"scheduled_time", std::string>) \
  X(delete_scheduled_task, asynchronous, "", fallible, Nothing, Text, Arg<"task_id", std::string>) \
  X(set_scheduled_task_enabled, asynchronous, "", fallible, models::ScheduledTaskRecord, Text, Arg<"task_id", std::string>, Arg<"enabled", bool>) \
  X(run_scheduled_task_now, asynchronous, "", fallible, Nothing, Text, App, Arg<"task_id", std::string>) \
  X(list_scheduled_task_runs, asynchronous, "", fallible, std::vector<models::ScheduledTaskRunRecord>, Text, Arg<"task_id", std::string>, Arg<"limit", std::optional<std::uint32_t>>) \
  X(greet, synchronous, " Simple greeting command for demonstration purposes.", fallible, std::string, Text, Arg<"name", std::string>) \
  X(load_preferences, asynchronous, " Loads user preferences from disk.\n Returns default preferences if the file doesn't exist.", fallible, core::AppPreferences, Text, App) \
  X(save_preferences, asynchronous, " Saves user preferences to disk.\n Uses atomic write (temp file + rename) to prevent corruption.", fallible, Nothing, Text, App, Arg<"preferences", core::AppPreferences>) \
  X(identify_duplicate_segments, asynchronous, "", fallible, workflows::IdentifyDuplicateSegmentsResult, Text, Arg<"request", workflows::IdentifyDuplicateSegmentsRequest>) \
  X(get_video_summary, asynchronous, "", fallible, std::optional<models::VideoSummary>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(list_chapter_keyframes, asynchronous, "", fallible, std::vector<models::ChapterKeyframe>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_video_summary_options, asynchronous, "", fallible, models::VideoSummaryOptions, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(generate_video_summary, asynchronous, "", fallible, models::VideoSummary, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"options", models::VideoSummaryOptions>) \
  X(check_video_summary_reuse, asynchronous, "", fallible, std::optional<workflows::SummaryReuseEstimate>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"options", models::VideoSummaryOptions>) \
  X(take_pending_auth_callback_url, synchronous, "", fallible, std::optional<std::string>, Text, State<PendingAuthCallbackState>) \
  X(get_config_value, asynchronous, " Loads a config value from the application config store.", fallible, std::optional<base::JsonValue>, Text, App, Arg<"key", std::string>) \
  X(take_external_open_request, asynchronous, " Atomically consumes one external video-open request.", fallible, std::optional<base::JsonValue>, Text, App) \
  X(set_config_value, asynchronous, " Stores a config value in the application config store.", fallible, Nothing, Text, App, Arg<"key", std::string>, Arg<"value", base::JsonValue>) \
  X(get_public_env, asynchronous, " Returns the frontend-readable environment values of the active build profile.", fallible, env::AppEnvSnapshot, Text) \
  X(get_public_env_value, asynchronous, " Returns a single frontend-readable environment value.", fallible, std::optional<std::string>, Text, Arg<"key", std::string>) \
  X(get_app_version, asynchronous, " Returns the current desktop application version from the package metadata.", fallible, std::string, Text) \
  X(export_media, asynchronous, "", fallible, core::ExportMediaResult, Text, App, Arg<"request", core::ExportMediaRequest>) \
  X(export_video_frame, asynchronous, "", fallible, std::string, Text, Arg<"request", core::ExportVideoFrameRequest>) \
  X(export_timeline, asynchronous, "", fallible, core::ExportTimelineResult, Text, Arg<"request", core::ExportTimelineRequest>) \
  X(export_shots, asynchronous, "", fallible, core::ExportShotsResult, Text, App, Arg<"request", core::ExportShotsRequest>) \
  X(reveal_exported_file_in_file_manager, asynchronous, "", fallible, Nothing, Text, App, Arg<"path", std::string>) \
  X(get_system_fonts, asynchronous, " Returns the family names of the fonts installed on the current system.", fallible, std::vector<std::string>, Text) \
  X(load_dazozo_hotwords, asynchronous, "", fallible, commands::DazozoHotwordSyncResult, Text, App) \
  X(allow_local_model_directory, asynchronous, " Allows a local model directory in the file-system scope so that frontend file operations\n can reach external disks and other user-selected locations.\n The directory must be the configured or default model directory, or one the user picked\n through the native dialog (which records it in that scope).", fallible, Nothing, Text, App, Arg<"path", std::string>) \
  X(get_signed_model_download_url, asynchronous, "", fallible, std::string, Text, Arg<"file_path", std::string>, Arg<"api_token", std::string>) \
  X(fetch_model_cdn_range, asynchronous, " Reuse one native connection pool for bounded model CDN ranges.", fallible, servers::ModelCdnPacket, Text, WebviewWindow, Arg<"url", std::string>, Arg<"range", std::string>, Arg<"if_range", std::optional<std::string>>, Arg<"request_id", std::string>) \
  X(cancel_model_cdn_range, synchronous, "", fallible, Nothing, Text, WebviewWindow, Arg<"request_id", std::string>) \
  X(open_local_model_directory, asynchronous, " Opens a local model directory through the backend so that directory preparation,\n file-system scope updates and the system file manager use the same path handling.", fallible, Nothing, Text, App, Arg<"path", std::string>) \
  X(delete_local_model_file, asynchronous, " Deletes a local model file through the backend so that external model directories\n do not depend on the frontend's file-system permissions.\n The file must live inside the configured (or default) local model directory.", fallible, Nothing, Text, App, Arg<"path", std::string>) \
  X(set_sensitive_value, asynchronous, " Stores a sensitive string value under a logical key in the encrypted secret store.", fallible, Nothing, Text, App, Arg<"vault_password", std::string>, Arg<"key", std::string>, Arg<"value", std::string>) \
  X(get_sensitive_value, asynchronous, " Loads a previously stored sensitive string value.", fallible, std::optional<std::string>, Text, App, Arg<"vault_password", std::string>, Arg<"key", std::string>) \
  X(delete_sensitive_value, asynchronous, " Deletes a stored sensitive value and returns whether it existed.", fallible, bool, Text, App, Arg<"vault_password", std::string>, Arg<"key", std::string>) \
  X(list_workspaces, asynchronous, " Lists all registered workspaces ordered by most recently opened.", fallible, std::vector<models::WorkspaceRecord>, Text) \
  X(repair_duplicate_workspaces, asynchronous, " Archives project-space rows that re-register an already known directory and keeps\n the most recently used row. The caller prompts for an app restart afterwards.", fallible, std::int32_t, Text) \
  X(create_workspace, asynchronous, " Creates a workspace, or opens it when the selected directory already contains `.veltra` or legacy `.miravo`.", fallible, commands::CreateWorkspaceResult, Text, App, Arg<"name", std::string>, Arg<"parent_path", std::string>) \
  X(open_workspace, asynchronous, " Registers an existing local directory as a workspace and marks it as recently opened.", fallible, models::WorkspaceRecord, Text, App, Arg<"local_path", std::string>) \
  X(activate_workspace, asynchronous, " Marks a workspace as the current active workspace by refreshing its last-opened timestamp.", fallible, models::WorkspaceRecord, Text, App, Arg<"workspace_id", std::int32_t>) \
  X(rename_workspace, asynchronous, " Renames a workspace display name without changing its underlying local directory.", fallible, models::WorkspaceRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"next_name", std::string>) \
  X(delete_workspace, asynchronous, " Archives a workspace record so it no longer appears in the workspace list.", fallible, Nothing, Text, App, Arg<"workspace_id", std::int32_t>) \
  X(show_workspace_selector, asynchronous, " Shows the workspace selector window and hides the main editor window.", fallible, Nothing, Text, App) \
  X(list_workspace_tree, asynchronous, " Returns the current workspace file tree snapshot for explorer rendering.", fallible, core::WorkspaceTreeSnapshot, Text, Arg<"workspace_id", std::int32_t>) \
  X(search_workspace_tree, asynchronous, " Searches the current workspace file tree and returns a filtered snapshot with matching paths.", fallible, core::WorkspaceTreeSearchResult, Text, Arg<"workspace_id", std::int32_t>, Arg<"query", std::string>) \
  X(rename_workspace_tree_entry, asynchronous, " Renames a file or directory inside the current workspace and returns the refreshed tree.", fallible, core::WorkspaceTreeSnapshot, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"next_name", std::string>) \
  X(delete_workspace_tree_entry, asynchronous, " Deletes a file or directory inside the current workspace and returns the refreshed tree.", fallible, core::WorkspaceTreeSnapshot, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(create_workspace_directory, asynchronous, "", fallible, core::WorkspaceTreeSnapshot, Text, Arg<"workspace_id", std::int32_t>, Arg<"parent_relative_path", std::string>, Arg<"name", std::string>) \
  X(move_workspace_tree_entry, asynchronous, " Moves a file or directory into another workspace directory and returns the refreshed tree.", fallible, core::WorkspaceTreeSnapshot, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"source_relative_path", std::string>, Arg<"target_directory_relative_path", std::string>, Arg<"target_name", std::optional<std::string>>) \
  X(create_workspace_indexes, asynchronous, " Creates media indexes for supported workspace files that are not indexed yet.", fallible, core::BatchIndexResult, Text, App, Arg<"workspace_id", std::int32_t>) \
  X(create_workspace_file_index, asynchronous, " Creates or refreshes media index data for a single supported workspace file.", fallible, core::BatchIndexResult, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(create_workspace_lightweight_indexes, asynchronous, " Quickly prepares selected media files for playback without enqueueing a task.\n\n This records media information and derived video audio only.", fallible, core::BatchIndexResult, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_paths", std::vector<std::string>>) \
  X(list_indexed_workspace_media_paths, asynchronous, " Returns the relative paths of media files that already have index rows.", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>) \
  X(get_workspace_media_index_asset, asynchronous, " Returns indexed asset paths for a specific workspace media file.", fallible, std::optional<core::IndexedMediaAsset>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_workspace_video_description, asynchronous, " Reads the original Bilibili/YouTube introduction and caches it locally.", fallible, std::optional<std::string>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_workspace_video_publication, asynchronous, " Reads the original Bilibili/YouTube author, publication date and cover and caches them locally.", fallible, std::optional<base::JsonValue>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_workspace_cached_video_publication, asynchronous, " Reads saved publication metadata without waiting for a network refresh.", fallible, std::optional<base::JsonValue>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_workspace_video_source_url, asynchronous, " Reads the saved original video URL without a network request.", fallible, std::optional<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(list_workspace_category_videos, asynchronous, "", fallible, std::vector<commands::WorkspaceCategoryVideo>, Text, Arg<"workspace_id", std::int32_t>) \
  X(list_workspace_video_cards, asynchronous, " Resolves cover, duration and uploader metadata for the given workspace videos.\n\n Accepts both fully and lightly indexed videos. Only actual cover sidecars are\n returned; analyzed keyframes and generated posters are not video covers.", fallible, std::vector<commands::WorkspaceVideoCard>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_paths", std::vector<std::string>>) \
  X(list_workspace_video_shots, asynchronous, " Returns analyzed shots for a specific indexed workspace video.", fallible, std::vector<commands::WorkspaceVideoShot>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(list_workspace_video_highlights, asynchronous, "", fallible, std::vector<commands::WorkspaceVideoHighlight>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(list_workspace_highlight_files, asynchronous, "", fallible, std::vector<commands::WorkspaceHighlightFile>, Text, Arg<"workspace_id", std::int32_t>) \
  X(delete_workspace_video_highlights, asynchronous, "", fallible, std::int32_t, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"highlight_ids", std::vector<std::int32_t>>) \
  X(mark_workspace_video_shots_highlighted, asynchronous, " Marks selected shots as highlights in a specific indexed workspace video.", fallible, std::int32_t, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"shot_ids", std::vector<std::int32_t>>) \
  X(search_workspace_video_shots, asynchronous, " Searches indexed shots by visual and spoken-content similarity.", fallible, std::vector<commands::WorkspaceVideoShot>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"query", std::string>) \
  X(unmark_workspace_video_shots_highlighted, asynchronous, " Removes the highlight mark from selected shots in a specific indexed workspace video.", fallible, std::int32_t, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"shot_ids", std::vector<std::int32_t>>) \
  X(get_workspace_media_duration_seconds, asynchronous, "", fallible, double, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(get_workspace_video_playback_path, asynchronous, " Returns the most compatible local playback path for a workspace video file.", fallible, std::string, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(open_workspace_in_file_manager, asynchronous, " Opens the workspace root directory or reveals a workspace item in the system file manager.", fallible, Nothing, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::optional<std::string>>) \
  X(complete_workspace_selection, asynchronous, " Closes the selector window and reveals the main editor window.", fallible, Nothing, Text, App, Arg<"workspace_id", std::int32_t>) \
  X(get_transcript_speaker_recognition_context, asynchronous, "", fallible, workflows::SpeakerRecognitionContext, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(get_media_transcript, asynchronous, "", fallible, std::optional<models::StoredTranscriptRecord>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(get_media_subtitle_translations, asynchronous, "", fallible, std::vector<models::SubtitleTranslationTrack>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(check_subtitle_translation_reuse, asynchronous, "", fallible, std::optional<workflows::TranslationReuseEstimate>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"target_language", std::string>) \
  X(vectorize_subtitle_texts, asynchronous, " Vectorizes subtitle passages with WeMM. Consumers can\n subscribe to `subtitle-vectorization-progress` and\n `subtitle-vectorization-log` for live execution updates.", fallible, core::SubtitleVectorizationResult, Text, App, Arg<"subtitle_texts", std::vector<std::string>>) \
  X(search_subtitle_segments_by_embedding, asynchronous, "", fallible, std::vector<workflows::SubtitleSemanticSearchResult>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"query", std::string>, Arg<"limit", std::uint32_t>) \
  X(list_workspace_speakers, asynchronous, "", fallible, std::vector<models::WorkspaceSpeakerRecord>, Text, Arg<"workspace_id", std::int32_t>) \
  X(list_workspace_face_clusters, asynchronous, "", fallible, std::vector<models::WorkspaceFaceClusterRecord>, Text, Arg<"workspace_id", std::int32_t>) \
  X(assign_face_cluster_speaker, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"video_id", std::int32_t>, Arg<"cluster_id", std::int32_t>, Arg<"speaker_id", std::optional<std::int32_t>>) \
  X(list_registered_speaker_profiles, asynchronous, "", fallible, std::vector<core::RegisteredSpeakerProfile>, Text, App, Arg<"speaker_model", std::optional<std::string>>) \
  X(list_workspace_registered_speaker_profiles, asynchronous, "", fallible, std::vector<core::RegisteredSpeakerProfile>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"speaker_model", std::optional<std::string>>) \
  X(rename_registered_speaker, asynchronous, "", fallible, core::RegisteredSpeakerProfile, Text, App, Arg<"old_name", std::string>, Arg<"new_name", std::string>, Arg<"speaker_model", std::optional<std::string>>) \
  X(delete_registered_speaker, asynchronous, "", fallible, Nothing, Text, App, Arg<"speaker_name", std::string>, Arg<"speaker_model", std::optional<std::string>>) \
  X(create_workspace_speaker, asynchronous, "", fallible, models::WorkspaceSpeakerRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"display_name", std::string>) \
  X(create_workspace_speaker_from_segment, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"segment_id", std::int32_t>, Arg<"display_name", std::string>) \
  X(rename_workspace_speaker, asynchronous, "", fallible, models::WorkspaceSpeakerRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"speaker_id", std::int32_t>, Arg<"next_name", std::string>) \
  X(delete_workspace_speaker, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"speaker_id", std::int32_t>) \
  X(remove_workspace_speaker_voiceprint, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"speaker_id", std::int32_t>) \
  X(assign_transcript_paragraph_speaker, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"segment_ids", std::vector<std::int32_t>>, Arg<"speaker_name", std::string>) \
  X(assign_transcript_segment_speaker, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"segment_id", std::int32_t>, Arg<"speaker_name", std::string>) \
  X(assign_transcript_speaker_from_segment, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"segment_id", std::int32_t>, Arg<"speaker_name", std::string>) \
  X(split_transcript_segment_at_word, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"word_id", std::int32_t>) \
  X(merge_transcript_segments, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"left_segment_id", std::int32_t>, Arg<"right_segment_id", std::int32_t>) \
  X(get_transcript_deleted_gap_keys, asynchronous, "", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(get_transcript_timeline_region_times, asynchronous, "", fallible, std::vector<models::TranscriptTimelineRegionTime>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(mark_transcript_text_ranges_deleted, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"ranges", std::vector<models::TranscriptTextRangeInput>>) \
  X(unmark_transcript_text_ranges_deleted, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"ranges", std::vector<models::TranscriptTextRangeInput>>) \
  X(mark_transcript_gaps_deleted, asynchronous, "", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"gap_keys", std::vector<std::string>>) \
  X(unmark_transcript_gaps_deleted, asynchronous, "", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"gap_keys", std::vector<std::string>>) \
  X(mark_transcript_text_ranges_highlighted, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"ranges", std::vector<models::TranscriptTextRangeInput>>) \
  X(unmark_transcript_text_ranges_highlighted, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"ranges", std::vector<models::TranscriptTextRangeInput>>) \
  X(update_transcript_timeline_region_times, asynchronous, "", fallible, std::vector<models::TranscriptTimelineRegionTime>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"regions", std::vector<models::TranscriptTimelineRegionTime>>) \
  X(transcribe_media_file, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(local_speaker_model_installed, synchronous, "", plain, bool, Nothing, App) \
  X(recognize_transcript_speakers, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"audio_path", std::string>, Arg<"segments", std::vector<models::StoredTranscriptSegment>>) \
  X(list_task_executions, asynchronous, "", fallible, std::vector<workflows::TaskExecutionListItem>, Text, State<AppTaskQueueState>) \
  X(enqueue_local_transcription_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"replace_existing", bool>, Arg<"reuse_shared", std::optional<bool>>) \
  X(has_shared_transcript, asynchronous, "", fallible, bool, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"language", std::optional<std::string>>) \
  X(enqueue_local_subtitle_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"source_line", std::optional<std::uint32_t>>) \
  X(inspect_local_subtitle, asynchronous, "", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(enqueue_remote_transcription_task, asynchronous, "", fallible, std::string, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"options", core::RemoteTranscriptionOptions>, Arg<"auth_token", std::string>, Arg<"reuse_shared", std::optional<bool>>) \
  X(enqueue_video_summary_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"options", models::VideoSummaryOptions>, Arg<"reuse_shared", std::optional<bool>>, Arg<"estimated_savings", std::optional<double>>) \
  X(enqueue_onboarding_demo_summary, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(enqueue_onboarding_demo_download, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>) \
  X(vectorize_onboarding_demo, asynchronous, "", fallible, Nothing, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(enqueue_subtitle_translation_task, asynchronous, "", fallible, std::string, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"target_language", std::string>, Arg<"reuse_shared", std::optional<bool>>, Arg<"estimated_savings", std::optional<double>>, Arg<"local_model", std::optional<std::string>>) \
  X(enqueue_speaker_recognition_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(enqueue_ai_duplicate_detection_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"auth_token", std::string>) \
  X(enqueue_ai_highlight_detection_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"auth_token", std::string>, Arg<"video_type", std::string>, Arg<"custom_highlight_rules", std::string>) \
  X(enqueue_workspace_index_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::optional<std::string>>, Arg<"lightweight", bool>) \
  X(enqueue_video_download_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"url", std::string>, Arg<"bilibili_favorites", std::optional<bool>>, Arg<"bilibili_folder", std::optional<std::string>>) \
  X(enqueue_video_download_and_summary_task, asynchronous, "", fallible, std::string, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"url", std::string>, Arg<"bilibili_folder", std::optional<std::string>>, Arg<"transcribe_only", std::optional<bool>>, Arg<"remote_enabled", std::optional<bool>>) \
  X(retry_video_download_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(get_download_resolution_request, synchronous, "", plain, std::optional<workflows::DownloadResolutionRequest>, Nothing, State<DownloadResolutionState>) \
  X(answer_download_resolution_request, synchronous, "", plain, bool, Nothing, App, State<DownloadResolutionState>, Arg<"request_id", std::string>, Arg<"confirmed", bool>) \
  X(enqueue_shot_visual_understanding_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"analysis_mode", std::optional<core::ShotVisualAnalysisMode>>) \
  X(enqueue_face_recognition_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(enqueue_transcript_selection_export_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"request", core::ExportMediaRequest>) \
  X(enqueue_clip_composition_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"request", core::ExportMediaRequest>) \
  X(enqueue_clip_multiple_export_task, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"request", core::ExportShotsRequest>) \
  X(delete_task_execution, asynchronous, "", fallible, Nothing, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(abort_task_execution, asynchronous, "", fallible, Nothing, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(pause_task_execution, asynchronous, "", fallible, Nothing, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(resume_task_execution, asynchronous, "", fallible, Nothing, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(send_native_notification, asynchronous, " Sends a native system notification.\n On mobile platforms, returns an error as notifications are not yet supported.", fallible, Nothing, Text, App, Arg<"title", std::string>, Arg<"body", std::optional<std::string>>) \
  X(save_emergency_data, asynchronous, " Saves emergency data to a JSON file for later recovery.\n Validates filename and enforces a 10MB size limit.", fallible, Nothing, core::RecoveryError, App, Arg<"filename", std::string>, Arg<"data", base::JsonValue>) \
  X(load_emergency_data, asynchronous, " Loads emergency data from a previously saved JSON file.\n Returns FileNotFound if the file doesn't exist.", fallible, base::JsonValue, core::RecoveryError, App, Arg<"filename", std::string>) \
  X(cleanup_old_recovery_files, asynchronous, " Removes recovery files older than 7 days.\n Returns the count of removed files.", fallible, std::uint32_t, core::RecoveryError, App) \
  X(search_workspace_subtitles, asynchronous, "", fallible, std::vector<workflows::WorkspaceSubtitleSearchResult>, Text, App, Arg<"request", core::WorkspaceSubtitleSearchRequest>) \
  X(search_workspace_frames, asynchronous, "", fallible, std::vector<workflows::WorkspaceFrameSearchResult>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"query", std::string>, Arg<"only_highlights", bool>) \
  X(get_workspace_subtitle_search_facets, asynchronous, "", fallible, workflows::WorkspaceSubtitleSearchFacets, Text, Arg<"workspace_id", std::int32_t>) \
  X(show_quick_pane, synchronous, " Shows the quick pane window and makes it the key window (for keyboard input).", fallible, Nothing, Text, App) \
  X(dismiss_quick_pane, synchronous, " Dismisses the quick pane window.\n On macOS, resigns key window status before hiding to avoid activating main window.", fallible, Nothing, Text, App) \
  X(toggle_quick_pane, synchronous, " Toggles the quick pane window visibility.", fallible, Nothing, Text, App) \
  X(get_default_quick_pane_shortcut, synchronous, " Returns the default shortcut constant for frontend use.", plain, std::string, Nothing) \
  X(update_quick_pane_shortcut, synchronous, " Updates the global shortcut for the quick pane.\n Pass None to reset to default.", fallible, Nothing, Text, App, Arg<"shortcut", std::optional<std::string>>)

// clang-format on

// One type per command, named as the command, holding its declaration as compile-time data.
namespace cmd {
#define VELTRA_DECLARE_COMMAND(name_, mode_, docs_, form_, success_, error_, ...)              \
  struct name_ {                                                                              \
    static constexpr std::string_view name = #name_;                                          \
    static constexpr ExecutionMode mode = ExecutionMode::mode_;                               \
    static constexpr std::string_view docs = docs_;                                           \
    static constexpr ResultForm form = VELTRA_RESULT_FORM_##form_;                            \
    using success_type = success_;                                                            \
    using error_type = error_;                                                                \
    using params = ParamList<__VA_ARGS__>;                                                    \
  };
#define VELTRA_RESULT_FORM_none ResultForm::none
#define VELTRA_RESULT_FORM_plain ResultForm::plain
#define VELTRA_RESULT_FORM_fallible ResultForm::result_or_error
template <class... P>
struct ParamList {};
VELTRA_DESKTOP_COMMANDS(VELTRA_DECLARE_COMMAND)
#undef VELTRA_DECLARE_COMMAND
}  // namespace cmd

// Every command type, in registry order.
template <class... C>
struct CommandTypeList {};
#define VELTRA_COMMAND_TYPE(name_, ...) , cmd::name_
namespace list_detail {
// Drops the leading `void` that absorbs the first comma of the expansion.
template <class Ignored, class... C>
struct DropFirst {
  using type = CommandTypeList<C...>;
};
}  // namespace list_detail
using AllCommands = list_detail::DropFirst<void VELTRA_DESKTOP_COMMANDS(VELTRA_COMMAND_TYPE)>::type;
#undef VELTRA_COMMAND_TYPE

}  // namespace veltra::desktop::bindings
