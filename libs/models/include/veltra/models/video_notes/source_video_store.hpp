// The `source_videos` rows of a workspace database as the workspace video views read and repair them:
// the row of a downloaded file (matched by `$.relativePath` of `metadata_json`, exact text), its
// stored publication and description, and the creators the video cards show.
//
// Invariants:
//   - "The row of a file" is always the newest one (highest id) of the workspace with that path;
//     lookups that name online platforms leave `local` rows out.
//   - Writers replace one member of `metadata_json` with json_set and leave every other member as it
//     was; an id that matches no row is no error.
//   - Every value from outside is bound, never spliced into SQL. Errors are SQLite's text.
//
// Workload: a handful of indexed reads per command on the caller's connection; the creator listing
// reads every row of one workspace once.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// The stored publication of a file's newest online-platform row.
struct SourceVideoPublicationRow {
  std::int64_t id = 0;
  // `$.sourceUrl`, else `canonical_url`.
  std::string link;
  // `$.publication` as JSON text; none when the member is missing.
  std::optional<std::string> publication_json;
  bool operator==(const SourceVideoPublicationRow&) const = default;
};

// The newest row of `workspace_id` whose `$.relativePath` is `relative_path` and whose platform is
// bilibili, youtube, xiaohongshu, douyin, kuaishou or xiaoyuzhou; none when there is no such row.
base::Result<std::optional<SourceVideoPublicationRow>> find_source_video_publication(base::Connection& connection,
                                                                                     std::int64_t workspace_id,
                                                                                     std::string_view relative_path);

// Replaces `$.publication` of row `id` by the parsed `publication_json` (an absent `metadata_json`
// starts as an empty object).
base::Result<void> set_source_video_publication(base::Connection& connection, std::string_view publication_json,
                                                std::int64_t id);

// The stored description of a file's newest row among bilibili, youtube, douyin, kuaishou and
// xiaoyuzhou (Xiaohongshu rows have no description here).
struct SourceVideoDescriptionRow {
  std::int64_t id = 0;
  std::string link;
  // `$.description` when it is a text (the empty text included); none otherwise.
  std::optional<std::string> description;
  bool operator==(const SourceVideoDescriptionRow&) const = default;
};

base::Result<std::optional<SourceVideoDescriptionRow>> find_source_video_by_relative_path(
    base::Connection& connection, std::int64_t workspace_id, std::string_view relative_path);

// Replaces `$.description` of row `id` by `description` (stored as a JSON text, also when empty).
base::Result<void> set_source_video_description(base::Connection& connection, std::string_view description,
                                                std::int64_t id);

// A file's newest row of any platform, `local` included.
struct SourceVideoIdentity {
  std::int64_t id = 0;
  std::string platform;
  std::optional<std::string> remote_video_id;
  bool operator==(const SourceVideoIdentity&) const = default;
};

base::Result<std::optional<SourceVideoIdentity>> find_source_video_identity(base::Connection& connection,
                                                                            std::int64_t workspace_id,
                                                                            std::string_view relative_path);

// One row of the creator listing: the path, platform, remote id and the first non-blank (trimmed) of
// `$.creatorName`, `$.publication.uploader` and `$.publication.channel`.
struct SourceVideoCreatorRow {
  std::string relative_path;
  std::string platform;
  std::optional<std::string> remote_video_id;
  std::optional<std::string> creator;
  bool operator==(const SourceVideoCreatorRow&) const = default;
};

// Every row of `workspace_id` that has a `$.relativePath`, newest first.
base::Result<std::vector<SourceVideoCreatorRow>> list_source_video_creators(base::Connection& connection,
                                                                            std::int64_t workspace_id);

}  // namespace veltra::models
