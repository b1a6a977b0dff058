// Source identity of a workspace file (see the header for the invariants).
#include "veltra/models/transcripts/transcript_source_identity.hpp"

#include <tuple>
#include <utility>

#include "veltra/base/i18n/messages.hpp"

namespace veltra::models {
namespace {

constexpr std::string_view kSourceIdentitySql =
    "SELECT platform, COALESCE(json_extract(metadata_json, '$.sourceUrl'),canonical_url), remote_video_id "
    "FROM source_videos WHERE project_space_id=? AND json_extract(metadata_json, '$.relativePath')=? "
    "AND platform IN ('youtube','bilibili') AND (platform='youtube' OR json_type(metadata_json, '$.sourceUrl')='text') "
    "ORDER BY id DESC LIMIT 1";

}  // namespace

base::Result<std::optional<TranscriptSourceIdentity>> load_transcript_source_identity(base::Connection& connection,
                                                                                      std::int32_t workspace_id,
                                                                                      std::string_view relative_path) {
  auto invalid = [] { return base::fail(base::translate("rust.shared_transcript.invalid_data")); };
  auto statement = connection.prepare(kSourceIdentitySql);
  if (!statement) return invalid();
  auto found = statement->bind_all(workspace_id, relative_path)
                 .fetch_optional([](const base::Row& row) -> base::Result<TranscriptSourceIdentity> {
                   auto columns = row.columns<std::string, std::string, std::optional<std::string>>();
                   if (!columns) return std::unexpected(columns.error());
                   auto& [platform, source_url, remote_video_id] = *columns;
                   return TranscriptSourceIdentity{std::move(platform), std::move(source_url),
                                                   std::move(remote_video_id)};
                 });
  if (!found) return invalid();
  return std::move(*found);
}

}  // namespace veltra::models
