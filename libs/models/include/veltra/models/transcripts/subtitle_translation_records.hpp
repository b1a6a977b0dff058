// The stored translation of a media file's subtitles into one language: whole-segment translations and
// the same text re-split at the source cue boundaries.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

// One translated piece of text aligned to a source segment.
struct SubtitleTranslationSegment {
  std::int32_t source_segment_id = 0;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::string text;
  bool operator==(const SubtitleTranslationSegment&) const = default;
};
constexpr auto describe_type(std::type_identity<SubtitleTranslationSegment>) {
  using namespace veltra::base;
  using R = SubtitleTranslationSegment;
  return record<R>("SubtitleTranslationSegment")
      .fields(required_field("sourceSegmentId", &R::source_segment_id),
              required_field("startMs", &R::start_ms),
              required_field("endMs", &R::end_ms),
              required_field("text", &R::text));
}

// The translation of a media file's subtitles into one language.
struct SubtitleTranslationTrack {
  std::string language;
  std::vector<SubtitleTranslationSegment> segments;
  std::vector<SubtitleTranslationSegment> cues;
  bool operator==(const SubtitleTranslationTrack&) const = default;
};
constexpr auto describe_type(std::type_identity<SubtitleTranslationTrack>) {
  using namespace veltra::base;
  using R = SubtitleTranslationTrack;
  return record<R>("SubtitleTranslationTrack")
      .fields(required_field("language", &R::language),
              required_field("segments", &R::segments).doc("Whole-segment translation per source segment, read by the transcript panel."),
              required_field("cues", &R::cues).doc("Derived on read: `segments` re-split at source cue boundaries for the overlay."));
}

}  // namespace veltra::models

// Built once, in src/transcripts/subtitle_translation_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::SubtitleTranslationSegment)
VELTRA_EXTERN_RECORD(veltra::models::SubtitleTranslationTrack)
