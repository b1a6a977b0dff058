// Transcription answers to the front end: the audio file that speaker recognition of a transcript works
// on, and a transcript segment found by vector search with its distance from the query.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// The audio file that speaker recognition of a transcript works on.
struct SpeakerRecognitionContext {
  std::string audio_path;
  bool operator==(const SpeakerRecognitionContext&) const = default;
};
constexpr auto describe_type(std::type_identity<SpeakerRecognitionContext>) {
  using namespace veltra::base;
  using R = SpeakerRecognitionContext;
  return record<R>("SpeakerRecognitionContext")
      .fields(required_field("audioPath", &R::audio_path));
}

// A transcript segment found by vector search, with its distance from the query.
struct SubtitleSemanticSearchResult {
  std::int32_t segment_id = 0;
  float distance = 0.0f;
  bool operator==(const SubtitleSemanticSearchResult&) const = default;
};
constexpr auto describe_type(std::type_identity<SubtitleSemanticSearchResult>) {
  using namespace veltra::base;
  using R = SubtitleSemanticSearchResult;
  return record<R>("SubtitleSemanticSearchResult")
      .fields(required_field("segmentId", &R::segment_id),
              required_field("distance", &R::distance));
}

}  // namespace veltra::workflows

// Built once, in src/transcription/transcription_result_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::SpeakerRecognitionContext)
VELTRA_EXTERN_RECORD(veltra::workflows::SubtitleSemanticSearchResult)
