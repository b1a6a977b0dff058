// The runners of the video commands (video links and a workspace video's media), and the glue to the
// body of `inspect_video_links` (commands/video_link_commands.hpp), the one this build implements.
#define VELTRA_AREA_video(macro) macro  // this file runs the video area

#include "bindings/catalogue/tasks.hpp"
#include "bindings/catalogue/workspaces.hpp"
#include "bindings/dispatch_area.hpp"
#include "commands/video_link_commands.hpp"

namespace veltra::desktop::bindings {

VELTRA_DECLARE_AREA_COMMANDS()

template <>
struct CommandBody<cmd::inspect_video_links> {
  static constexpr bool implemented = true;
  static constexpr bool blocking = false;
  static base::Result<std::vector<std::optional<core::VideoSource>>> run(AppContext& context, std::vector<std::string> urls) { return commands::inspect_video_links(context.classify_video_link, urls); }
};

VELTRA_DEFINE_AREA_RUNNERS()

}  // namespace veltra::desktop::bindings
