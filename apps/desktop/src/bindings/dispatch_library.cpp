// The runners of the library commands (indexed workspace media: indexes, cards, shots, highlights),
// and the glue to the bodies this build implements: the workspace video commands of
// commands/workspace_video_commands.hpp. The others read their parameters and answer NOT_IMPLEMENTED
// (commands/unimplemented_commands.hpp).
#define VELTRA_AREA_library(macro) macro  // this file runs the library area

#include "bindings/catalogue/search.hpp"
#include "bindings/catalogue/workspaces.hpp"
#include "bindings/dispatch_area.hpp"
#include "commands/workspace_video_commands.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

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
