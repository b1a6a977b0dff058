// The JSON descriptors of the types declared in speaker_profile_records.hpp, built once for the whole program.
#include "veltra/core/speakers/speaker_profile_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::RegisteredSpeakerProfile)
