#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/command_registry.hpp"

namespace veltra::desktop::bindings {
namespace {

using base::TypeInfo;
using base::ValueKind;

// The registry order the front end's bindings are generated in.
const std::vector<std::string_view> kRegistryOrder = {
    "inspect_video_links", "submit_video_link", "track_analytics_event", "install_cli",
    "get_cli_installation_status", "configure_cli_menu", "bundled_skill_package",
    "bundled_browser_extension_package", "unpack_bundled_browser_extension", "has_bundled_firefox_extension",
    "prepare_browser_connection", "request_app_exit", "set_model_download_active",
    "resolve_model_download_exit", "enqueue_media_processing", "search_workspace_subtitle_text",
    "import_workspace_files", "format_subtitle_export", "format_video_summary_export",
    "xiaohongshu_video_states", "enqueue_xiaohongshu_favorite", "set_xiaohongshu_context",
    "clear_xiaohongshu_context", "list_xiaohongshu_folders", "list_xiaohongshu_videos",
    "sync_xiaohongshu_favorites", "open_xiaohongshu_login", "close_xiaohongshu_login",
    "resize_xiaohongshu_login", "get_xiaohongshu_account", "has_xiaohongshu_verification",
    "logout_xiaohongshu", "prepare_agent_processing", "read_agent_processing", "import_agent_processing",
    "cancel_agent_processing", "acquire_video_media", "release_video_media", "restore_video_media",
    "video_media_state", "get_workspace_video_audio_diagnostic", "prepare_agent_correction",
    "read_agent_correction", "cancel_agent_correction", "import_agent_correction",
    "enqueue_ai_correction_task", "load_shared_ai_correction", "list_pending_ai_corrections",
    "apply_ai_correction", "edit_transcript_text", "get_web_login_status", "open_web_login",
    "resize_web_login", "close_web_login", "logout_web_login", "xiaoyuzhou_login_status",
    "get_xiaoyuzhou_favorite_account", "get_kuaishou_favorite_account", "list_kuaishou_favorites",
    "sync_kuaishou_favorites", "enqueue_kuaishou_favorite", "kuaishou_favorite_states",
    "list_xiaoyuzhou_favorites", "sync_xiaoyuzhou_favorites", "enqueue_xiaoyuzhou_favorite",
    "xiaoyuzhou_favorite_states", "begin_xiaoyuzhou_login", "poll_xiaoyuzhou_login",
    "cancel_xiaoyuzhou_login", "logout_xiaoyuzhou", "connect_youtube_browser", "get_youtube_account",
    "logout_youtube", "list_youtube_playlists", "list_youtube_videos", "sync_youtube_favorites",
    "enqueue_youtube_favorite", "youtube_video_states", "retry_video_processing_task", "retry_task_execution",
    "get_bilibili_account", "logout_bilibili", "list_bilibili_folders", "list_bilibili_videos",
    "sync_bilibili_favorites", "list_scheduled_tasks", "create_scheduled_task", "delete_scheduled_task",
    "set_scheduled_task_enabled", "run_scheduled_task_now", "list_scheduled_task_runs", "greet",
    "load_preferences", "save_preferences", "identify_duplicate_segments", "get_video_summary",
    "list_chapter_keyframes", "get_video_summary_options", "generate_video_summary",
    "check_video_summary_reuse", "take_pending_auth_callback_url", "get_config_value",
    "take_external_open_request", "set_config_value", "get_public_env", "get_public_env_value",
    "get_app_version", "export_media", "export_video_frame", "export_timeline", "export_shots",
    "reveal_exported_file_in_file_manager", "get_system_fonts", "load_dazozo_hotwords",
    "allow_local_model_directory", "get_signed_model_download_url", "fetch_model_cdn_range",
    "cancel_model_cdn_range", "open_local_model_directory", "delete_local_model_file", "set_sensitive_value",
    "get_sensitive_value", "delete_sensitive_value", "list_workspaces", "repair_duplicate_workspaces",
    "create_workspace", "open_workspace", "activate_workspace", "rename_workspace", "delete_workspace",
    "show_workspace_selector", "list_workspace_tree", "search_workspace_tree", "rename_workspace_tree_entry",
    "delete_workspace_tree_entry", "create_workspace_directory", "move_workspace_tree_entry",
    "create_workspace_indexes", "create_workspace_file_index", "create_workspace_lightweight_indexes",
    "list_indexed_workspace_media_paths", "get_workspace_media_index_asset",
    "get_workspace_video_description", "get_workspace_video_publication",
    "get_workspace_cached_video_publication", "get_workspace_video_source_url",
    "list_workspace_category_videos", "list_workspace_video_cards", "list_workspace_video_shots",
    "list_workspace_video_highlights", "list_workspace_highlight_files", "delete_workspace_video_highlights",
    "mark_workspace_video_shots_highlighted", "search_workspace_video_shots",
    "unmark_workspace_video_shots_highlighted", "get_workspace_media_duration_seconds",
    "get_workspace_video_playback_path", "open_workspace_in_file_manager", "complete_workspace_selection",
    "get_transcript_speaker_recognition_context", "get_media_transcript", "get_media_subtitle_translations",
    "check_subtitle_translation_reuse", "vectorize_subtitle_texts", "search_subtitle_segments_by_embedding",
    "list_workspace_speakers", "list_workspace_face_clusters", "assign_face_cluster_speaker",
    "list_registered_speaker_profiles", "list_workspace_registered_speaker_profiles",
    "rename_registered_speaker", "delete_registered_speaker", "create_workspace_speaker",
    "create_workspace_speaker_from_segment", "rename_workspace_speaker", "delete_workspace_speaker",
    "remove_workspace_speaker_voiceprint", "assign_transcript_paragraph_speaker",
    "assign_transcript_segment_speaker", "assign_transcript_speaker_from_segment",
    "split_transcript_segment_at_word", "merge_transcript_segments", "get_transcript_deleted_gap_keys",
    "get_transcript_timeline_region_times", "mark_transcript_text_ranges_deleted",
    "unmark_transcript_text_ranges_deleted", "mark_transcript_gaps_deleted", "unmark_transcript_gaps_deleted",
    "mark_transcript_text_ranges_highlighted", "unmark_transcript_text_ranges_highlighted",
    "update_transcript_timeline_region_times", "transcribe_media_file", "local_speaker_model_installed",
    "recognize_transcript_speakers", "list_task_executions", "enqueue_local_transcription_task",
    "has_shared_transcript", "enqueue_local_subtitle_task", "inspect_local_subtitle",
    "enqueue_remote_transcription_task", "enqueue_video_summary_task", "enqueue_onboarding_demo_summary",
    "enqueue_onboarding_demo_download", "vectorize_onboarding_demo", "enqueue_subtitle_translation_task",
    "enqueue_speaker_recognition_task", "enqueue_ai_duplicate_detection_task",
    "enqueue_ai_highlight_detection_task", "enqueue_workspace_index_task", "enqueue_video_download_task",
    "enqueue_video_download_and_summary_task", "retry_video_download_task", "get_download_resolution_request",
    "answer_download_resolution_request", "enqueue_shot_visual_understanding_task",
    "enqueue_face_recognition_task", "enqueue_transcript_selection_export_task",
    "enqueue_clip_composition_task", "enqueue_clip_multiple_export_task", "delete_task_execution",
    "abort_task_execution", "pause_task_execution", "resume_task_execution", "send_native_notification",
    "save_emergency_data", "load_emergency_data", "cleanup_old_recovery_files", "search_workspace_subtitles",
    "search_workspace_frames", "get_workspace_subtitle_search_facets", "show_quick_pane",
    "dismiss_quick_pane", "toggle_quick_pane", "get_default_quick_pane_shortcut",
    "update_quick_pane_shortcut",
};

const std::set<std::string_view> kSynchronous = {
    "inspect_video_links", "configure_cli_menu", "bundled_skill_package", "bundled_browser_extension_package",
    "has_bundled_firefox_extension", "request_app_exit", "set_model_download_active",
    "resolve_model_download_exit", "format_subtitle_export", "format_video_summary_export",
    "has_xiaohongshu_verification", "read_agent_processing", "cancel_agent_processing",
    "read_agent_correction", "cancel_agent_correction", "import_agent_correction", "greet",
    "take_pending_auth_callback_url", "cancel_model_cdn_range", "local_speaker_model_installed",
    "get_download_resolution_request", "answer_download_resolution_request", "show_quick_pane",
    "dismiss_quick_pane", "toggle_quick_pane", "get_default_quick_pane_shortcut",
    "update_quick_pane_shortcut",
};

// Where a signature may hold an arbitrary JSON value (argument or result, after lists and optionals).
const std::set<std::string> kJsonValueUses = {
    "save_emergency_data.data", "set_config_value.value", "submit_video_link.result",
    "load_emergency_data.result", "get_config_value.result", "take_external_open_request.result",
    "get_workspace_video_publication.result", "get_workspace_cached_video_publication.result"};

std::string camel_case(std::string_view snake) {
  std::string out;
  bool upper = false;
  for (char c : snake) {
    if (c == '_') {
      upper = true;
      continue;
    }
    out += upper ? static_cast<char>(c - 'a' + 'A') : c;
    upper = false;
  }
  return out;
}

// The innermost shape under lists and optionals.
const TypeInfo& innermost(const TypeInfo& type) {
  const TypeInfo* t = &type;
  while (t->kind == ValueKind::list || t->kind == ValueKind::optional) t = &t->element();
  return *t;
}

// Checks that a signature type is one the front end can be given: primitives with 32-bit integers
// (bytes only inside the byte packet), named records, enumerations and unions, and JSON values only
// where `use` is allowed to hold one.
void expect_known_signature_type(const TypeInfo& type, const std::string& use) {
  SCOPED_TRACE(use);
  const TypeInfo& t = innermost(type);
  switch (t.kind) {
    case ValueKind::string:
    case ValueKind::boolean:
      break;
    case ValueKind::integer:
      EXPECT_TRUE(t.number_name == "i32" || t.number_name == "u32" ||
                  (use == "fetch_model_cdn_range.result" && t.number_name == "u8"))
          << t.number_name;
      break;
    case ValueKind::floating:
      EXPECT_EQ(t.number_name, "f64");
      break;
    case ValueKind::record:
      ASSERT_NE(t.record, nullptr);
      EXPECT_FALSE(t.record().name.empty());
      break;
    case ValueKind::enumeration:
      ASSERT_NE(t.enumeration, nullptr);
      EXPECT_FALSE(t.enumeration().name.empty());
      break;
    case ValueKind::tagged_union:
      ASSERT_NE(t.tagged_union, nullptr);
      EXPECT_FALSE(t.tagged_union().name.empty());
      break;
    case ValueKind::json_value:
      EXPECT_TRUE(kJsonValueUses.contains(use)) << "unexpected JSON value";
      break;
    default:
      ADD_FAILURE() << "a signature uses no maps";
  }
}

std::vector<std::string_view> argument_names(const CommandEntry& entry) {
  std::vector<std::string_view> names;
  for (const ParamEntry& p : entry.params) {
    if (p.kind == ParamKind::argument) names.push_back(p.name);
  }
  return names;
}

const CommandEntry& entry_of(std::string_view name) {
  const CommandEntry* entry = find_command_entry(name);
  EXPECT_NE(entry, nullptr) << name;
  return *entry;
}

TEST(CommandRegistry, ListsEveryCommandOnceInRegistryOrder) {
  const auto entries = command_entries();
  ASSERT_EQ(entries.size(), 235u);
  ASSERT_EQ(kRegistryOrder.size(), 235u);
  std::set<std::string_view> seen;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, kRegistryOrder[i]) << "position " << i;
    EXPECT_TRUE(seen.insert(entries[i].name).second) << entries[i].name;
  }
  std::size_t synchronous = 0;
  for (const CommandEntry& e : entries) {
    EXPECT_EQ(!e.asynchronous, kSynchronous.contains(e.name)) << e.name;
    synchronous += e.asynchronous ? 0 : 1;
  }
  EXPECT_EQ(synchronous, 27u);
  EXPECT_EQ(find_command_entry("Greet"), nullptr);
  EXPECT_EQ(find_command_entry("greet "), nullptr);
}

