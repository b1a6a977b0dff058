// The stored translation of a media file's subtitles into one language: whole-segment translations
// and the cues derived from them on read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::models {

// One translated piece of text aligned to a source segment.
struct SubtitleTranslationSegment {
  std::int32_t source_segment_id = 0;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::string text;
};
constexpr auto describe_type(std::type_identity<SubtitleTranslationSegment>) {
  using namespace veltra::core;
  return record<SubtitleTranslationSegment>("SubtitleTranslationSegment")
      .fields(required_field("sourceSegmentId", &SubtitleTranslationSegment::source_segment_id),
              required_field("startMs", &SubtitleTranslationSegment::start_ms),
              required_field("endMs", &SubtitleTranslationSegment::end_ms),
              required_field("text", &SubtitleTranslationSegment::text));
}

// The translation of a media file's subtitles into one language.
struct SubtitleTranslationTrack {
  std::string language;
  std::vector<SubtitleTranslationSegment> segments;
  std::vector<SubtitleTranslationSegment> cues;
};
constexpr auto describe_type(std::type_identity<SubtitleTranslationTrack>) {
  using namespace veltra::core;
  return record<SubtitleTranslationTrack>("SubtitleTranslationTrack")
      .fields(required_field("language", &SubtitleTranslationTrack::language),
              required_field("segments", &SubtitleTranslationTrack::segments).doc(" Whole-segment translation per source segment, read by the transcript panel."),
              required_field("cues", &SubtitleTranslationTrack::cues).doc(" Derived on read: `segments` re-split at source cue boundaries for the overlay."));
}

}  // namespace veltra::models
