// The named speakers of a workspace (`speakers` in the workspace database): opening the database for
// speaker work, finding, creating and loading speakers, and listing their stored voice profiles.
//
// Invariants:
//   - A speaker name is stored trimmed of Unicode white space at both ends; after that, names compare
//     byte for byte everywhere (no case folding): "alice" and "Alice" are two speakers.
//   - `get_or_create_speaker` never stores a name twice, also when processes race on the same name:
//     the insert yields to the UNIQUE (project_space_id, display_name) key and the row is read back.
//   - Ids leave this module as signed 32-bit values; a stored value outside that range is an error
//     naming the column ("speaker.id is out of i32 range: 4294967296"), never a truncation.
//   - Errors are plain English texts with SQLite's message after the step's prefix; nothing is logged.
//
// Workload: a handful of statements per call on a connection that the caller holds for one operation;
// statements come from the connection's cache. The two listings open and close their own connection.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/identifiers/checked_ids.hpp"
#include "veltra/models/speakers/voice_profile_selection.hpp"
#include "veltra/models/workspaces/workspace_records.hpp"

namespace veltra::models {

// The `speakers` folder in the hidden directory of `workspace_root`; fails as
// `base::workspace_hidden_dir` does. Creates nothing.
base::Result<std::filesystem::path> workspace_speakers_dir(const std::filesystem::path& workspace_root);

// Prepares the database file at `path` with the main schema and opens one connection to it, which the
// caller owns. Errors: the preparation's text unchanged; "Failed to open speakers database: <sqlite>".
base::Result<base::Connection> open_speakers_database(const std::filesystem::path& path);

// `name` trimmed of Unicode white space at both ends; "Speaker name cannot be empty" when nothing is
// left.
base::Result<std::string> validate_speaker_name(std::string_view name);

// The id of the speaker of `workspace_id` whose display name is exactly `display_name`, or none.
// Errors: "Failed to query speaker id: <sqlite>".
base::Result<std::optional<std::int64_t>> find_speaker_id_by_name(base::Connection& connection,
                                                                  std::int64_t workspace_id,
                                                                  std::string_view display_name);

// A new speaker row; the name is stored as given (callers validate it first).
struct NewSpeakerRow {
  std::int64_t workspace_id = 0;
  std::string display_name;
  std::optional<std::string> speaker_code;
  std::optional<std::string> voice_profile_json;
};

// Inserts `row` with creation and update times of now (whole seconds since 1970, from the process
// clock) and returns its id. Errors: "Failed to create speaker: <sqlite>", also when the name already
// exists in the workspace or the workspace has no row; a failed insert leaves no row.
base::Result<std::int64_t> insert_speaker_row(base::Connection& connection, const NewSpeakerRow& row);

// The id of the speaker named `name` (validated and trimmed) in `workspace_id`, created without code
// or voice profile when missing; an existing speaker is left unchanged. Safe when several connections
// or processes ask for the same new name at once: all get the one id. Errors: "Speaker name cannot be
// empty" (before any query), those of `find_speaker_id_by_name`, "Failed to create speaker: <sqlite>".
base::Result<std::int64_t> get_or_create_speaker(base::Connection& connection, std::int64_t workspace_id,
                                                 std::string_view name);

// The speaker `speaker_id` of `workspace_id` with the number of transcript segments (of any transcript)
// that point to it, or none when the workspace has no such speaker. Errors: "Failed to load speaker
// <speaker_id>: <text>", the text being SQLite's or the range error of `checked_i32_id`.
base::Result<std::optional<WorkspaceSpeakerRecord>> load_workspace_speaker(base::Connection& connection,
                                                                           std::int64_t workspace_id,
                                                                           std::int64_t speaker_id);

// The speakers of `workspace_id` that have a non-blank voice profile, as (display name, profile JSON)
// pairs ordered by display name without regard to ASCII case, then by id. Opens the database at
// `database_path` itself (errors of `open_speakers_database`); a failed query gives "Failed to list
// speaker voice profiles: <sqlite>".
base::Result<std::vector<StoredVoiceProfileRow>> list_speaker_voice_profiles_query(
    const std::filesystem::path& database_path, std::int64_t workspace_id);

// The voiceprints of `workspace_id` that the workspace speaker model can use (the rules of
// `select_usable_voice_profiles`, in the order of the raw listing), read from the workspace database
// under `workspace_root`. Errors: those of `workspace_speakers_dir`, `base::workspace_file_db_path`
// and `list_speaker_voice_profiles_query`; an unusable profile is skipped, not an error.
base::Result<std::vector<UsableVoiceProfile>> list_speaker_voice_profiles(const std::filesystem::path& workspace_root,
                                                                          std::int64_t workspace_id);

}  // namespace veltra::models