TEST(CommandRegistry, ArgumentsAreReadUnderCamelCaseKeysAndInjectedOnesCarryNoType) {
  std::size_t arguments = 0;
  for (const CommandEntry& e : command_entries()) {
    for (const ParamEntry& p : e.params) {
      if (p.kind == ParamKind::argument) {
        ++arguments;
        EXPECT_EQ(p.key, camel_case(p.name)) << e.name;
        EXPECT_EQ(p.key.find('_'), std::string_view::npos) << e.name;
        ASSERT_NE(p.type, nullptr) << e.name << "." << p.name;
        expect_known_signature_type(p.type(), std::string(e.name) + "." + std::string(p.name));
      } else {
        EXPECT_EQ(p.type, nullptr) << e.name;
        EXPECT_TRUE(p.key.empty()) << e.name;
      }
    }
  }
  EXPECT_GT(arguments, 400u);
  EXPECT_EQ(entry_of("fetch_model_cdn_range").params[3].key, "ifRange");
  EXPECT_EQ(entry_of("move_workspace_tree_entry").params.back().key, "targetName");
}

TEST(CommandRegistry, EveryResultTypeIsKnown) {
  std::size_t recovery_errors = 0;
  for (const CommandEntry& e : command_entries()) {
    const std::string use = std::string(e.name) + ".result";
    switch (e.result) {
      case ResultForm::none:
        EXPECT_EQ(e.success, nullptr) << e.name;
        EXPECT_EQ(e.error, nullptr) << e.name;
        break;
      case ResultForm::plain:
        ASSERT_NE(e.success, nullptr) << e.name;
        expect_known_signature_type(e.success(), use);
        EXPECT_EQ(e.error, nullptr) << e.name;
        break;
      case ResultForm::result_or_error: {
        if (e.success != nullptr) expect_known_signature_type(e.success(), use);
        ASSERT_NE(e.error, nullptr) << e.name;
        const TypeInfo& error = e.error();
        if (error.kind == ValueKind::tagged_union) {
          EXPECT_EQ(error.tagged_union().name, "RecoveryError");
          ++recovery_errors;
        } else {
          EXPECT_EQ(error.kind, ValueKind::string) << e.name;
        }
        break;
      }
    }
  }
  EXPECT_EQ(recovery_errors, 3u);
  for (std::string_view name : {"save_emergency_data", "load_emergency_data", "cleanup_old_recovery_files"}) {
    EXPECT_EQ(entry_of(name).error().kind, ValueKind::tagged_union) << name;
  }
}

