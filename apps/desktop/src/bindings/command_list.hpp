// The one list of the desktop application's front-end commands, in registry order. Everything that
// knows the commands is expanded from `VELTRA_DESKTOP_COMMANDS`: the command types (command_types.hpp),
// the dispatcher's runners (dispatch_area.hpp, bindings/dispatch_<area>.cpp) and the registry for the
// front-end bindings (command_registry.hpp); so they always know the same names, parameters, modes and
// results, and nothing else lists the commands.
//
// One entry: X(name, area, mode, docs, result form, success type, error type, parameters...)
//   name        the command name, lower snake_case, unique; matched byte for byte
//   area        one of the areas below: the file that runs the command, bindings/dispatch_<area>.cpp
//   mode        synchronous | synchronous_file_io | asynchronous (ExecutionMode)
//   docs        the documentation text: its lines joined by "\n", each keeping its leading space
//   result      none | plain | fallible, with the success type (Nothing: the empty tuple) and the error
//               type (Text, or core::RecoveryError for the three recovery commands; Nothing when the
//               command has no error of its own)
//   parameters  in declaration order: App, Window, WebviewWindow, Webview, State<S> (injected) and
//               Arg<"snake_name", T> (read under the camelCase key)
// Numbers that are arguments or results are 32-bit integers or 64-bit floats, never 64-bit integers.
// Types are named from namespace veltra::desktop::bindings; the headers that declare them are included
// by the units that expand the list with its types: command_types.hpp includes all of them (through
// the type catalogue), an area's dispatch file those of its commands.
#pragma once

#include <string_view>

#include "bindings/command_params.hpp"
#include "commands/managed_states.hpp"

// The areas. `VELTRA_AREA_<area>(macro)` selects the entries of one area: the dispatch file of the
// area defines it as `macro` on its first line, before it includes anything; everywhere else it is the
// default below, which drops the entry (dispatch_area.hpp).
// clang-format off
#ifndef VELTRA_AREA_app          /* shell, windows, CLI, browser extension, quick pane */
#define VELTRA_AREA_app(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_config       /* preferences, configuration, sensitive values, recovery */
#define VELTRA_AREA_config(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_models       /* local and downloaded model files */
#define VELTRA_AREA_models(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_video        /* video links and a workspace video's media */
#define VELTRA_AREA_video(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_workspace    /* workspaces and their file trees */
#define VELTRA_AREA_workspace(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_library      /* indexed workspace media: indexes, cards, shots, highlights */
#define VELTRA_AREA_library(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_transcripts  /* transcripts, their edits and subtitle translations */
#define VELTRA_AREA_transcripts(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_speakers     /* speakers, voiceprints and face clusters */
#define VELTRA_AREA_speakers(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_correction   /* AI and agent corrections, duplicate segments */
#define VELTRA_AREA_correction(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_summary      /* video summaries and agent processing */
#define VELTRA_AREA_summary(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_search       /* subtitle, frame and semantic search */
#define VELTRA_AREA_search(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_exports      /* exports and export formats */
#define VELTRA_AREA_exports(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_tasks        /* the task queue (enqueue, retry, pause, abort), scheduled tasks */
#define VELTRA_AREA_tasks(macro) VELTRA_SKIP_COMMAND
#endif
#ifndef VELTRA_AREA_platforms    /* platform sign-ins, accounts and favorites */
#define VELTRA_AREA_platforms(macro) VELTRA_SKIP_COMMAND
#endif
#define VELTRA_SKIP_COMMAND(...)
// clang-format on

