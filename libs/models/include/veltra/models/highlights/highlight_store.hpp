// The ranked highlight spans of a workspace's media files (`highlights` in the workspace database):
// finding the media file that highlight detection works on, replacing a file's automatic highlights,
// listing the selected ones of a file or of the whole workspace, and deleting chosen ones.
//
// Invariants:
//   - Only automatic highlights (`source` 'auto' or 'llm') are replaced, listed or deleted here;
//     highlights of any other source are never touched. Both listings return selected ones only.
//   - Times are seconds from the start of the media, as stored; a save refuses a non-finite time
//     before the database is touched and otherwise stores times unchanged (the table checks that a
//     highlight ends after it starts). Scores are clamped to 0..1 when they are stored.
//   - A save is all or nothing: readers see the file's old automatic highlights or the new ones.
//   - Every failure (preparing or opening the file, a transaction, a statement, a row) is the one
//     localised `rust.index.error.open_sqlite_database_failed` text with the database path as
//     `{{path}}` and the cause as `{{error}}`; nothing is logged.
//
// Workload: each operation prepares the workspace database (a set lookup once the process has done
// it), opens its own connection and drops it before it returns; a save writes tens of rows in one
// transaction; listings read at most a few thousand rows.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"

namespace veltra::models {

// One highlight as the listings read it; times in seconds. An aspect score column holding NULL reads
// as absent, not as 0.
struct HighlightRow {
  std::int64_t id = 0;
  double start_time = 0.0;
  double end_time = 0.0;
  double score = 0.0;
  std::string highlight_type;
  std::optional<std::string> title;
  std::optional<std::string> reason;
  std::optional<double> content_score;
  std::optional<double> emotion_score;
  std::optional<double> audio_score;
  std::optional<double> visual_score;
  std::optional<double> novelty_score;
  std::optional<double> context_score;
  std::optional<double> social_score;
  std::optional<double> reaction_score;
  std::string source;
  bool operator==(const HighlightRow&) const = default;
};

// One selected automatic highlight of the workspace with its media file.
struct HighlightFileRow {
  std::int64_t media_file_id = 0;
  // The `relative_path` metadata of the media file, or its file name when that is missing or NULL.
  std::string relative_path;
  std::string file_name;
  // The media file's stored path.
  std::string file_path;
  HighlightRow highlight;
  bool operator==(const HighlightFileRow&) const = default;
};

// One highlight that detection hands to `save_llm_highlights`; times in seconds, scores 0..1.
struct NewHighlight {
  std::string highlight_type;
  std::optional<std::string> title;
  std::string reason;
  std::string source;
  double start_time = 0.0;
  double end_time = 0.0;
  double score = 0.0;
  double content_score = 0.0;
  double emotion_score = 0.0;
  double audio_score = 0.0;
  double visual_score = 0.0;
  double novelty_score = 0.0;
  double context_score = 0.0;
  double social_score = 0.0;
  double reaction_score = 0.0;
  bool selected = false;
};

// The media file that highlight detection works on.
struct HighlightSourceMedia {
  std::int64_t id = 0;
  std::string file_name;
  std::optional<std::int64_t> duration_ms;
  std::optional<std::string> summary;
  bool operator==(const HighlightSourceMedia&) const = default;
};

// The localised failure text of the highlight operations: `rust.index.error.open_sqlite_database_failed`
// with `database_path` as `{{path}}` and `error` as `{{error}}`, in the current language.
std::string open_sqlite_database_error(const std::filesystem::path& database_path, std::string_view error);

// Reads the columns of `HighlightRow` from `row` by name. Errors: SQLite's column error for a missing
// column, a NULL in a required column or a value of another type.
base::Result<HighlightRow> decode_highlight_row(const base::Row& row);

// Reads a `HighlightFileRow` from `row` by column name: `media_file_id`, `relative_path`, `file_name`,
// `file_path` and the columns of `HighlightRow`. Errors: as `decode_highlight_row`.
base::Result<HighlightFileRow> decode_highlight_file_row(const base::Row& row);

// Prepares the workspace database at `database_path` with the main schema and opens one connection to
// it (created when missing), which the caller owns. Errors: `open_sqlite_database_error`.
base::Result<base::Connection> open_highlights_database(const std::filesystem::path& database_path);

// The media file whose stored `file_path` equals `media_file_path` exactly, or none (no error).
// Errors: `open_sqlite_database_error`.
base::Result<std::optional<HighlightSourceMedia>> find_highlight_source_media(const std::filesystem::path& database_path,
                                                                             std::string_view media_file_path);

// Replaces the automatic highlights of media file `video_id` by `highlights` (inserted in list order,
// scores clamped to 0..1, `created_at`/`updated_at` by the table's defaults); an empty list removes
// them all. All or nothing. Errors, each through `open_sqlite_database_error`: a highlight with a
// non-finite start or end (before the database is opened); SQLite's message, also for a highlight
// that does not end after it starts or an unknown media file.
base::Result<void> save_llm_highlights(const std::filesystem::path& database_path, std::int64_t video_id,
                                       std::span<const NewHighlight> highlights);

// The selected automatic highlights of media file `video_id` by start, end, then id. Errors:
// `open_sqlite_database_error`.
base::Result<std::vector<HighlightRow>> list_video_highlights(const std::filesystem::path& database_path,
                                                              std::int64_t video_id);

// The selected automatic highlights of every media file of workspace `project_space_id`, by relative
// path without regard to ASCII case, media file id, start, then highlight id (a file's rows are
// adjacent). Errors: `open_sqlite_database_error`.
base::Result<std::vector<HighlightFileRow>> list_highlight_files(const std::filesystem::path& database_path,
                                                                 std::int64_t project_space_id);

// Deletes the automatic highlights of media file `video_id` whose id is in `ids` (selected or not) and
// returns how many rows went; ids of other files, of other sources or without a row are not deleted
// and not counted, a repeated id counts once. An empty list answers 0 without opening the file.
// Errors: `open_sqlite_database_error`.
base::Result<std::uint64_t> delete_video_highlights(const std::filesystem::path& database_path, std::int64_t video_id,
                                                    std::span<const std::int64_t> ids);

}  // namespace veltra::models