TEST(CommandRegistry, EdgeCasesOfTheDeclaredSignatures) {
  // Injected parameters never become arguments, wherever they stand.
  for (std::string_view name : {"complete_workspace_selection", "activate_workspace"}) {
    EXPECT_EQ(argument_names(entry_of(name)), std::vector<std::string_view>{"workspace_id"}) << name;
  }
  for (std::string_view name : {"request_app_exit", "has_bundled_firefox_extension", "get_xiaohongshu_account", "install_cli"}) {
    EXPECT_TRUE(argument_names(entry_of(name)).empty()) << name;
  }
  const auto kuaishou = argument_names(entry_of("enqueue_kuaishou_favorite"));
  EXPECT_EQ(kuaishou, (std::vector<std::string_view>{"workspace_id", "account_id", "video_id", "mode", "remote_enabled"}));
  const CommandEntry& exit = entry_of("resolve_model_download_exit");
  ASSERT_EQ(exit.params.size(), 4u);
  EXPECT_EQ(exit.params[0].kind, ParamKind::window);
  EXPECT_EQ(exit.params[1].kind, ParamKind::app);
  EXPECT_EQ(exit.params[2].kind, ParamKind::state);
  EXPECT_EQ(exit.params[3].name, "exit");

  // No result at all against "nothing or error text".
  EXPECT_EQ(entry_of("request_app_exit").result, ResultForm::none);
  EXPECT_EQ(entry_of("track_analytics_event").result, ResultForm::none);
  const CommandEntry& delete_workspace = entry_of("delete_workspace");
  EXPECT_EQ(delete_workspace.result, ResultForm::result_or_error);
  EXPECT_EQ(delete_workspace.success, nullptr);
  const CommandEntry& shortcut = entry_of("get_default_quick_pane_shortcut");
  EXPECT_EQ(shortcut.result, ResultForm::plain);
  EXPECT_EQ(shortcut.success().kind, ValueKind::string);
  EXPECT_EQ(shortcut.error, nullptr);
  const CommandEntry& repair = entry_of("repair_duplicate_workspaces");
  EXPECT_EQ(repair.result, ResultForm::result_or_error);
  EXPECT_EQ(repair.success().number_name, "i32");
  EXPECT_EQ(repair.error().kind, ValueKind::string);

  // Containers nest: a list of optional video sources.
  const TypeInfo& links = entry_of("inspect_video_links").success();
  ASSERT_EQ(links.kind, ValueKind::list);
  ASSERT_EQ(links.element().kind, ValueKind::optional);
  EXPECT_EQ(links.element().element().record().name, "VideoSource");

  // The same argument name, different types per command.
  EXPECT_EQ(innermost(entry_of("open_web_login").params.back().type()).record().name, "WebLoginBounds");
  EXPECT_EQ(innermost(entry_of("open_xiaohongshu_login").params.back().type()).record().name, "XiaohongshuLoginBounds");
  EXPECT_EQ(entry_of("set_sensitive_value").params.back().type().kind, ValueKind::string);
  EXPECT_EQ(entry_of("set_config_value").params.back().type().kind, ValueKind::json_value);
}

TEST(CommandRegistry, DocumentationKeepsItsLines) {
  EXPECT_EQ(entry_of("list_workspace_video_cards").docs,
            " Resolves cover, duration and uploader metadata for the given workspace videos.\n"
            "\n"
            " Accepts both fully and lightly indexed videos. Only actual cover sidecars are\n"
            " returned; analyzed keyframes and generated posters are not video covers.");
  EXPECT_EQ(entry_of("greet").docs, " Simple greeting command for demonstration purposes.");
  EXPECT_EQ(entry_of("update_quick_pane_shortcut").docs,
            " Updates the global shortcut for the quick pane.\n Pass None to reset to default.");
  const CommandEntry& undocumented = entry_of("inspect_video_links");
  EXPECT_NE(undocumented.docs.data(), nullptr);
  EXPECT_TRUE(undocumented.docs.empty());
  std::size_t documented = 0;
  for (const CommandEntry& e : command_entries()) {
    if (e.docs.empty()) continue;
    ++documented;
    EXPECT_EQ(e.docs.front(), ' ') << e.name;
  }
  EXPECT_EQ(documented, 59u);
}

}  // namespace
}  // namespace veltra::desktop::bindings
