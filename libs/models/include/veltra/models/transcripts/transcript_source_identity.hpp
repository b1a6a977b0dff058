// The online source of a workspace file, as far as it can take part in shared transcripts and shared
// corrections: the newest YouTube or Bilibili `source_videos` row whose metadata names the file.
//
// Invariants: reads only; one statement on the caller's connection; nothing is prepared, opened or
// closed here. A Bilibili source counts only when its metadata carries a text `sourceUrl` (its URL
// names the part); a YouTube source falls back to its canonical URL. Every failure is the localised
// `rust.shared_transcript.invalid_data` text; the database's own message is dropped.
//
// Workload: one call per shared-transcript or shared-correction request.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

struct TranscriptSourceIdentity {
  std::string platform;    // "youtube" or "bilibili"
  std::string source_url;  // metadata `sourceUrl` when present and not null, else `canonical_url`
  std::optional<std::string> remote_video_id;
  bool operator==(const TranscriptSourceIdentity&) const = default;
};

// The source of the file at `relative_path` (exactly as `$.relativePath` of the metadata) in
// workspace `workspace_id`, or none when no row qualifies. Errors: `rust.shared_transcript.invalid_data`
// for a failing statement or a column that does not read as text (older rows are not tried then).
base::Result<std::optional<TranscriptSourceIdentity>> load_transcript_source_identity(base::Connection& connection,
                                                                                      std::int32_t workspace_id,
                                                                                      std::string_view relative_path);

}  // namespace veltra::models
