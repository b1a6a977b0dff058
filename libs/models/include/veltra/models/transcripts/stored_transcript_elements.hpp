// The element records of a stored transcript: timed words of a segment, subtitle cues and speakers,
// read as list elements of the stored transcript records. Times are whole milliseconds.
//
// Invariants: no value is checked against another (an end before its start, a negative time, an empty
// word, a repeated id are read unchanged); a word's confidence is absent or a 64-bit float.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

struct StoredTranscriptWord {
  std::int32_t id = 0;
  std::string word;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::optional<double> confidence;
  bool operator==(const StoredTranscriptWord&) const = default;
};
constexpr auto describe_type(std::type_identity<StoredTranscriptWord>) {
  using namespace veltra::base;
  return record<StoredTranscriptWord>("StoredTranscriptWord")
      .fields(required_field("id", &StoredTranscriptWord::id), required_field("word", &StoredTranscriptWord::word),
              required_field("startMs", &StoredTranscriptWord::start_ms),
              required_field("endMs", &StoredTranscriptWord::end_ms),
              optional_field("confidence", &StoredTranscriptWord::confidence));
}

struct StoredSubtitleCue {
  std::int32_t index = 0;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::string text;
  bool operator==(const StoredSubtitleCue&) const = default;
};
constexpr auto describe_type(std::type_identity<StoredSubtitleCue>) {
  using namespace veltra::base;
  return record<StoredSubtitleCue>("StoredSubtitleCue")
      .fields(required_field("index", &StoredSubtitleCue::index), required_field("startMs", &StoredSubtitleCue::start_ms),
              required_field("endMs", &StoredSubtitleCue::end_ms), required_field("text", &StoredSubtitleCue::text));
}

struct StoredSpeakerRecord {
  std::int32_t id = 0;
  std::string display_name;
  bool operator==(const StoredSpeakerRecord&) const = default;
};
constexpr auto describe_type(std::type_identity<StoredSpeakerRecord>) {
  using namespace veltra::base;
  return record<StoredSpeakerRecord>("StoredSpeakerRecord")
      .fields(required_field("id", &StoredSpeakerRecord::id),
              required_field("displayName", &StoredSpeakerRecord::display_name));
}

}  // namespace veltra::models

// Built once, in src/transcripts/stored_transcript_elements.cpp.
VELTRA_EXTERN_RECORD(veltra::models::StoredTranscriptWord)
VELTRA_EXTERN_RECORD(veltra::models::StoredSubtitleCue)
VELTRA_EXTERN_RECORD(veltra::models::StoredSpeakerRecord)
