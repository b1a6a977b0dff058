// The argument `request` of `search_workspace_subtitles`: the workspace, the search text, optional
// filters (speaker, emotion label, audio-event label, highlighted segments only) and a result limit.
//
// Invariants: camelCase keys, unknown keys skipped, strict rules. The limit is taken through
// `effective_search_limit`: 15 when not given, refused outside 1 to 50.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::core {

struct WorkspaceSubtitleSearchRequest {
  std::int32_t workspace_id = 0;
  std::string query;
  std::optional<std::int32_t> speaker_id;
  std::optional<std::string> emotion;
  std::optional<std::string> audio_event_id;
  bool only_highlights = false;
  std::optional<std::uint32_t> limit;
  bool operator==(const WorkspaceSubtitleSearchRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSubtitleSearchRequest>) {
  using R = WorkspaceSubtitleSearchRequest;
  return base::record<R>("WorkspaceSubtitleSearchRequest")
      .fields(base::required_field("workspaceId", &R::workspace_id), base::required_field("query", &R::query),
              base::optional_field("speakerId", &R::speaker_id), base::optional_field("emotion", &R::emotion),
              base::optional_field("audioEventId", &R::audio_event_id),
              base::required_field("onlyHighlights", &R::only_highlights), base::optional_field("limit", &R::limit))
      .read_rules(base::strict_read_rules);
}

// The number of results to return: 15 when the request gives none; a given limit outside 1 to 50
// fails with "invalid result limit".
base::Result<std::uint32_t> effective_search_limit(const WorkspaceSubtitleSearchRequest& request);

}  // namespace veltra::core

// Built once, in src/search/search_request_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::WorkspaceSubtitleSearchRequest)
