// Records returned by the transcript commands: the audio that speaker recognition works on, and a
// segment found by vector search with its distance.
#pragma once

#include <cstdint>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::workflows {

// The audio file that speaker recognition of a transcript works on.
struct SpeakerRecognitionContext {
  std::string audio_path;
};
constexpr auto describe_type(std::type_identity<SpeakerRecognitionContext>) {
  using namespace veltra::core;
  return record<SpeakerRecognitionContext>("SpeakerRecognitionContext")
      .fields(required_field("audioPath", &SpeakerRecognitionContext::audio_path));
}

// A transcript segment found by vector search, with its distance from the query.
struct SubtitleSemanticSearchResult {
  std::int32_t segment_id = 0;
  float distance = 0;
};
constexpr auto describe_type(std::type_identity<SubtitleSemanticSearchResult>) {
  using namespace veltra::core;
  return record<SubtitleSemanticSearchResult>("SubtitleSemanticSearchResult")
      .fields(required_field("segmentId", &SubtitleSemanticSearchResult::segment_id),
              required_field("distance", &SubtitleSemanticSearchResult::distance));
}

}  // namespace veltra::workflows
