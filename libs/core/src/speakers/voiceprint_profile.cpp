// Whether a registered voiceprint can be matched (voiceprint_profile.hpp).
#include "veltra/core/speakers/voiceprint_profile.hpp"

#include <algorithm>
#include <cmath>

namespace veltra::core {

bool voiceprint_usable(const GenericSpeakerVoiceprintProfile& profile, std::size_t expected_length) {
  return profile.embedding.size() == expected_length &&
         std::all_of(profile.embedding.begin(), profile.embedding.end(), [](float v) { return std::isfinite(v); });
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::GenericSpeakerVoiceprintProfile)
