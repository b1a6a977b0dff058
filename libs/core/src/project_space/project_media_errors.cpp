// The mapping of media operation failures to user texts.
#include "veltra/core/project_space/project_media_errors.hpp"

#include <array>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/logging/log.hpp"

namespace veltra::core {
namespace {

constexpr std::array<std::string_view, 3> kPassedCodes = {"XIAOYUZHOU_LOGIN_REQUIRED", "__task_execution_paused__",
                                                          "__task_execution_aborted__"};

constexpr std::array<std::string_view, 14> kPassedMessageKeys = {
    "space.invalid_limit",      "space.invalid_path",           "space.video_too_large",
    "space.insufficient",       "space.restore_conflict",       "space.no_source",
    "space.restore_failed",     "space.io",                     "rust.workspace.entryBusy",
    "rust.workspace.entryBusyMove", "rust.web_login.storage",   "rust.xiaoyuzhou.storage",
    "rust.xiaoyuzhou.network",  "rust.video_download.full_video_unavailable"};

}  // namespace

std::string project_media_error_message(std::string_view error) {
  if (error.starts_with("VIDEO_DOWNLOAD_")) return std::string(error);
  for (std::string_view code : kPassedCodes) {
    if (error == code) return std::string(error);
  }
  for (std::string_view key : kPassedMessageKeys) {
    if (error == base::translate(key)) return std::string(error);
  }
  VELTRA_LOG_ERROR(project_space_log_target, "Project media operation failed: " + std::string(error));
  return base::translate("space.io");
}

}  // namespace veltra::core
