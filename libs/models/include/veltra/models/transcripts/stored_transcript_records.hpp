// Records of stored transcripts that the back end keeps as JSON text in its databases and reads back:
// the transcript as the front end sees it (segments, ranges and words in whole milliseconds), the words
// of one segment (`words_json`), the snapshot of a transcript saved before a task changed it
// (`snapshot_json`), and the audio events of a subtitle search row (`audio_events_json`).
//
// Invariants: keys are matched exactly, without aliases (camelCase, except the snake_case keys of
// `Snapshot`); unknown keys are skipped; positions in the media are signed 32-bit milliseconds and the
// transcript's `updatedAt` is 64-bit milliseconds since the Unix epoch. No value is checked
// against another: ranges out of order, offsets beyond the text and repeated ids are read unchanged.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/models/transcripts/stored_transcript_elements.hpp"

namespace veltra::models {

// One deleted or highlighted range of a segment's text.
struct TranscriptTextRangeRecord {
  std::int32_t id = 0;
  std::int32_t segment_id = 0;
  std::int32_t start_offset = 0;
  std::int32_t end_offset = 0;
  std::string text;
  std::optional<std::string> removal_type;  // "manual", "duplicate" or "filler" on deleted ranges
  bool operator==(const TranscriptTextRangeRecord&) const = default;
};
constexpr auto describe_type(std::type_identity<TranscriptTextRangeRecord>) {
  using namespace veltra::base;
  using R = TranscriptTextRangeRecord;
  return record<R>("TranscriptTextRangeRecord")
      .fields(required_field("id", &R::id), required_field("segmentId", &R::segment_id),
              required_field("startOffset", &R::start_offset), required_field("endOffset", &R::end_offset),
              required_field("text", &R::text),
              defaulted_field("removalType", &R::removal_type).write(WriteRule::omit_if_absent));
}

// One segment of a stored transcript.
struct StoredTranscriptSegment {
  std::int32_t id = 0;
  std::int32_t segment_index = 0;
  std::optional<std::int32_t> speaker_id;
  std::optional<std::string> speaker_name;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::string text;
  std::optional<std::vector<StoredTranscriptWord>> words;
  std::vector<TranscriptTextRangeRecord> deleted_ranges;
  std::vector<TranscriptTextRangeRecord> highlighted_ranges;
  bool operator==(const StoredTranscriptSegment&) const = default;
};
constexpr auto describe_type(std::type_identity<StoredTranscriptSegment>) {
  using namespace veltra::base;
  using R = StoredTranscriptSegment;
  return record<R>("StoredTranscriptSegment")
      .fields(required_field("id", &R::id), required_field("segmentIndex", &R::segment_index),
              optional_field("speakerId", &R::speaker_id), optional_field("speakerName", &R::speaker_name),
              required_field("startMs", &R::start_ms), required_field("endMs", &R::end_ms),
              required_field("text", &R::text), optional_field("words", &R::words),
              required_field("deletedRanges", &R::deleted_ranges),
              required_field("highlightedRanges", &R::highlighted_ranges));
}

// A media file's stored transcript as the transcript commands return it.
struct StoredTranscriptRecord {
  std::int32_t transcript_id = 0;
  std::int32_t media_file_id = 0;
  std::optional<std::string> language;
  std::string status;
  std::string plain_text;
  std::vector<StoredSpeakerRecord> speakers;
  std::vector<StoredTranscriptSegment> segments;
  std::vector<StoredSubtitleCue> subtitle_cues;
  std::int64_t updated_at = 0;  // milliseconds since the Unix epoch
  bool operator==(const StoredTranscriptRecord&) const = default;
};
constexpr auto describe_type(std::type_identity<StoredTranscriptRecord>) {
  using namespace veltra::base;
  using R = StoredTranscriptRecord;
  return record<R>("StoredTranscriptRecord")
      .fields(required_field("transcriptId", &R::transcript_id), required_field("mediaFileId", &R::media_file_id),
              optional_field("language", &R::language), required_field("status", &R::status),
              required_field("plainText", &R::plain_text), required_field("speakers", &R::speakers),
              required_field("segments", &R::segments), required_field("subtitleCues", &R::subtitle_cues),
              required_field("updatedAt", &R::updated_at).exported_as("f64"));
}

// One word of a segment as the `words_json` column keeps it.
struct SegmentWordJson {
  std::string word;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::optional<double> confidence;
  bool operator==(const SegmentWordJson&) const = default;
};
constexpr auto describe_type(std::type_identity<SegmentWordJson>) {
  using namespace veltra::base;
  using R = SegmentWordJson;
  return record<R>("SegmentWordJson")
      .fields(required_field("word", &R::word), required_field("startMs", &R::start_ms),
              required_field("endMs", &R::end_ms), optional_field("confidence", &R::confidence));
}

// The state of one transcript saved before a task changed it: table name to the saved rows.
struct Snapshot {
  std::int64_t transcript_id = 0;
  std::int64_t media_id = 0;
  std::map<std::string, std::vector<base::JsonValue>> content;
  std::map<std::string, std::vector<base::JsonValue>> vectors;
  bool operator==(const Snapshot&) const = default;
};
constexpr auto describe_type(std::type_identity<Snapshot>) {
  using namespace veltra::base;
  return record<Snapshot>("Snapshot")
      .fields(required_field("transcript_id", &Snapshot::transcript_id),
              required_field("media_id", &Snapshot::media_id), required_field("content", &Snapshot::content),
              required_field("vectors", &Snapshot::vectors));
}

// One audio event of a subtitle search row.
struct SubtitleSearchAudioEvent {
  std::string id;
  std::string label;
  bool operator==(const SubtitleSearchAudioEvent&) const = default;
};
constexpr auto describe_type(std::type_identity<SubtitleSearchAudioEvent>) {
  using namespace veltra::base;
  return record<SubtitleSearchAudioEvent>("SubtitleSearchAudioEvent")
      .fields(required_field("id", &SubtitleSearchAudioEvent::id),
              required_field("label", &SubtitleSearchAudioEvent::label));
}

// The words of a segment from its `words_json` column: a null column or a text that does not read as a
// list of words gives no words (the segment still loads); the reader's error is dropped.
std::vector<SegmentWordJson> read_segment_words(const std::optional<std::string_view>& words_json);

// The `words_json` text of a segment's words: a compact JSON array, keys in declaration order. The
// words carry no `id`: this is the reading form; stored lines are written with
// `write_stored_transcript_words`, which keeps each word's id.
std::string write_segment_words(const std::vector<SegmentWordJson>& words);

// The `words_json` text that a stored line keeps: a compact JSON array of `StoredTranscriptWord`
// (`id`, `word`, `startMs`, `endMs`, `confidence`), so editing commands can find each word by its id.
std::string write_stored_transcript_words(const std::vector<StoredTranscriptWord>& words);

}  // namespace veltra::models

// Built once, in src/transcripts/stored_transcript_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::TranscriptTextRangeRecord)
VELTRA_EXTERN_RECORD(veltra::models::StoredTranscriptSegment)
VELTRA_EXTERN_RECORD(veltra::models::StoredTranscriptRecord)
VELTRA_EXTERN_RECORD(veltra::models::SegmentWordJson)
VELTRA_EXTERN_RECORD(veltra::models::Snapshot)
VELTRA_EXTERN_RECORD(veltra::models::SubtitleSearchAudioEvent)
