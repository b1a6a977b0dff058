// A registered speaker profile (name, sample file, speaker model) as the speaker commands list it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::core {

// A registered speaker profile: its name, its sample file and the speaker model that made it.
struct RegisteredSpeakerProfile {
  std::string name;
  std::optional<std::string> sample_path;
  std::string speaker_model;
};
constexpr auto describe_type(std::type_identity<RegisteredSpeakerProfile>) {
  return record<RegisteredSpeakerProfile>("RegisteredSpeakerProfile")
      .fields(required_field("name", &RegisteredSpeakerProfile::name),
              required_field("samplePath", &RegisteredSpeakerProfile::sample_path),
              required_field("speakerModel", &RegisteredSpeakerProfile::speaker_model));
}

}  // namespace veltra::core
