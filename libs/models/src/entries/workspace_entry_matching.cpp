// Path matching of workspace entries (see the header for the rule) and the clean-up failure report.
#include "veltra/models/entries/workspace_entry_matching.hpp"

#include <algorithm>
#include <filesystem>

#include <array>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::models {
namespace {

std::string with_forward_slashes(std::string text) {
  std::replace(text.begin(), text.end(), '\\', '/');
  return text;
}

constexpr std::array<std::string_view, 4> kLiveStatuses = {"queued", "processing", "running", "pending"};

// JSON members of task parameters and results that name a path, tested in this order.
constexpr std::array<std::string_view, 3> kTaskPathMembers = {"relativePath", "filePath", "mediaFilePath"};

// True when `path` equals `candidate` or continues it with "/".
bool is_at_or_below(std::string_view path, std::string_view candidate) {
  if (!path.starts_with(candidate)) return false;
  return path.size() == candidate.size() || path[candidate.size()] == '/';
}

}  // namespace

bool workspace_entry_path_matches(std::string_view stored_path, std::string_view relative_path,
                                  std::string_view workspace_root) {
  const std::filesystem::path joined = std::filesystem::path(workspace_root) / std::filesystem::path(relative_path);
  const std::string absolute_form = with_forward_slashes(base::to_valid_utf8(joined.native()));
  const std::string stored = with_forward_slashes(std::string(stored_path));
  return is_at_or_below(stored, relative_path) || is_at_or_below(stored, absolute_form);
}

std::vector<std::int64_t> matching_media_ids(std::span<const MediaPathRow> rows, std::string_view relative_path,
                                             std::string_view workspace_root) {
  std::vector<std::int64_t> ids;
  for (const MediaPathRow& row : rows) {
    if (workspace_entry_path_matches(row.file_path, relative_path, workspace_root)) ids.push_back(row.id);
  }
  return ids;
}

std::vector<std::string> matching_media_proxy_paths(std::span<const MediaPathRow> rows,
                                                    std::span<const std::int64_t> media_ids) {
  std::vector<std::string> paths;
  for (const MediaPathRow& row : rows) {
    if (std::find(media_ids.begin(), media_ids.end(), row.id) == media_ids.end()) continue;
    if (row.proxy_video_path) paths.push_back(*row.proxy_video_path);
  }
  return paths;
}

bool is_live_task_status(std::string_view status) {
  return std::find(kLiveStatuses.begin(), kLiveStatuses.end(), status) != kLiveStatuses.end();
}

std::optional<std::string> task_json_path(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  auto value = base::parse_json_value(*text);
  if (!value || !value->is_object()) return std::nullopt;
  for (std::string_view member : kTaskPathMembers) {
    auto found = value->find(member);
    if (found == value->end()) continue;
    if (!found->is_string()) return std::nullopt;
    return found->get<std::string>();
  }
  return std::nullopt;
}

std::string log_workspace_entry_cleanup_failure(base::Error error) {
  VELTRA_LOG_ERROR(workspace_entries_log_target, "Workspace entry cleanup failed: " + error.message);
  return base::translate("space.io");
}

}  // namespace veltra::models
