// Workspace rows as the workspace commands return them: the workspace itself, its speakers with their
// segment counts, the face clusters found in its videos, and the keyframes chosen for chapters.
//
// Invariants: keys are camelCase; unknown keys are skipped. Times that SQLite keeps as 64-bit integers
// (milliseconds since the Unix epoch) are registered for the front end as 64-bit floats.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

// A workspace: its id, name, folder on disk and description, with its creation and update times.
struct WorkspaceRecord {
  std::int32_t id = 0;
  std::string name;
  std::string local_path;
  std::optional<std::string> description;
  std::int64_t created_at = 0;
  std::int64_t updated_at = 0;
  bool operator==(const WorkspaceRecord&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceRecord>) {
  using namespace veltra::base;
  using R = WorkspaceRecord;
  return record<R>("WorkspaceRecord")
      .fields(required_field("id", &R::id),
              required_field("name", &R::name),
              required_field("localPath", &R::local_path),
              optional_field("description", &R::description),
              required_field("createdAt", &R::created_at).exported_as("f64"),
              required_field("updatedAt", &R::updated_at).exported_as("f64"));
}

// A speaker of the workspace with the number of segments assigned to it.
struct WorkspaceSpeakerRecord {
  std::int32_t id = 0;
  std::string display_name;
  std::int32_t segment_count = 0;
  bool operator==(const WorkspaceSpeakerRecord&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceSpeakerRecord>) {
  using namespace veltra::base;
  using R = WorkspaceSpeakerRecord;
  return record<R>("WorkspaceSpeakerRecord")
      .fields(required_field("id", &R::id),
              required_field("displayName", &R::display_name),
              required_field("segmentCount", &R::segment_count));
}

// A cluster of faces found in one video, with the person it is assigned to.
struct WorkspaceFaceClusterRecord {
  std::int32_t video_id = 0;
  std::int32_t cluster_id = 0;
  std::string thumbnail_path;
  std::int32_t occurrence_count = 0;
  std::optional<std::int32_t> person_id;
  bool operator==(const WorkspaceFaceClusterRecord&) const = default;
};
constexpr auto describe_type(std::type_identity<WorkspaceFaceClusterRecord>) {
  using namespace veltra::base;
  using R = WorkspaceFaceClusterRecord;
  return record<R>("WorkspaceFaceClusterRecord")
      .fields(required_field("videoId", &R::video_id),
              required_field("clusterId", &R::cluster_id),
              required_field("thumbnailPath", &R::thumbnail_path),
              required_field("occurrenceCount", &R::occurrence_count),
              optional_field("personId", &R::person_id));
}

// A keyframe chosen for a chapter: the chapter, the frame's position, its image and description.
struct ChapterKeyframe {
  double chapter_id = 0.0;
  std::int32_t chapter_start_ms = 0;
  std::int32_t chapter_end_ms = 0;
  std::int32_t position_ms = 0;
  std::string image_path;
  std::string description;
  bool operator==(const ChapterKeyframe&) const = default;
};
constexpr auto describe_type(std::type_identity<ChapterKeyframe>) {
  using namespace veltra::base;
  using R = ChapterKeyframe;
  return record<R>("ChapterKeyframe")
      .fields(required_field("chapterId", &R::chapter_id),
              required_field("chapterStartMs", &R::chapter_start_ms),
              required_field("chapterEndMs", &R::chapter_end_ms),
              required_field("positionMs", &R::position_ms),
              required_field("imagePath", &R::image_path),
              required_field("description", &R::description));
}

}  // namespace veltra::models

// Built once, in src/workspaces/workspace_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::WorkspaceRecord)
VELTRA_EXTERN_RECORD(veltra::models::WorkspaceSpeakerRecord)
VELTRA_EXTERN_RECORD(veltra::models::WorkspaceFaceClusterRecord)
VELTRA_EXTERN_RECORD(veltra::models::ChapterKeyframe)