// clang-format off
#define VELTRA_DESKTOP_COMMANDS(X) \
  X(inspect_video_links, video, synchronous, "", fallible, std::vector<std::optional<core::VideoSource>>, Text, Arg<"urls", std::vector<std::string>>) \
  X(submit_video_link, video, asynchronous, "", fallible, base::JsonValue, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"request", workflows::Submission>, Arg<"options", workflows::DesktopSubmissionOptions>) \
  X(track_analytics_event, app, asynchronous, "", none, Nothing, Nothing, Arg<"event", core::FrontendAnalyticsEvent>) \
  X(install_cli, app, asynchronous, "", fallible, Nothing, Text, App) \
  X(get_cli_installation_status, app, asynchronous, " Inspects saved launchers and persistent PATH configuration without running a shell.", fallible, core::CliInstallationStatus, Text, App) \
  X(configure_cli_menu, app, synchronous, "", fallible, Nothing, Text, App, Arg<"install_enabled", bool>) \
  X(bundled_skill_package, app, synchronous, "", plain, core::BundledSkillPackage, Nothing) \
  X(bundled_browser_extension_package, app, synchronous, "", fallible, core::BundledBrowserExtensionPackage, Text, Window, App, Arg<"firefox", bool>) \
  X(unpack_bundled_browser_extension, app, asynchronous, "", fallible, std::string, Text, Window, Arg<"path", std::string>) \
  X(has_bundled_firefox_extension, app, synchronous, "", fallible, bool, Text, App) \
  X(prepare_browser_connection, app, asynchronous, "", fallible, Nothing, Text) \
  X(request_app_exit, app, synchronous, "", none, Nothing, Nothing, App, State<ModelDownloadExitState>) \
  X(set_model_download_active, models, synchronous, "", fallible, Nothing, Text, WebviewWindow, State<ModelDownloadExitState>, Arg<"active", bool>) \
  X(resolve_model_download_exit, models, synchronous, "", fallible, Nothing, Text, WebviewWindow, App, State<ModelDownloadExitState>, Arg<"exit", bool>) \
  X(enqueue_media_processing, video, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"request", core::MediaProcessingRequest>) \
  X(search_workspace_subtitle_text, search, asynchronous, "", fallible, std::vector<workflows::WorkspaceSubtitleTextSearchResult>, Text, Arg<"workspace_id", std::int32_t>, Arg<"query", std::string>, Arg<"limit", std::optional<std::uint32_t>>) \
  X(import_workspace_files, workspace, asynchronous, "", fallible, std::vector<core::ImportedFile>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"paths", std::vector<std::string>>) \
  X(format_subtitle_export, exports, synchronous, "", fallible, std::string, Text, Arg<"segments", std::vector<models::StoredTranscriptSegment>>, Arg<"format", std::string>, Arg<"include_speakers", bool>) \
  X(format_video_summary_export, exports, synchronous, "", fallible, std::string, Text, Arg<"summary", models::VideoSummary>) \
  X(xiaohongshu_video_states, platforms, asynchronous, "", fallible, std::vector<workflows::FavoriteVideoState>, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"video_ids", std::vector<std::string>>) \
  X(enqueue_xiaohongshu_favorite, platforms, asynchronous, "", fallible, workflows::FavoriteEnqueueResult, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"video_id", std::string>, Arg<"mode", std::string>, Arg<"remote_enabled", std::optional<bool>>) \
  X(set_xiaohongshu_context, platforms, asynchronous, "", fallible, std::string, Text, Window, Arg<"workspace_id", std::optional<std::int32_t>>, Arg<"account_id", std::optional<std::string>>) \
  X(clear_xiaohongshu_context, platforms, asynchronous, "", fallible, Nothing, Text, Window, Arg<"context_token", std::string>) \
  X(list_xiaohongshu_folders, platforms, asynchronous, "", fallible, std::vector<models::XiaohongshuFolder>, Text, Window, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>) \
  X(list_xiaohongshu_videos, platforms, asynchronous, "", fallible, models::XiaohongshuVideoPage, Text, Window, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"folder_id", std::string>, Arg<"page", std::uint32_t>, Arg<"search", std::string>) \
  X(sync_xiaohongshu_favorites, platforms, asynchronous, "", fallible, std::vector<std::string>, Text, Window, App, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"context_token", std::string>) \
  X(open_xiaohongshu_login, platforms, asynchronous, "", fallible, std::string, Text, Window, App, Arg<"bounds", commands::XiaohongshuLoginBounds>) \
  X(close_xiaohongshu_login, platforms, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"generation", std::string>) \
  X(resize_xiaohongshu_login, platforms, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"generation", std::string>, Arg<"bounds", commands::XiaohongshuLoginBounds>) \
  X(get_xiaohongshu_account, platforms, asynchronous, "", fallible, std::optional<servers::XiaohongshuAccount>, Text, App) \
  X(has_xiaohongshu_verification, platforms, synchronous, "", fallible, bool, Text, Webview) \
  X(logout_xiaohongshu, platforms, asynchronous, "", fallible, Nothing, Text, App) \
  X(prepare_agent_processing, summary, asynchronous, "", fallible, std::string, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"target_language", std::optional<std::string>>, Arg<"options", models::VideoSummaryOptions>) \
  X(read_agent_processing, summary, synchronous_file_io, "", fallible, std::string, Text, Arg<"file_path", std::string>) \
  X(import_agent_processing, summary, asynchronous, "", fallible, Nothing, Text, App, Arg<"file_path", std::string>, Arg<"content", std::string>) \
  X(cancel_agent_processing, summary, synchronous_file_io, "", fallible, Nothing, Text, Arg<"file_path", std::string>) \
  X(acquire_video_media, video, asynchronous, "", fallible, std::string, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(release_video_media, video, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"token", std::string>) \
  X(restore_video_media, video, asynchronous, "", fallible, commands::VideoMediaState, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(video_media_state, video, asynchronous, "", fallible, commands::VideoMediaState, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"task_id", std::string>) \
  X(get_workspace_video_audio_diagnostic, video, asynchronous, "", fallible, commands::VideoAudioDiagnostic, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(prepare_agent_correction, correction, asynchronous, "", fallible, std::string, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(read_agent_correction, correction, synchronous_file_io, "", fallible, std::string, Text, Arg<"file_path", std::string>) \
  X(cancel_agent_correction, correction, synchronous_file_io, "", fallible, Nothing, Text, Arg<"file_path", std::string>) \
  X(import_agent_correction, correction, synchronous_file_io, "", fallible, workflows::CorrectionReview, Text, App, Arg<"file_path", std::string>, Arg<"content", std::string>) \
  X(enqueue_ai_correction_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"auth_token", std::string>, Arg<"model", std::string>, Arg<"language", std::string>, Arg<"supplier_id", std::string>) \
  X(load_shared_ai_correction, correction, asynchronous, " Preview cloud corrections, or persist a review only after the user chooses reuse.", fallible, std::optional<workflows::CorrectionReview>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"persist", bool>) \
  X(list_pending_ai_corrections, correction, asynchronous, "", fallible, std::vector<workflows::CorrectionReview>, Text, App) \
  X(apply_ai_correction, correction, asynchronous, "", fallible, Nothing, Text, App, Arg<"task_id", std::string>, Arg<"selected_keys", std::vector<std::string>>) \
  X(edit_transcript_text, transcripts, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"transcript_id", std::int32_t>, Arg<"edits", std::vector<models::ManualTranscriptEdit>>) \
  X(get_web_login_status, platforms, asynchronous, "", fallible, servers::LoginAccount, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>) \
  X(open_web_login, platforms, asynchronous, "", fallible, std::string, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>, Arg<"bounds", commands::WebLoginBounds>) \
  X(resize_web_login, platforms, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>, Arg<"generation", std::string>, Arg<"bounds", commands::WebLoginBounds>) \
  X(close_web_login, platforms, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>, Arg<"generation", std::string>) \
  X(logout_web_login, platforms, asynchronous, "", fallible, Nothing, Text, Window, App, Arg<"platform", servers::WebLoginPlatform>) \
  X(xiaoyuzhou_login_status, platforms, asynchronous, "", fallible, servers::LoginAccount, Text) \
  X(get_xiaoyuzhou_favorite_account, platforms, asynchronous, "", fallible, std::optional<servers::FavoriteAccount>, Text) \
  X(get_kuaishou_favorite_account, platforms, asynchronous, "", fallible, std::optional<servers::KuaishouFavoriteAccount>, Text, App) \
  X(list_kuaishou_favorites, platforms, asynchronous, "", fallible, models::KuaishouFavoritePage, Text, Window, App, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"page", std::uint32_t>, Arg<"search", std::string>) \
  X(sync_kuaishou_favorites, platforms, asynchronous, "", fallible, std::uint32_t, Text, Window, App, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>) \
  X(enqueue_kuaishou_favorite, platforms, asynchronous, "", fallible, workflows::FavoriteEnqueueResult, Text, Window, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"video_id", std::string>, Arg<"mode", std::string>, Arg<"remote_enabled", std::optional<bool>>) \
  X(kuaishou_favorite_states, platforms, asynchronous, "", fallible, std::vector<workflows::FavoriteVideoState>, Text, Window, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"video_ids", std::vector<std::string>>) \
  X(list_xiaoyuzhou_favorites, platforms, asynchronous, "", fallible, models::XiaoyuzhouFavoritePage, Text, Window, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"page", std::uint32_t>, Arg<"search", std::string>) \
  X(sync_xiaoyuzhou_favorites, platforms, asynchronous, "", fallible, std::uint32_t, Text, Window, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>) \
  X(enqueue_xiaoyuzhou_favorite, platforms, asynchronous, "", fallible, workflows::FavoriteEnqueueResult, Text, Window, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"episode_id", std::string>, Arg<"mode", std::string>, Arg<"remote_enabled", std::optional<bool>>) \
  X(xiaoyuzhou_favorite_states, platforms, asynchronous, "", fallible, std::vector<workflows::FavoriteVideoState>, Text, Window, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"video_ids", std::vector<std::string>>) \
  X(begin_xiaoyuzhou_login, platforms, asynchronous, "", fallible, servers::QrLogin, Text) \
  X(poll_xiaoyuzhou_login, platforms, asynchronous, "", fallible, std::string, Text, Window, Arg<"handle", std::string>) \
  X(cancel_xiaoyuzhou_login, platforms, asynchronous, "", fallible, Nothing, Text, Window, Arg<"handle", std::string>) \
  X(logout_xiaoyuzhou, platforms, asynchronous, "", fallible, Nothing, Text) \
  X(connect_youtube_browser, platforms, asynchronous, "", fallible, core::youtube::YoutubeAccount, Text, App) \
  X(get_youtube_account, platforms, asynchronous, "", fallible, std::optional<core::youtube::YoutubeAccount>, Text, App) \
  X(logout_youtube, platforms, asynchronous, "", fallible, Nothing, Text, App) \
  X(list_youtube_playlists, platforms, asynchronous, "", fallible, std::vector<servers::YoutubePlaylist>, Text, App, Arg<"account_id", std::string>) \
  X(list_youtube_videos, platforms, asynchronous, "", fallible, servers::YoutubeVideoPage, Text, App, Arg<"account_id", std::string>, Arg<"folder_id", std::string>, Arg<"page", std::uint32_t>) \
  X(sync_youtube_favorites, platforms, asynchronous, "", fallible, std::vector<std::string>, Text, App, Arg<"account_id", std::string>, Arg<"folder_id", std::string>) \
  X(enqueue_youtube_favorite, platforms, asynchronous, "", fallible, workflows::FavoriteEnqueueResult, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"account_id", std::string>, Arg<"folder_id", std::string>, Arg<"video_id", std::string>, Arg<"mode", std::string>, Arg<"remote_enabled", std::optional<bool>>) \
  X(youtube_video_states, platforms, asynchronous, "", fallible, std::vector<workflows::FavoriteVideoState>, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"video_ids", std::vector<std::string>>) \
  X(retry_video_processing_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(retry_task_execution, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(get_bilibili_account, platforms, asynchronous, "", fallible, std::optional<servers::BilibiliAccount>, Text, App) \
  X(logout_bilibili, platforms, asynchronous, "", fallible, Nothing, Text, App) \
  X(list_bilibili_folders, platforms, asynchronous, "", fallible, std::vector<servers::BilibiliFolder>, Text, App) \
  X(list_bilibili_videos, platforms, asynchronous, "", fallible, servers::BilibiliVideoPage, Text, Arg<"folder_id", std::string>, Arg<"page", std::uint32_t>, Arg<"account_id", std::string>) \
  X(sync_bilibili_favorites, platforms, asynchronous, "", fallible, servers::BilibiliSyncResult, Text, App, Arg<"folder_id", std::string>, Arg<"account_id", std::string>) \
  X(list_scheduled_tasks, tasks, asynchronous, "", fallible, std::vector<models::ScheduledTaskRecord>, Text) \
  X(create_scheduled_task, tasks, asynchronous, "", fallible, models::ScheduledTaskRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"task_kind", std::string>, Arg<"channel_url", std::optional<std::string>>, Arg<"repeat_rule", std::string>, Arg<"repeat_days", std::vector<std::int32_t>>, Arg<"scheduled_time", std::string>) \
  X(delete_scheduled_task, tasks, asynchronous, "", fallible, Nothing, Text, Arg<"task_id", std::string>) \
  X(set_scheduled_task_enabled, tasks, asynchronous, "", fallible, models::ScheduledTaskRecord, Text, Arg<"task_id", std::string>, Arg<"enabled", bool>) \
  X(run_scheduled_task_now, tasks, asynchronous, "", fallible, Nothing, Text, App, Arg<"task_id", std::string>) \
  X(list_scheduled_task_runs, tasks, asynchronous, "", fallible, std::vector<models::ScheduledTaskRunRecord>, Text, Arg<"task_id", std::string>, Arg<"limit", std::optional<std::uint32_t>>) \
  X(greet, app, synchronous, " Simple greeting command for demonstration purposes.", fallible, std::string, Text, Arg<"name", std::string>) \
  X(load_preferences, config, asynchronous, " Loads user preferences from disk.\n Returns default preferences if the file doesn't exist.", fallible, core::AppPreferences, Text, App) \
  X(save_preferences, config, asynchronous, " Saves user preferences to disk.\n Uses atomic write (temp file + rename) to prevent corruption.", fallible, Nothing, Text, App, Arg<"preferences", core::AppPreferences>) \
  X(identify_duplicate_segments, correction, asynchronous, "", fallible, workflows::IdentifyDuplicateSegmentsResult, Text, Arg<"request", workflows::IdentifyDuplicateSegmentsRequest>) \
  X(get_video_summary, summary, asynchronous, "", fallible, std::optional<models::VideoSummary>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(list_chapter_keyframes, summary, asynchronous, "", fallible, std::vector<models::ChapterKeyframe>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_video_summary_options, summary, asynchronous, "", fallible, models::VideoSummaryOptions, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(generate_video_summary, summary, asynchronous, "", fallible, models::VideoSummary, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"options", models::VideoSummaryOptions>) \
  X(check_video_summary_reuse, summary, asynchronous, "", fallible, std::optional<workflows::SummaryReuseEstimate>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"options", models::VideoSummaryOptions>) \
  X(take_pending_auth_callback_url, app, synchronous, "", fallible, std::optional<std::string>, Text, State<PendingAuthCallbackState>) \
  X(get_config_value, config, asynchronous, " Loads a config value from the application config store.", fallible, std::optional<base::JsonValue>, Text, App, Arg<"key", std::string>) \
  X(take_external_open_request, config, asynchronous, " Atomically consumes one external video-open request.", fallible, std::optional<base::JsonValue>, Text, App) \
  X(set_config_value, config, asynchronous, " Stores a config value in the application config store.", fallible, Nothing, Text, App, Arg<"key", std::string>, Arg<"value", base::JsonValue>) \
  X(get_public_env, app, asynchronous, " Returns the frontend-readable environment values of the active build profile.", fallible, env::AppEnvSnapshot, Text) \
  X(get_public_env_value, app, asynchronous, " Returns a single frontend-readable environment value.", fallible, std::optional<std::string>, Text, Arg<"key", std::string>) \
  X(get_app_version, app, asynchronous, " Returns the current desktop application version from the package metadata.", fallible, std::string, Text) \
  X(export_media, exports, asynchronous, "", fallible, core::ExportMediaResult, Text, App, Arg<"request", core::ExportMediaRequest>) \
  X(export_video_frame, exports, asynchronous, "", fallible, std::string, Text, Arg<"request", core::ExportVideoFrameRequest>) \
  X(export_timeline, exports, asynchronous, "", fallible, core::ExportTimelineResult, Text, Arg<"request", core::ExportTimelineRequest>) \
  X(export_shots, exports, asynchronous, "", fallible, core::ExportShotsResult, Text, App, Arg<"request", core::ExportShotsRequest>) \
  X(reveal_exported_file_in_file_manager, exports, asynchronous, "", fallible, Nothing, Text, App, Arg<"path", std::string>) \
  X(get_system_fonts, app, asynchronous, " Returns the family names of the fonts installed on the current system.", fallible, std::vector<std::string>, Text) \
  X(load_dazozo_hotwords, models, asynchronous, "", fallible, commands::DazozoHotwordSyncResult, Text, App) \
  X(allow_local_model_directory, models, asynchronous, " Allows a local model directory in the file-system scope so that frontend file operations\n can reach external disks and other user-selected locations.\n The directory must be the configured or default model directory, or one the user picked\n through the native dialog (which records it in that scope).", fallible, Nothing, Text, App, Arg<"path", std::string>) \
  X(get_signed_model_download_url, models, asynchronous, "", fallible, std::string, Text, Arg<"file_path", std::string>, Arg<"api_token", std::string>) \
  X(fetch_model_cdn_range, models, asynchronous, " Reuse one native connection pool for bounded model CDN ranges.", fallible, servers::ModelCdnPacket, Text, WebviewWindow, Arg<"url", std::string>, Arg<"range", std::string>, Arg<"if_range", std::optional<std::string>>, Arg<"request_id", std::string>) \
  X(cancel_model_cdn_range, models, synchronous, "", fallible, Nothing, Text, WebviewWindow, Arg<"request_id", std::string>) \
  X(open_local_model_directory, models, asynchronous, " Opens a local model directory through the backend so that directory preparation,\n file-system scope updates and the system file manager use the same path handling.", fallible, Nothing, Text, App, Arg<"path", std::string>) \
  X(delete_local_model_file, models, asynchronous, " Deletes a local model file through the backend so that external model directories\n do not depend on the frontend's file-system permissions.\n The file must live inside the configured (or default) local model directory.", fallible, Nothing, Text, App, Arg<"path", std::string>) \
  X(set_sensitive_value, config, asynchronous, " Stores a sensitive string value under a logical key in the encrypted secret store.", fallible, Nothing, Text, App, Arg<"vault_password", std::string>, Arg<"key", std::string>, Arg<"value", std::string>) \
  X(get_sensitive_value, config, asynchronous, " Loads a previously stored sensitive string value.", fallible, std::optional<std::string>, Text, App, Arg<"vault_password", std::string>, Arg<"key", std::string>) \
  X(delete_sensitive_value, config, asynchronous, " Deletes a stored sensitive value and returns whether it existed.", fallible, bool, Text, App, Arg<"vault_password", std::string>, Arg<"key", std::string>) \
  X(list_workspaces, workspace, asynchronous, " Lists all registered workspaces ordered by most recently opened.", fallible, std::vector<models::WorkspaceRecord>, Text) \
  X(repair_duplicate_workspaces, workspace, asynchronous, " Archives project-space rows that re-register an already known directory and keeps\n the most recently used row. The caller prompts for an app restart afterwards.", fallible, std::int32_t, Text) \
  X(create_workspace, workspace, asynchronous, " Creates a workspace, or opens it when the selected directory already contains `.veltra` or legacy `.miravo`.", fallible, commands::CreateWorkspaceResult, Text, App, Arg<"name", std::string>, Arg<"parent_path", std::string>) \
  X(open_workspace, workspace, asynchronous, " Registers an existing local directory as a workspace and marks it as recently opened.", fallible, models::WorkspaceRecord, Text, App, Arg<"local_path", std::string>) \
  X(activate_workspace, workspace, asynchronous, " Marks a workspace as the current active workspace by refreshing its last-opened timestamp.", fallible, models::WorkspaceRecord, Text, App, Arg<"workspace_id", std::int32_t>) \
  X(rename_workspace, workspace, asynchronous, " Renames a workspace display name without changing its underlying local directory.", fallible, models::WorkspaceRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"next_name", std::string>) \
  X(delete_workspace, workspace, asynchronous, " Archives a workspace record so it no longer appears in the workspace list.", fallible, Nothing, Text, App, Arg<"workspace_id", std::int32_t>) \
  X(show_workspace_selector, workspace, asynchronous, " Shows the workspace selector window and hides the main editor window.", fallible, Nothing, Text, App) \
  X(list_workspace_tree, workspace, asynchronous, " Returns the current workspace file tree snapshot for explorer rendering.", fallible, core::WorkspaceTreeSnapshot, Text, Arg<"workspace_id", std::int32_t>) \
  X(search_workspace_tree, workspace, asynchronous, " Searches the current workspace file tree and returns a filtered snapshot with matching paths.", fallible, core::WorkspaceTreeSearchResult, Text, Arg<"workspace_id", std::int32_t>, Arg<"query", std::string>) \
  X(rename_workspace_tree_entry, workspace, asynchronous, " Renames a file or directory inside the current workspace and returns the refreshed tree.", fallible, core::WorkspaceTreeSnapshot, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"next_name", std::string>) \
  X(delete_workspace_tree_entry, workspace, asynchronous, " Deletes a file or directory inside the current workspace and returns the refreshed tree.", fallible, core::WorkspaceTreeSnapshot, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(create_workspace_directory, workspace, asynchronous, "", fallible, core::WorkspaceTreeSnapshot, Text, Arg<"workspace_id", std::int32_t>, Arg<"parent_relative_path", std::string>, Arg<"name", std::string>) \
  X(move_workspace_tree_entry, workspace, asynchronous, " Moves a file or directory into another workspace directory and returns the refreshed tree.", fallible, core::WorkspaceTreeSnapshot, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"source_relative_path", std::string>, Arg<"target_directory_relative_path", std::string>, Arg<"target_name", std::optional<std::string>>) \
  X(create_workspace_indexes, library, asynchronous, " Creates media indexes for supported workspace files that are not indexed yet.", fallible, core::BatchIndexResult, Text, App, Arg<"workspace_id", std::int32_t>) \
  X(create_workspace_file_index, library, asynchronous, " Creates or refreshes media index data for a single supported workspace file.", fallible, core::BatchIndexResult, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(create_workspace_lightweight_indexes, library, asynchronous, " Quickly prepares selected media files for playback without enqueueing a task.\n\n This records media information and derived video audio only.", fallible, core::BatchIndexResult, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_paths", std::vector<std::string>>) \
  X(list_indexed_workspace_media_paths, library, asynchronous, " Returns the relative paths of media files that already have index rows.", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>) \
  X(get_workspace_media_index_asset, library, asynchronous, " Returns indexed asset paths for a specific workspace media file.", fallible, std::optional<core::IndexedMediaAsset>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_workspace_video_description, library, asynchronous, " Reads the original Bilibili/YouTube introduction and caches it locally.", fallible, std::optional<std::string>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_workspace_video_publication, library, asynchronous, " Reads the original Bilibili/YouTube author, publication date and cover and caches them locally.", fallible, std::optional<base::JsonValue>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_workspace_cached_video_publication, library, asynchronous, " Reads saved publication metadata without waiting for a network refresh.", fallible, std::optional<base::JsonValue>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(get_workspace_video_source_url, library, asynchronous, " Reads the saved original video URL without a network request.", fallible, std::optional<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(list_workspace_category_videos, library, asynchronous, "", fallible, std::vector<commands::WorkspaceCategoryVideo>, Text, Arg<"workspace_id", std::int32_t>) \
  X(list_workspace_video_cards, library, asynchronous, " Resolves cover, duration and uploader metadata for the given workspace videos.\n\n Accepts both fully and lightly indexed videos. Only actual cover sidecars are\n returned; analyzed keyframes and generated posters are not video covers.", fallible, std::vector<commands::WorkspaceVideoCard>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_paths", std::vector<std::string>>) \
  X(list_workspace_video_shots, library, asynchronous, " Returns analyzed shots for a specific indexed workspace video.", fallible, std::vector<commands::WorkspaceVideoShot>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(list_workspace_video_highlights, library, asynchronous, "", fallible, std::vector<commands::WorkspaceVideoHighlight>, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(list_workspace_highlight_files, library, asynchronous, "", fallible, std::vector<commands::WorkspaceHighlightFile>, Text, Arg<"workspace_id", std::int32_t>) \
  X(delete_workspace_video_highlights, library, asynchronous, "", fallible, std::int32_t, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"highlight_ids", std::vector<std::int32_t>>) \
  X(mark_workspace_video_shots_highlighted, library, asynchronous, " Marks selected shots as highlights in a specific indexed workspace video.", fallible, std::int32_t, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"shot_ids", std::vector<std::int32_t>>) \
  X(search_workspace_video_shots, library, asynchronous, " Searches indexed shots by visual and spoken-content similarity.", fallible, std::vector<commands::WorkspaceVideoShot>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"query", std::string>) \
  X(unmark_workspace_video_shots_highlighted, library, asynchronous, " Removes the highlight mark from selected shots in a specific indexed workspace video.", fallible, std::int32_t, Text, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"shot_ids", std::vector<std::int32_t>>) \
  X(get_workspace_media_duration_seconds, library, asynchronous, "", fallible, double, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(get_workspace_video_playback_path, library, asynchronous, " Returns the most compatible local playback path for a workspace video file.", fallible, std::string, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(open_workspace_in_file_manager, workspace, asynchronous, " Opens the workspace root directory or reveals a workspace item in the system file manager.", fallible, Nothing, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::optional<std::string>>) \
  X(complete_workspace_selection, workspace, asynchronous, " Closes the selector window and reveals the main editor window.", fallible, Nothing, Text, App, Arg<"workspace_id", std::int32_t>) \
  X(get_transcript_speaker_recognition_context, speakers, asynchronous, "", fallible, workflows::SpeakerRecognitionContext, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(get_media_transcript, transcripts, asynchronous, "", fallible, std::optional<models::StoredTranscriptRecord>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(get_media_subtitle_translations, transcripts, asynchronous, "", fallible, std::vector<models::SubtitleTranslationTrack>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(check_subtitle_translation_reuse, transcripts, asynchronous, "", fallible, std::optional<workflows::TranslationReuseEstimate>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"target_language", std::string>) \
  X(vectorize_subtitle_texts, search, asynchronous, " Vectorizes subtitle passages with WeMM. Consumers can\n subscribe to `subtitle-vectorization-progress` and\n `subtitle-vectorization-log` for live execution updates.", fallible, core::SubtitleVectorizationResult, Text, App, Arg<"subtitle_texts", std::vector<std::string>>) \
  X(search_subtitle_segments_by_embedding, search, asynchronous, "", fallible, std::vector<workflows::SubtitleSemanticSearchResult>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"query", std::string>, Arg<"limit", std::uint32_t>) \
  X(list_workspace_speakers, speakers, asynchronous, "", fallible, std::vector<models::WorkspaceSpeakerRecord>, Text, Arg<"workspace_id", std::int32_t>) \
  X(list_workspace_face_clusters, speakers, asynchronous, "", fallible, std::vector<models::WorkspaceFaceClusterRecord>, Text, Arg<"workspace_id", std::int32_t>) \
  X(assign_face_cluster_speaker, speakers, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"video_id", std::int32_t>, Arg<"cluster_id", std::int32_t>, Arg<"speaker_id", std::optional<std::int32_t>>) \
  X(list_registered_speaker_profiles, speakers, asynchronous, "", fallible, std::vector<core::RegisteredSpeakerProfile>, Text, App, Arg<"speaker_model", std::optional<std::string>>) \
  X(list_workspace_registered_speaker_profiles, speakers, asynchronous, "", fallible, std::vector<core::RegisteredSpeakerProfile>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"speaker_model", std::optional<std::string>>) \
  X(rename_registered_speaker, speakers, asynchronous, "", fallible, core::RegisteredSpeakerProfile, Text, App, Arg<"old_name", std::string>, Arg<"new_name", std::string>, Arg<"speaker_model", std::optional<std::string>>) \
  X(delete_registered_speaker, speakers, asynchronous, "", fallible, Nothing, Text, App, Arg<"speaker_name", std::string>, Arg<"speaker_model", std::optional<std::string>>) \
  X(create_workspace_speaker, speakers, asynchronous, "", fallible, models::WorkspaceSpeakerRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"display_name", std::string>) \
  X(create_workspace_speaker_from_segment, speakers, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"segment_id", std::int32_t>, Arg<"display_name", std::string>) \
  X(rename_workspace_speaker, speakers, asynchronous, "", fallible, models::WorkspaceSpeakerRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"speaker_id", std::int32_t>, Arg<"next_name", std::string>) \
  X(delete_workspace_speaker, speakers, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"speaker_id", std::int32_t>) \
  X(remove_workspace_speaker_voiceprint, speakers, asynchronous, "", fallible, Nothing, Text, Arg<"workspace_id", std::int32_t>, Arg<"speaker_id", std::int32_t>) \
  X(assign_transcript_paragraph_speaker, speakers, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"segment_ids", std::vector<std::int32_t>>, Arg<"speaker_name", std::string>) \
  X(assign_transcript_segment_speaker, speakers, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"segment_id", std::int32_t>, Arg<"speaker_name", std::string>) \
  X(assign_transcript_speaker_from_segment, speakers, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"segment_id", std::int32_t>, Arg<"speaker_name", std::string>) \
  X(split_transcript_segment_at_word, transcripts, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"word_id", std::int32_t>) \
  X(merge_transcript_segments, transcripts, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"left_segment_id", std::int32_t>, Arg<"right_segment_id", std::int32_t>) \
  X(get_transcript_deleted_gap_keys, transcripts, asynchronous, "", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(get_transcript_timeline_region_times, transcripts, asynchronous, "", fallible, std::vector<models::TranscriptTimelineRegionTime>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(mark_transcript_text_ranges_deleted, transcripts, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"ranges", std::vector<models::TranscriptTextRangeInput>>) \
  X(unmark_transcript_text_ranges_deleted, transcripts, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"ranges", std::vector<models::TranscriptTextRangeInput>>) \
  X(mark_transcript_gaps_deleted, transcripts, asynchronous, "", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"gap_keys", std::vector<std::string>>) \
  X(unmark_transcript_gaps_deleted, transcripts, asynchronous, "", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"gap_keys", std::vector<std::string>>) \
  X(mark_transcript_text_ranges_highlighted, transcripts, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"ranges", std::vector<models::TranscriptTextRangeInput>>) \
  X(unmark_transcript_text_ranges_highlighted, transcripts, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"ranges", std::vector<models::TranscriptTextRangeInput>>) \
  X(update_transcript_timeline_region_times, transcripts, asynchronous, "", fallible, std::vector<models::TranscriptTimelineRegionTime>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"regions", std::vector<models::TranscriptTimelineRegionTime>>) \
  X(transcribe_media_file, transcripts, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(local_speaker_model_installed, models, synchronous, "", plain, bool, Nothing, App) \
  X(recognize_transcript_speakers, speakers, asynchronous, "", fallible, models::StoredTranscriptRecord, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"audio_path", std::string>, Arg<"segments", std::vector<models::StoredTranscriptSegment>>) \
  X(list_task_executions, tasks, asynchronous, "", fallible, std::vector<workflows::TaskExecutionListItem>, Text, State<AppTaskQueueState>) \
  X(enqueue_local_transcription_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"replace_existing", bool>, Arg<"reuse_shared", std::optional<bool>>) \
  X(has_shared_transcript, transcripts, asynchronous, "", fallible, bool, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"language", std::optional<std::string>>) \
  X(enqueue_local_subtitle_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"source_line", std::optional<std::uint32_t>>) \
  X(inspect_local_subtitle, transcripts, asynchronous, "", fallible, std::vector<std::string>, Text, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(enqueue_remote_transcription_task, tasks, asynchronous, "", fallible, std::string, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"options", core::RemoteTranscriptionOptions>, Arg<"auth_token", std::string>, Arg<"reuse_shared", std::optional<bool>>) \
  X(enqueue_video_summary_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"options", models::VideoSummaryOptions>, Arg<"reuse_shared", std::optional<bool>>, Arg<"estimated_savings", std::optional<double>>) \
  X(enqueue_onboarding_demo_summary, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(enqueue_onboarding_demo_download, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>) \
  X(vectorize_onboarding_demo, tasks, asynchronous, "", fallible, Nothing, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(enqueue_subtitle_translation_task, tasks, asynchronous, "", fallible, std::string, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"target_language", std::string>, Arg<"reuse_shared", std::optional<bool>>, Arg<"estimated_savings", std::optional<double>>, Arg<"local_model", std::optional<std::string>>) \
  X(enqueue_speaker_recognition_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>) \
  X(enqueue_ai_duplicate_detection_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"auth_token", std::string>) \
  X(enqueue_ai_highlight_detection_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"media_file_path", std::string>, Arg<"auth_token", std::string>, Arg<"video_type", std::string>, Arg<"custom_highlight_rules", std::string>) \
  X(enqueue_workspace_index_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::optional<std::string>>, Arg<"lightweight", bool>) \
  X(enqueue_video_download_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"url", std::string>, Arg<"bilibili_favorites", std::optional<bool>>, Arg<"bilibili_folder", std::optional<std::string>>) \
  X(enqueue_video_download_and_summary_task, tasks, asynchronous, "", fallible, std::string, Text, App, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"url", std::string>, Arg<"bilibili_folder", std::optional<std::string>>, Arg<"transcribe_only", std::optional<bool>>, Arg<"remote_enabled", std::optional<bool>>) \
  X(retry_video_download_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(get_download_resolution_request, tasks, synchronous, "", plain, std::optional<workflows::DownloadResolutionRequest>, Nothing, State<DownloadResolutionState>) \
  X(answer_download_resolution_request, tasks, synchronous, "", plain, bool, Nothing, App, State<DownloadResolutionState>, Arg<"request_id", std::string>, Arg<"confirmed", bool>) \
  X(enqueue_shot_visual_understanding_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>, Arg<"analysis_mode", std::optional<core::ShotVisualAnalysisMode>>) \
  X(enqueue_face_recognition_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"relative_path", std::string>) \
  X(enqueue_transcript_selection_export_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"request", core::ExportMediaRequest>) \
  X(enqueue_clip_composition_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"request", core::ExportMediaRequest>) \
  X(enqueue_clip_multiple_export_task, tasks, asynchronous, "", fallible, std::string, Text, State<AppTaskQueueState>, Arg<"workspace_id", std::int32_t>, Arg<"request", core::ExportShotsRequest>) \
  X(delete_task_execution, tasks, asynchronous, "", fallible, Nothing, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(abort_task_execution, tasks, asynchronous, "", fallible, Nothing, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(pause_task_execution, tasks, asynchronous, "", fallible, Nothing, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(resume_task_execution, tasks, asynchronous, "", fallible, Nothing, Text, State<AppTaskQueueState>, Arg<"task_id", std::string>) \
  X(send_native_notification, app, asynchronous, " Sends a native system notification.\n On mobile platforms, returns an error as notifications are not yet supported.", fallible, Nothing, Text, App, Arg<"title", std::string>, Arg<"body", std::optional<std::string>>) \
  X(save_emergency_data, config, asynchronous, " Saves emergency data to a JSON file for later recovery.\n Validates filename and enforces a 10MB size limit.", fallible, Nothing, core::RecoveryError, App, Arg<"filename", std::string>, Arg<"data", base::JsonValue>) \
  X(load_emergency_data, config, asynchronous, " Loads emergency data from a previously saved JSON file.\n Returns FileNotFound if the file doesn't exist.", fallible, base::JsonValue, core::RecoveryError, App, Arg<"filename", std::string>) \
  X(cleanup_old_recovery_files, config, asynchronous, " Removes recovery files older than 7 days.\n Returns the count of removed files.", fallible, std::uint32_t, core::RecoveryError, App) \
  X(search_workspace_subtitles, search, asynchronous, "", fallible, std::vector<workflows::WorkspaceSubtitleSearchResult>, Text, App, Arg<"request", core::WorkspaceSubtitleSearchRequest>) \
  X(search_workspace_frames, search, asynchronous, "", fallible, std::vector<workflows::WorkspaceFrameSearchResult>, Text, App, Arg<"workspace_id", std::int32_t>, Arg<"query", std::string>, Arg<"only_highlights", bool>) \
  X(get_workspace_subtitle_search_facets, search, asynchronous, "", fallible, workflows::WorkspaceSubtitleSearchFacets, Text, Arg<"workspace_id", std::int32_t>) \
  X(show_quick_pane, app, synchronous, " Shows the quick pane window and makes it the key window (for keyboard input).", fallible, Nothing, Text, App) \
  X(dismiss_quick_pane, app, synchronous, " Dismisses the quick pane window.\n On macOS, resigns key window status before hiding to avoid activating main window.", fallible, Nothing, Text, App) \
  X(toggle_quick_pane, app, synchronous, " Toggles the quick pane window visibility.", fallible, Nothing, Text, App) \
  X(get_default_quick_pane_shortcut, app, synchronous, " Returns the default shortcut constant for frontend use.", plain, std::string, Nothing) \
  X(update_quick_pane_shortcut, app, synchronous, " Updates the global shortcut for the quick pane.\n Pass None to reset to default.", fallible, Nothing, Text, App, Arg<"shortcut", std::optional<std::string>>)

// clang-format on

namespace veltra::desktop::bindings {

using commands::AppTaskQueueState;
using commands::DownloadResolutionState;
using commands::ModelDownloadExitState;
using commands::PendingAuthCallbackState;

// The parameters of a command, in declaration order.
template <class... P>
struct ParamList {};

}  // namespace veltra::desktop::bindings

// The type of one command (in namespace cmd of veltra::desktop::bindings), named as the command,
// holding its declaration as compile-time data; expanded from an entry.
#define VELTRA_DECLARE_COMMAND(name_, area_, mode_, docs_, form_, success_, error_, ...) \
  struct name_ {                                                                        \
    static constexpr std::string_view name = #name_;                                    \
    static constexpr ExecutionMode mode = ExecutionMode::mode_;                         \
    static constexpr std::string_view docs = docs_;                                     \
    static constexpr ResultForm form = VELTRA_RESULT_FORM_##form_;                      \
    using success_type = success_;                                                      \
    using error_type = error_;                                                          \
    using params = ParamList<__VA_ARGS__>;                                              \
  };
#define VELTRA_RESULT_FORM_none ResultForm::none
#define VELTRA_RESULT_FORM_plain ResultForm::plain
#define VELTRA_RESULT_FORM_fallible ResultForm::result_or_error
