// The transcripts of a workspace database (`transcripts`, one row per transcription of a media file,
// and its lines in `transcript_segments`): saving a media file's transcript with its lines and words,
// reading transcripts back (one by id, a media file's current one, all of a media file's), reading a
// transcript's lines, and changing a transcript's status.
//
// Invariants:
//   - A media file's current transcript is its row with `task_type` 'transcription' and the greatest
//     `updated_at`, then the greatest id. A save replaces that row in place (same id, `created_at`,
//     workspace and media file kept) or inserts one, and swaps all of its lines, inside one
//     transaction: a reader sees the old transcript or the new one, never a mix. The marks and
//     translations of the old lines go with them (foreign-key cascades).
//   - Lines carry `segment_index` 0, 1, 2, ... in list order. Their words are written through the
//     stored-word record, each word with its `id`; a line without words stores NULL.
//   - Stamps written here (`created_at`, `updated_at`, `started_at`, `completed_at`) are 64-bit whole
//     seconds since the Unix epoch from the process clock, the unit of the column defaults and of every
//     other writer of these tables; positions are 64-bit milliseconds in the media.
//   - A status update that changes no row fails; it is never reported as done.
//   - Outside values reach SQL only as bound parameters.
//   - Errors are English texts: the step's lead-in followed by SQLite's message. Nothing is logged.
//
// Workload: a save writes thousands of lines with their word JSON in one transaction, through the
// connection's cached statements; reads are one statement each. The caller holds the connection for
// its operation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/transcripts/stored_transcript_elements.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"

namespace veltra::models {

// One `transcripts` row.
struct TranscriptRow {
  std::int64_t id = 0;
  std::int64_t project_space_id = 0;
  std::int64_t media_file_id = 0;
  std::optional<std::string> language;
  std::string task_type;
  std::optional<std::string> engine_name;
  std::optional<std::string> engine_version;
  std::string status;
  std::optional<std::string> plain_text;
  std::optional<std::string> raw_result_json;
  std::optional<std::int64_t> started_at;
  std::optional<std::int64_t> completed_at;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const TranscriptRow&) const = default;
};

// One `transcript_segments` row with its words read back.
struct TranscriptSegmentRow {
  std::int64_t id = 0;
  std::int64_t transcript_id = 0;
  std::optional<std::int64_t> speaker_id;
  std::int64_t segment_index = 0;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::string text;
  // None when `words_json` is NULL or does not read as an array of stored words (ids included).
  std::optional<std::vector<StoredTranscriptWord>> words;
  std::vector<std::int64_t> vad_ids;
  std::optional<double> confidence;
  std::optional<std::string> language;
  bool operator==(const TranscriptSegmentRow&) const = default;
};

// One line to save; its position in `TranscriptSave::segments` is its `segment_index`.
struct TranscriptSegmentInput {
  std::optional<std::int64_t> speaker_id;
  std::int64_t start_ms = 0;
  std::int64_t end_ms = 0;
  std::string text;  // stored as given
  std::optional<std::vector<StoredTranscriptWord>> words;  // none stores NULL
  std::vector<std::int64_t> vad_ids;
};

// One save of a media file's current transcript.
struct TranscriptSave {
  std::int64_t project_space_id = 0;  // used when a row is inserted
  std::int64_t media_file_id = 0;
  std::optional<std::string> language;  // stored on the transcript and on every line
  std::optional<std::string> engine_name;
  std::optional<std::string> engine_version;
  std::string status = "completed";
  std::string plain_text;
  std::optional<std::string> raw_result_json;
  std::vector<TranscriptSegmentInput> segments;
};

// What a save wrote.
struct SavedTranscript {
  std::int64_t transcript_id = 0;
  std::vector<std::int64_t> segment_ids;           // the new lines, in list order
  std::vector<std::int64_t> replaced_segment_ids;  // the lines of the replaced transcript, now deleted
  std::int64_t saved_at = 0;                       // the stamp written, whole seconds
};

// Stores `save` as the current transcript of `save.media_file_id` (replacing the current row in
// place, or inserting one with task type 'transcription') with all its lines, in one immediate
// transaction; `started_at`, `completed_at` and `updated_at` (and `created_at` of a new row) are the
// clock's time. All or nothing. Errors: "Transcript has too many segments: <n>", then "Failed to begin
// transcript save: ", "Failed to load existing transcript row: ", "Failed to load previous transcript
// segment ids: ", "Failed to clear transcript segments: ", "Failed to update transcript row: ",
// "Failed to insert transcript row: ", "Failed to insert transcript segment: " or "Failed to commit
// transcript save: " followed by SQLite's message.
base::Result<SavedTranscript> save_transcript(base::Connection& connection, const TranscriptSave& save);

// The transcript `transcript_id`, or none. Errors: "Failed to load transcript <id>: <reason>".
base::Result<std::optional<TranscriptRow>> load_transcript(base::Connection& connection, std::int64_t transcript_id);

// The current transcript of media file `media_file_id` (see the invariants), or none. Errors: "Failed
// to query transcript row: <reason>".
base::Result<std::optional<TranscriptRow>> load_current_transcript(base::Connection& connection,
                                                                   std::int64_t media_file_id);

// Every transcript of media file `media_file_id`, of any task type, newest first (`updated_at`, then
// id, descending). Errors: "Failed to list transcripts: <reason>".
base::Result<std::vector<TranscriptRow>> list_media_file_transcripts(base::Connection& connection,
                                                                     std::int64_t media_file_id);

// The lines of `transcript_id` by `segment_index`, then id. Errors: "Failed to query transcript
// segments: <reason>" (also for a `vad_ids` text that is not an array of integers).
base::Result<std::vector<TranscriptSegmentRow>> list_transcript_segments(base::Connection& connection,
                                                                         std::int64_t transcript_id);

// Sets the status of `transcript_id` to `status` and `updated_at` to the clock's time. Fails when no
// row changed: "Transcript <id> does not exist" or "Transcript <id> already has status <status>";
// database failures: "Failed to update transcript status: <reason>".
base::Result<void> update_transcript_status(base::Connection& connection, std::int64_t transcript_id,
                                            std::string_view status);

// One line with its words, for summaries and keyframe selection: times in seconds (the millisecond
// columns / 1000).
struct SegmentWithWords {
  std::int64_t id = 0;
  std::string text;
  double start = 0.0;
  double end = 0.0;
  // None when `words_json` is NULL or does not read as a word array; "[]" gives an empty list.
  std::optional<std::vector<SegmentWordJson>> words;
  bool operator==(const SegmentWithWords&) const = default;
};

// The lines of `transcript_id` in `segment_index` order with their parsed words. Errors: the localised
// `rust.index.error.asr_vectorization_failed` with SQLite's message.
base::Result<std::vector<SegmentWithWords>> load_transcript_segments_with_words(base::Connection& connection,
                                                                                std::int64_t transcript_id);

}  // namespace veltra::models
