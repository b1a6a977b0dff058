// The front end's view of the automatic highlights of a workspace (`highlights` rows whose source is
// "auto" or "llm"): the selected ones of one indexed video, deletion of chosen ones, and the selected
// ones of the whole workspace grouped by media file.
//
// Invariants: a video is named by its exact `relative_path` metadata and must be indexed (the lookup of
// `models::load_indexed_media_asset`); highlights of other sources are never listed or deleted; only
// the deletion writes, in one statement. Ids cross to the front end as signed 32-bit numbers: a value
// outside that range fails the whole call rather than wrapping.
//
// Workload: each call loads the workspace from the application database, looks the video up and runs
// one statement on its own connection to the workspace database; a few thousand rows at most.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/models/highlights/highlight_store.hpp"

namespace veltra::core {

// The text of a number that does not fit the signed 32-bit form the front end receives.
inline constexpr std::string_view integral_conversion_error = "out of range integral type conversion attempted";

// `value` as a signed 32-bit number, or `integral_conversion_error`.
base::Result<std::int32_t> to_i32(std::int64_t value);

// The localised `rust.video_shots.error.media_not_indexed` ("Index this video before highlighting
// its shots.").
std::string media_not_indexed_error();

// The media file id of the indexed file of workspace `workspace_id` whose `relative_path` metadata is
// exactly `relative_path`, or none. Errors: those of `models::load_indexed_media_asset`.
base::Result<std::optional<std::int64_t>> find_indexed_video_id(const std::filesystem::path& database,
                                                                std::int32_t workspace_id,
                                                                std::string_view relative_path);

// The selected automatic highlights of the indexed video `relative_path` by start, end, then id.
// Errors: the workspace lookup's and path resolution's texts; `media_not_indexed_error()`; the
// localised `rust.index.error.open_sqlite_database_failed` of the highlight store.
base::Result<std::vector<models::HighlightRow>> list_workspace_video_highlights(
    const std::filesystem::path& app_database, std::int32_t workspace_id, std::string_view relative_path);

// Deletes the automatic highlights of the indexed video `relative_path` whose ids are listed (selected
// or not; a repeated id counts once) and returns how many rows went. An empty list answers 0 once the
// video is found, without opening its highlights. Errors: as the listing; `integral_conversion_error`.
base::Result<std::int32_t> delete_workspace_video_highlights(const std::filesystem::path& app_database,
                                                             std::int32_t workspace_id,
                                                             std::string_view relative_path,
                                                             std::span<const std::int32_t> highlight_ids);

// One media file of the workspace with its selected automatic highlights, in time order.
struct HighlightFileGroup {
  std::int32_t media_file_id = 0;
  std::string relative_path;  // the file name when the file has no relative path metadata
  std::string file_name;
  std::string file_path;
  std::vector<models::HighlightRow> highlights;  // every id checked to fit 32 bits
  bool operator==(const HighlightFileGroup&) const = default;
};

// Every media file of workspace `workspace_id` with at least one selected automatic highlight, by
// relative path without regard to ASCII case, then media file id; one group per file. Errors: the
// workspace lookup's and path resolution's texts; the highlight store's; `integral_conversion_error`
// for a media file or highlight id outside the signed 32-bit range.
base::Result<std::vector<HighlightFileGroup>> list_workspace_highlight_files(const std::filesystem::path& app_database,
                                                                             std::int32_t workspace_id);

}  // namespace veltra::core
