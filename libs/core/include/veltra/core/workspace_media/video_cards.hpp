// The workspace video cards (poster view of recently opened videos) and the small rules behind them
// and behind the publication commands: a poster image beside a video, the creator's name from the
// platform data gathered, the card duration, plain web links, and whether stored publication data is
// complete and how freshly fetched data merges over it.
//
// Invariants:
//   - Nothing is cached between calls: each listing reads the favourites, the source-video rows, the
//     media index and the files on disk anew, and writes nothing but what the database openers create.
//   - Problems with one path (unresolvable, vanished, unreadable, failed probe, no image) only leave
//     that card's fields null; only database failures fail a listing.
//   - A poster or media file is used only when its canonical path lies inside the canonical workspace
//     root, so a link pointing outside the workspace is never followed to a result.
//
// Workload: the favourite and source rows are read once per call into hash maps; each requested path
// then costs map look-ups, one indexed-asset read, up to four file-system look-ups and a probe only
// when the stored duration is missing, not positive or stale by file size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

#include "veltra/base/errors/result.hpp"
#include "veltra/core/workspace_media/workspace_media_paths.hpp"

namespace veltra::core {

// `link` unchanged when it parses as an absolute http or https URL without a user name or password;
// nothing otherwise (also for no link).
std::optional<std::string> is_http_url(const std::optional<std::string>& link);

// The canonical path text of the first of <video stem>.jpg, .jpeg, .png, .webp beside the video that
// is a regular file inside the canonical `folder`; nothing when none is (or the folder cannot be
// resolved, or the path is not valid UTF-8).
std::optional<std::string> find_video_thumbnail_image(const std::filesystem::path& folder,
                                                      std::string_view relative_path);

// Creator names keyed by exact text (a title or a platform video id); a value may itself be absent.
using CreatorMap = std::unordered_map<std::string, std::optional<std::string>>;

// The creator from a file name: its trimmed stem looked up in `titles`, else the first run of exactly
// 12 ASCII letters and digits starting with "BV" looked up in `video_ids`.
std::optional<std::string> resolve_card_creator_name(std::string_view path, const CreatorMap& titles,
                                                     const CreatorMap& video_ids);

// The creator of a Bilibili row: its remote id cut at the first "_p" looked up in `video_ids` (only a
// present value counts), else `resolve_card_creator_name` of the path.
std::optional<std::string> resolve_card_creator_name_by_video_id(const std::optional<std::string>& video_id,
                                                                 std::string_view path, const CreatorMap& titles,
                                                                 const CreatorMap& video_ids);

// The duration in milliseconds of a card: the stored duration when it is above 0 and the stored size
// is absent or equals the file's size now, else the probed duration when above 0; nothing when the
// path does not resolve to a file inside `root` or the probe fails.
std::optional<double> resolve_card_duration(const std::filesystem::path& root, std::string_view relative_path,
                                            std::optional<std::int64_t> stored_duration_ms,
                                            std::optional<std::uint64_t> stored_size_bytes,
                                            const MediaDurationProbe& probe);

// True for an object with `thumbnail`, `channel_url` and `uploader_url` (any values) and an
// `upload_date` text that is a real calendar day written as eight digits (%Y%m%d).
bool is_video_publication_complete(const nlohmann::json& value);

// `fresh` over `stored`: a stored object keeps every key; a usable fresh value (not null, not a blank
// text, and for `upload_date` a valid %Y%m%d date) replaces the stored one, an unusable one only
// fills a missing key. No stored object: `fresh`; a fresh value that is not an object: `stored`.
nlohmann::json merge_video_publication(const std::optional<nlohmann::json>& stored, const nlohmann::json& fresh);

// One card of `list_workspace_video_cards`.
struct VideoCardDetails {
  std::string relative_path;
  std::optional<double> duration_ms;
  std::optional<std::string> thumbnail_path;
  std::optional<std::string> creator_name;
  bool operator==(const VideoCardDetails&) const = default;
};

// One card per requested path, in order, for workspace `workspace_id` of the application database
// `app_database`. Errors: the workspace lookup's text, the root check's text, the localised
// `rust.bilibili.database` text for the favourites, the video cache opener's text, SQLite's text of
// the source query, and the indexed-asset loader's text.
base::Result<std::vector<VideoCardDetails>> list_workspace_video_cards(const std::filesystem::path& app_database,
                                                                       std::int64_t workspace_id,
                                                                       const std::vector<std::string>& relative_paths,
                                                                       const MediaDurationProbe& probe);

}  // namespace veltra::core
