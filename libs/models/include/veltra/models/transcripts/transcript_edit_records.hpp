// Records with which the front end edits a stored transcript and places marks and timeline regions in
// it: a manual replacement of a piece of a segment's text (`ManualTranscriptEdit`), a piece of text to
// mark as deleted or highlighted or to unmark (`TranscriptTextRangeInput`), and the time span of one
// region of the transcript's timeline (`TranscriptTimelineRegionTime`).
//
// Invariants: camelCase keys matched exactly, unknown keys skipped, strict rules. Offsets are UTF-16
// code units of the segment's text, start inclusive, end exclusive; times are whole milliseconds from
// the start of the media. The readers check types only; the commands check offsets against texts.
#pragma once

#include <cstdint>
#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

// One manual replacement of a piece of a segment's text.
struct ManualTranscriptEdit {
  std::int32_t segment_id = 0;
  std::string original_text;  // the segment's whole text as the front end showed it
  std::uint32_t start_offset = 0;
  std::uint32_t end_offset = 0;
  std::string replacement;
  bool operator==(const ManualTranscriptEdit&) const = default;
};
constexpr auto describe_type(std::type_identity<ManualTranscriptEdit>) {
  using R = ManualTranscriptEdit;
  using namespace veltra::base;
  return record<R>("ManualTranscriptEdit")
      .fields(required_field("segmentId", &R::segment_id), required_field("originalText", &R::original_text),
              required_field("startOffset", &R::start_offset), required_field("endOffset", &R::end_offset),
              required_field("replacement", &R::replacement))
      .read_rules(strict_read_rules);
}

// A piece of a segment's text to mark or unmark.
struct TranscriptTextRangeInput {
  std::int32_t segment_id = 0;
  std::int32_t start_offset = 0;
  std::int32_t end_offset = 0;
  std::string text;
  bool operator==(const TranscriptTextRangeInput&) const = default;
};
constexpr auto describe_type(std::type_identity<TranscriptTextRangeInput>) {
  using R = TranscriptTextRangeInput;
  using namespace veltra::base;
  return record<R>("TranscriptTextRangeInput")
      .fields(required_field("segmentId", &R::segment_id), required_field("startOffset", &R::start_offset),
              required_field("endOffset", &R::end_offset), required_field("text", &R::text))
      .read_rules(strict_read_rules);
}

// The time span of one region of a transcript's timeline, stored unchanged.
struct TranscriptTimelineRegionTime {
  std::string region_type;
  std::string region_id;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  bool operator==(const TranscriptTimelineRegionTime&) const = default;
};
constexpr auto describe_type(std::type_identity<TranscriptTimelineRegionTime>) {
  using R = TranscriptTimelineRegionTime;
  using namespace veltra::base;
  return record<R>("TranscriptTimelineRegionTime")
      .fields(required_field("regionType", &R::region_type), required_field("regionId", &R::region_id),
              required_field("startMs", &R::start_ms), required_field("endMs", &R::end_ms))
      .read_rules(strict_read_rules);
}

}  // namespace veltra::models

// Built once, in src/transcripts/transcript_edit_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::ManualTranscriptEdit)
VELTRA_EXTERN_RECORD(veltra::models::TranscriptTextRangeInput)
VELTRA_EXTERN_RECORD(veltra::models::TranscriptTimelineRegionTime)
