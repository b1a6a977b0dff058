// A registered speaker's voiceprint as one file of a directory of registered voiceprints (`*.spkr`):
// the speaker's name and the embedding vector that the speaker-embedding model computed.
//
// Invariants: the reader checks value types only (each element rounded to the nearest 32-bit float, one
// beyond its range becoming an infinity; any length accepted); whether a profile takes part in voice
// matching is `voiceprint_usable`'s decision.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

struct GenericSpeakerVoiceprintProfile {
  std::string name;
  std::vector<float> embedding;
  bool operator==(const GenericSpeakerVoiceprintProfile&) const = default;
};
constexpr auto describe_type(std::type_identity<GenericSpeakerVoiceprintProfile>) {
  return base::record<GenericSpeakerVoiceprintProfile>("GenericSpeakerVoiceprintProfile")
      .fields(base::required_field("name", &GenericSpeakerVoiceprintProfile::name),
              base::required_field("embedding", &GenericSpeakerVoiceprintProfile::embedding));
}

// A voiceprint takes part in voice matching only with exactly `expected_length` elements, all finite
// (speaker recognition asks for 256).
bool voiceprint_usable(const GenericSpeakerVoiceprintProfile& profile, std::size_t expected_length = 256);

}  // namespace veltra::core

// Built once, in src/speakers/voiceprint_profile.cpp.
VELTRA_EXTERN_RECORD(veltra::core::GenericSpeakerVoiceprintProfile)
