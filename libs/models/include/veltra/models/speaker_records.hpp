// Speakers of a workspace and the face clusters found in its videos, as the speaker commands return
// them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::models {

// A speaker of the workspace with the number of segments assigned to it.
struct WorkspaceSpeakerRecord {
  std::int32_t id = 0;
  std::string display_name;
  std::int32_t segment_count = 0;
};
constexpr auto describe_type(std::type_identity<WorkspaceSpeakerRecord>) {
  using namespace veltra::core;
  return record<WorkspaceSpeakerRecord>("WorkspaceSpeakerRecord")
      .fields(required_field("id", &WorkspaceSpeakerRecord::id),
              required_field("displayName", &WorkspaceSpeakerRecord::display_name),
              required_field("segmentCount", &WorkspaceSpeakerRecord::segment_count));
}

// A cluster of faces found in one video, with the person it is assigned to or null.
struct WorkspaceFaceClusterRecord {
  std::int32_t video_id = 0;
  std::int32_t cluster_id = 0;
  std::string thumbnail_path;
  std::int32_t occurrence_count = 0;
  std::optional<std::int32_t> person_id;
};
constexpr auto describe_type(std::type_identity<WorkspaceFaceClusterRecord>) {
  using namespace veltra::core;
  return record<WorkspaceFaceClusterRecord>("WorkspaceFaceClusterRecord")
      .fields(required_field("videoId", &WorkspaceFaceClusterRecord::video_id),
              required_field("clusterId", &WorkspaceFaceClusterRecord::cluster_id),
              required_field("thumbnailPath", &WorkspaceFaceClusterRecord::thumbnail_path),
              required_field("occurrenceCount", &WorkspaceFaceClusterRecord::occurrence_count),
              required_field("personId", &WorkspaceFaceClusterRecord::person_id));
}

}  // namespace veltra::models
