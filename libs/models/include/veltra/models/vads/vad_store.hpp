// The voice-activity regions of a media file (`vads` in the workspace database): replacing all regions
// of a file, listing them, finding the regions of a transcript that overlap a time range, and picking
// the regions of a loaded list that overlap a window.
//
// Invariants:
//   - A file's regions carry `segment_index` 0, 1, 2, ... in detector order; a replacement swaps the
//     whole set in one transaction, so readers see either the old set or the new one.
//   - Region ids are plain rowids and are given out again after a deletion. A replacement therefore
//     recomputes, in the same transaction, the `vad_ids` of every line of that file's transcripts from
//     the new regions: no line keeps an id of a deleted or reused region.
//   - Region times are finite seconds; a non-finite time is refused before the database is touched.
//   - Overlap is strict on both sides: a region that only touches a range at an end point is outside.
//   - Errors are localised `rust.vad.error.*` texts with SQLite's message as `{{error}}`; nothing is
//     logged.
//
// Workload: called once per indexing run or transcript save with a connection the caller holds for
// the operation; statements come from the connection's cache; a replacement writes thousands of rows
// in one transaction.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/transcripts/transcript_document.hpp"

namespace veltra::models {

// One stored region as the transcript persistence reads it (times in seconds).
struct VadRecord {
  std::int64_t id = 0;
  std::int64_t video_id = 0;
  std::int32_t segment_index = 0;
  double start_time = 0.0;
  double end_time = 0.0;
  std::optional<std::int64_t> speaker_id;
  std::optional<double> confidence;
  std::optional<std::int32_t> channel_index;
  std::optional<std::string> emotion;
  std::optional<double> emotion_confidence;
  std::optional<double> valence;
  std::optional<double> arousal;
  std::optional<double> dominance;
  bool operator==(const VadRecord&) const = default;
};

// The localised text of `key` with `{{error}}` replaced by `error`, in the current language.
std::string vad_error(std::string_view key, std::string_view error);

// Replaces all regions of media file `video_id` by `regions` (list order gives `segment_index`), with
// no transcript and `created_at` (seconds) as creation time, and recomputes `vad_ids` of the lines of
// that file's transcripts; an empty list removes every region. All or nothing. Errors:
// `rust.vad.error.invalid_time` (non-finite time, before any query), `start_replacement_failed`,
// `clear_failed`, `insert_failed` (also a region ending before it starts), `update_transcript_failed`,
// `commit_replacement_failed`.
base::Result<void> replace_video_vads(base::Connection& connection, std::span<const VadSegment> regions,
                                      std::int64_t video_id, std::int64_t created_at);

// The regions of media file `video_id` by `segment_index`, then id. Errors: `rust.vad.error.query_failed`.
base::Result<std::vector<VadRecord>> list_video_vads(base::Connection& connection, std::int64_t video_id);

// Ids of the regions attached to `transcript_id` that overlap the open range start_ms..end_ms, by
// `segment_index`, then id. Errors: `rust.vad.error.invalid_id` unless transcript_id > 0, start_ms >= 0
// and end_ms > start_ms (no query runs); `rust.vad.error.query_failed`.
base::Result<std::vector<std::int64_t>> find_vad_ids_in_range(base::Connection& connection,
                                                              std::int64_t transcript_id, std::int64_t start_ms,
                                                              std::int64_t end_ms);

// Ids, in list order, of the records that overlap the open window start..end (seconds); empty when a
// bound is not finite or start is not below end.
std::vector<std::int64_t> vads_in_window(std::span<const VadRecord> records, double window_start,
                                         double window_end);

// Attaches every region of media file `video_id` to `transcript_id` and returns how many rows changed.
// A file without regions changes nothing and is an error, as is an unknown transcript. Errors:
// `rust.vad.error.update_transcript_failed`.
base::Result<std::int64_t> attach_video_vads_to_transcript(base::Connection& connection, std::int64_t video_id,
                                                           std::int64_t transcript_id);

}  // namespace veltra::models
