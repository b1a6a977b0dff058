// A keyframe chosen for a chapter of a video note, as the note view lists them.
#pragma once

#include <cstdint>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::models {

// A keyframe chosen for a chapter: the chapter's id and time range, the frame's position, its image and its description.
struct ChapterKeyframe {
  double chapter_id = 0;
  std::int32_t chapter_start_ms = 0;
  std::int32_t chapter_end_ms = 0;
  std::int32_t position_ms = 0;
  std::string image_path;
  std::string description;
};
constexpr auto describe_type(std::type_identity<ChapterKeyframe>) {
  using namespace veltra::core;
  return record<ChapterKeyframe>("ChapterKeyframe")
      .fields(required_field("chapterId", &ChapterKeyframe::chapter_id),
              required_field("chapterStartMs", &ChapterKeyframe::chapter_start_ms),
              required_field("chapterEndMs", &ChapterKeyframe::chapter_end_ms),
              required_field("positionMs", &ChapterKeyframe::position_ms),
              required_field("imagePath", &ChapterKeyframe::image_path),
              required_field("description", &ChapterKeyframe::description));
}

}  // namespace veltra::models
