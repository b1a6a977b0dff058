// A registered speaker profile as the speaker lists show it: its name, its sample file (when one is
// kept) and the speaker model that made it.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// A registered speaker profile.
struct RegisteredSpeakerProfile {
  std::string name;
  std::optional<std::string> sample_path;
  std::string speaker_model;
  bool operator==(const RegisteredSpeakerProfile&) const = default;
};
constexpr auto describe_type(std::type_identity<RegisteredSpeakerProfile>) {
  using namespace veltra::base;
  using R = RegisteredSpeakerProfile;
  return record<R>("RegisteredSpeakerProfile")
      .fields(required_field("name", &R::name),
              optional_field("samplePath", &R::sample_path),
              required_field("speakerModel", &R::speaker_model));
}

}  // namespace veltra::core

// Built once, in src/speakers/speaker_profile_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::RegisteredSpeakerProfile)
