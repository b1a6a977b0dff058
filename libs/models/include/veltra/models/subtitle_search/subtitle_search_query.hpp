// The candidate lines of a workspace's subtitle search, read from the workspace database: every line
// of the latest transcript of each media file of the workspace with its file, speaker, emotion codes
// and sound events, optionally only the lines that overlap a selected highlight, then narrowed in
// memory by speaker, emotion and sound event. Also the facets that such a filter can offer, and the
// one emotion vocabulary that rows, facets and filters share.
//
// Invariants:
//   - A media file's latest transcript is the one with the greatest `updated_at`, then the greatest
//     id; its status is not looked at. A file without a transcript contributes no lines.
//   - Rows come in the order relative path (byte order), start, segment id; the database does no text
//     matching, ranking or paging: the callers do that on the returned rows.
//   - Emotion codes are "eu" (neutral: two letters), "hap", "ang" and "sad"; a row's codes are sorted
//     by byte order and distinct. The sound events Speech (/m/09x0r) and Silence (/m/028v0c) never
//     appear in rows or facets.
//   - A sound event or highlight is attached to a line only when it overlaps it strictly (seconds
//     times 1000.0 against the line's milliseconds): touching at an end point is not overlapping.
//   - Nothing here writes. Errors are plain texts (the preparation's text, SQLite's message, or the
//     JSON reader's text for a row that does not decode); no partial result comes with an error.
//
// Workload: one statement per search returns every line of the workspace (tens of thousands); the
// latest transcript per media file is found once for the whole workspace, not per line, and the
// per-line emotion, sound-event and highlight lookups go through the schema's indexes. Each call
// opens its own connection and drops it before it returns.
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
#include "veltra/models/transcripts/stored_transcript_records.hpp"

namespace veltra::models {

// AudioSet ids of the sound events that are never attached to lines or offered as facets.
inline constexpr std::string_view kSpeechEventId = "/m/09x0r";
inline constexpr std::string_view kSilenceEventId = "/m/028v0c";

// What the caller narrows a search to; the default filter keeps every row.
struct SubtitleSearchFilter {
  std::optional<std::int64_t> speaker_id;
  // A label or code, mapped through `emotion_code` before it is compared.
  std::optional<std::string> emotion;
  // An AudioSet class id as `soundevents.event_id` stores it.
  std::optional<std::string> audio_event_id;
  // Only lines that overlap a selected highlight of their media file (any source).
  bool only_highlights = false;
};

// One candidate line of the search.
struct SubtitleSearchRow {
  std::int64_t segment_id = 0;
  std::int64_t media_file_id = 0;
  // The `relative_path` metadata of the media file, or its file name when that is missing or NULL.
  std::string relative_path;
  std::string file_name;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::string text;
  std::optional<std::int64_t> speaker_id;
  std::optional<std::string> speaker_name;
  // Emotion codes of the line's voice-activity regions, byte order, each once.
  std::vector<std::string> emotions;
  // Overlapping sound events, by label then id; an id stored with two labels appears twice.
  std::vector<SubtitleSearchAudioEvent> audio_events;
  bool operator==(const SubtitleSearchRow&) const = default;
};

// A speaker that a filter can offer: one with a stored voiceprint.
struct SubtitleSearchSpeakerFacet {
  std::int64_t id = 0;
  std::string display_name;
  bool operator==(const SubtitleSearchSpeakerFacet&) const = default;
};

// The values a filter can offer for a workspace.
struct SubtitleSearchFacets {
  // By display name without regard to ASCII case, then id.
  std::vector<SubtitleSearchSpeakerFacet> speakers;
  // Distinct codes in byte order.
  std::vector<std::string> emotions;
  // Each event id once, with its smallest label; by that label, then id.
  std::vector<SubtitleSearchAudioEvent> audio_events;
  bool operator==(const SubtitleSearchFacets&) const = default;
};

// The code of an emotion label: trimmed of Unicode white space, ASCII letters lower-cased, then
// "eu"/"neu"/"neutral" -> "eu", "hap"/"happy" -> "hap", "ang"/"angry" -> "ang", "sad" -> "sad";
// none for anything else, the empty text included.
std::optional<std::string_view> emotion_code(std::string_view label);

// The distinct codes of `labels` in byte order; labels without a code are dropped.
std::vector<std::string> normalize_emotion_codes(std::span<const std::string> labels);

// True when `row` passes the speaker, emotion and sound-event parts of `filter` (`only_highlights`
// is the statement's business). A speaker filter drops rows without a speaker; an emotion filter
// without a code matches no row.
bool matches_subtitle_search_filter(const SubtitleSearchRow& row, const SubtitleSearchFilter& filter);

// Reads one row of the search statement by column name; `emotions_json` goes through
// `normalize_emotion_codes`. Errors: the JSON reader's text for `emotions_json` (an array of texts)
// or `audio_events_json` (an array of {id, label} objects); SQLite's column error for a missing
// column or a value of another type.
base::Result<SubtitleSearchRow> decode_subtitle_search_row(const base::Row& row);

// Prepares the workspace database at `path` with the main schema and opens one connection to it,
// which the caller owns. Errors: the preparation's text unchanged; SQLite's message.
base::Result<base::Connection> open_subtitle_search_database(const std::filesystem::path& path);

// The lines of workspace `project_space_id` in the database at `path` that pass `filter`, in
// statement order. Errors: those of `open_subtitle_search_database`, SQLite's message, or the text of
// the first row that fails `decode_subtitle_search_row`.
base::Result<std::vector<SubtitleSearchRow>> search_subtitle_segments_query(const std::filesystem::path& path,
                                                                            std::int64_t project_space_id,
                                                                            const SubtitleSearchFilter& filter);

// The speakers with a voiceprint, the emotion codes and the sound events of workspace
// `project_space_id`. Errors: those of `open_subtitle_search_database`, or SQLite's message of the
// first failing statement (the later ones do not run).
base::Result<SubtitleSearchFacets> list_subtitle_search_facets(const std::filesystem::path& path,
                                                               std::int64_t project_space_id);

}  // namespace veltra::models
