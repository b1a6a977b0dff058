// The runners of the library commands (indexed workspace media: indexes, cards, shots, highlights),
// and the glue to the bodies this build has: the shot, highlight and index commands of
// commands/library_commands.hpp and the video card, publication and playback commands of
// commands/workspace_video_commands.hpp. The others answer NOT_IMPLEMENTED
// (commands/unimplemented_commands.hpp). Every body reads or writes the workspace's files (and
// some run ffmpeg, a model or the indexing pipeline), so all run on the blocking pool.
#define VELTRA_AREA_library(macro) macro  // this file runs the library area

#include "bindings/catalogue/search.hpp"
#include "bindings/catalogue/workspaces.hpp"
#include "bindings/dispatch_area.hpp"
#include "commands/library_commands.hpp"
#include "commands/workspace_video_commands.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

// Shots of an indexed video.
template <>
struct CommandBody<cmd::list_workspace_video_shots> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<commands::WorkspaceVideoShot>> run(AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::list_workspace_video_shots(workspace_id, relative_path); }
};
template <>
struct CommandBody<cmd::mark_workspace_video_shots_highlighted> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::int32_t> run(AppContext&, std::int32_t workspace_id, std::string relative_path, std::vector<std::int32_t> shot_ids) { return commands::mark_workspace_video_shots_highlighted(workspace_id, relative_path, shot_ids); }
};
template <>
struct CommandBody<cmd::unmark_workspace_video_shots_highlighted> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::int32_t> run(AppContext&, std::int32_t workspace_id, std::string relative_path, std::vector<std::int32_t> shot_ids) { return commands::unmark_workspace_video_shots_highlighted(workspace_id, relative_path, shot_ids); }
};
template <>
struct CommandBody<cmd::search_workspace_video_shots> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<commands::WorkspaceVideoShot>> run(AppContext&, AppContext& app, std::int32_t workspace_id, std::string relative_path, std::string query) { return commands::search_workspace_video_shots(app, workspace_id, relative_path, query); }
};

// Automatic highlights.
template <>
struct CommandBody<cmd::list_workspace_video_highlights> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<commands::WorkspaceVideoHighlight>> run(AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::list_workspace_video_highlights(workspace_id, relative_path); }
};
template <>
struct CommandBody<cmd::list_workspace_highlight_files> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<commands::WorkspaceHighlightFile>> run(AppContext&, std::int32_t workspace_id) { return commands::list_workspace_highlight_files(workspace_id); }
};
template <>
struct CommandBody<cmd::delete_workspace_video_highlights> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::int32_t> run(AppContext&, std::int32_t workspace_id, std::string relative_path, std::vector<std::int32_t> highlight_ids) { return commands::delete_workspace_video_highlights(workspace_id, relative_path, highlight_ids); }
};

// Media indexes.
template <>
struct CommandBody<cmd::create_workspace_indexes> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::BatchIndexResult> run(AppContext&, AppContext& app, std::int32_t workspace_id) { return commands::create_workspace_indexes(app, workspace_id); }
};
template <>
struct CommandBody<cmd::create_workspace_file_index> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::BatchIndexResult> run(AppContext&, AppContext& app, std::int32_t workspace_id, std::string relative_path) { return commands::create_workspace_file_index(app, workspace_id, relative_path); }
};
template <>
struct CommandBody<cmd::create_workspace_lightweight_indexes> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<core::BatchIndexResult> run(AppContext&, AppContext& app, std::int32_t workspace_id, std::vector<std::string> relative_paths) { return commands::create_workspace_lightweight_indexes(app, workspace_id, relative_paths); }
};
template <>
struct CommandBody<cmd::list_indexed_workspace_media_paths> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<std::string>> run(AppContext&, std::int32_t workspace_id) { return commands::list_indexed_workspace_media_paths(workspace_id); }
};
template <>
struct CommandBody<cmd::get_workspace_media_index_asset> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::optional<core::IndexedMediaAsset>> run(AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::get_workspace_media_index_asset(workspace_id, relative_path); }
};
template <>
struct CommandBody<cmd::list_workspace_video_cards> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<commands::WorkspaceVideoCard>> run(AppContext&, std::int32_t workspace_id, std::vector<std::string> relative_paths) { return commands::list_workspace_video_cards(workspace_id, relative_paths); }
};

template <>
struct CommandBody<cmd::list_workspace_category_videos> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::vector<commands::WorkspaceCategoryVideo>> run(AppContext&, std::int32_t workspace_id) { return commands::list_workspace_category_videos(workspace_id); }
};

template <>
struct CommandBody<cmd::get_workspace_video_source_url> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::optional<std::string>> run(AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::get_workspace_video_source_url(workspace_id, relative_path); }
};

template <>
struct CommandBody<cmd::get_workspace_cached_video_publication> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::optional<base::JsonValue>> run(AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::get_workspace_cached_video_publication(workspace_id, relative_path); }
};

template <>
struct CommandBody<cmd::get_workspace_video_publication> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::optional<base::JsonValue>> run(AppContext&, AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::get_workspace_video_publication(workspace_id, relative_path); }
};

template <>
struct CommandBody<cmd::get_workspace_video_description> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::optional<std::string>> run(AppContext&, AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::get_workspace_video_description(workspace_id, relative_path); }
};

template <>
struct CommandBody<cmd::get_workspace_media_duration_seconds> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<double> run(AppContext&, AppContext&, std::int32_t workspace_id, std::string media_file_path) { return commands::get_workspace_media_duration_seconds(workspace_id, media_file_path); }
};

template <>
struct CommandBody<cmd::get_workspace_video_playback_path> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = true;
  static base::Result<std::string> run(AppContext& context, AppContext&, std::int32_t workspace_id, std::string relative_path) { return commands::get_workspace_video_playback_path(context, workspace_id, relative_path); }
};

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
