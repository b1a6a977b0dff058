// What the user sees when an operation on a workspace's media fails: texts that are already meant for
// the user (localised messages of the project space, busy entries, download and login codes) pass
// unchanged; every other, detailed text is logged and replaced by the localised `space.io` message.
#pragma once

#include <string>
#include <string_view>

namespace veltra::core {

inline constexpr std::string_view project_space_log_target = "veltra::core::project_space";

// The text to show for the failure `error`. Logs "Project media operation failed: <error>" at error
// level when it replaces the text.
std::string project_media_error_message(std::string_view error);

}  // namespace veltra::core
