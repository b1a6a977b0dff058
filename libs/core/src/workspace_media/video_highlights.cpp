// Listing, deleting and grouping a workspace's automatic highlights over the highlight store.
#include "veltra/core/workspace_media/video_highlights.hpp"

#include <limits>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/media/media_file_store.hpp"

namespace veltra::core {

namespace fs = std::filesystem;

base::Result<std::int32_t> to_i32(std::int64_t value) {
  if (value < std::numeric_limits<std::int32_t>::min() || value > std::numeric_limits<std::int32_t>::max()) {
    return base::fail(std::string(integral_conversion_error));
  }
  return static_cast<std::int32_t>(value);
}

std::string media_not_indexed_error() { return base::translate("rust.video_shots.error.media_not_indexed"); }

base::Result<std::optional<std::int64_t>> find_indexed_video_id(const fs::path& database, std::int32_t workspace_id,
                                                                std::string_view relative_path) {
  auto asset = models::load_indexed_media_asset(database, workspace_id, relative_path);
  if (!asset) return std::unexpected(asset.error());
  if (!*asset) return std::optional<std::int64_t>{};
  return std::optional<std::int64_t>{(*asset)->media_file_id};
}

namespace {

// The workspace database and the id of the indexed video, or `media_not_indexed_error()`.
struct IndexedVideo {
  fs::path database;
  std::int64_t video_id = 0;
};

base::Result<IndexedVideo> require_indexed_video(const fs::path& app_database, std::int32_t workspace_id,
                                                 std::string_view relative_path) {
  auto located = load_workspace_database(app_database, workspace_id);
  if (!located) return std::unexpected(located.error());
  auto video_id = find_indexed_video_id(located->database, located->workspace.id, relative_path);
  if (!video_id) return std::unexpected(video_id.error());
  if (!*video_id) return base::fail(media_not_indexed_error());
  return IndexedVideo{std::move(located->database), **video_id};
}

}  // namespace

base::Result<std::vector<models::HighlightRow>> list_workspace_video_highlights(const fs::path& app_database,
                                                                                std::int32_t workspace_id,
                                                                                std::string_view relative_path) {
  auto video = require_indexed_video(app_database, workspace_id, relative_path);
  if (!video) return std::unexpected(video.error());
  return models::list_video_highlights(video->database, video->video_id);
}

base::Result<std::int32_t> delete_workspace_video_highlights(const fs::path& app_database, std::int32_t workspace_id,
                                                             std::string_view relative_path,
                                                             std::span<const std::int32_t> highlight_ids) {
  auto video = require_indexed_video(app_database, workspace_id, relative_path);
  if (!video) return std::unexpected(video.error());
  const std::vector<std::int64_t> ids(highlight_ids.begin(), highlight_ids.end());
  auto deleted = models::delete_video_highlights(video->database, video->video_id, ids);
  if (!deleted) return std::unexpected(deleted.error());
  if (*deleted > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
    return base::fail(std::string(integral_conversion_error));
  }
  return static_cast<std::int32_t>(*deleted);
}

base::Result<std::vector<HighlightFileGroup>> list_workspace_highlight_files(const fs::path& app_database,
                                                                             std::int32_t workspace_id) {
  auto located = load_workspace_database(app_database, workspace_id);
  if (!located) return std::unexpected(located.error());
  auto rows = models::list_highlight_files(located->database, located->workspace.id);
  if (!rows) return std::unexpected(rows.error());
  std::vector<HighlightFileGroup> groups;
  for (models::HighlightFileRow& row : *rows) {
    auto media_file_id = to_i32(row.media_file_id);
    if (!media_file_id) return std::unexpected(media_file_id.error());
    if (auto highlight_id = to_i32(row.highlight.id); !highlight_id) return std::unexpected(highlight_id.error());
    // The store orders a file's rows together, so a file is one group.
    if (groups.empty() || groups.back().media_file_id != *media_file_id) {
      groups.push_back({*media_file_id, std::move(row.relative_path), std::move(row.file_name),
                        std::move(row.file_path), {}});
    }
    groups.back().highlights.push_back(std::move(row.highlight));
  }
  return groups;
}

}  // namespace veltra::core
