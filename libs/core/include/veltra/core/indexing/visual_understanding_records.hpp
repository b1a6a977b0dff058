// What the local vision-language model says about a video: the description of one shot and of a whole
// media file, and the cutting of the JSON out of a whole-file reply.
//
// Invariants: `VideoUnderstanding` refuses unknown keys (a sixth key fails the shot), its vocabulary
// texts are free text to the reader (normalised afterwards by shot understanding);
// `FileVideoUnderstanding` skips unknown keys and defaults every field to empty.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::core {

struct VideoUnderstanding {
  std::string summary;
  std::string scene;
  std::string primary_action;
  std::string shot_size;
  std::string ocr_text;
  bool operator==(const VideoUnderstanding&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoUnderstanding>) {
  return base::record<VideoUnderstanding>("VideoUnderstanding")
      .fields(base::required_field("summary", &VideoUnderstanding::summary), base::required_field("scene", &VideoUnderstanding::scene),
              base::required_field("primary_action", &VideoUnderstanding::primary_action),
              base::required_field("shot_size", &VideoUnderstanding::shot_size),
              base::required_field("ocr_text", &VideoUnderstanding::ocr_text))
      .reject_unknown_keys();
}

struct FileVideoUnderstanding {
  std::string summary;
  std::string content_type;
  std::vector<std::string> categories;
  std::vector<std::string> scenes;
  bool operator==(const FileVideoUnderstanding&) const = default;
};
constexpr auto describe_type(std::type_identity<FileVideoUnderstanding>) {
  return base::record<FileVideoUnderstanding>("FileVideoUnderstanding")
      .fields(base::defaulted_field("summary", &FileVideoUnderstanding::summary),
              base::defaulted_field("content_type", &FileVideoUnderstanding::content_type),
              base::defaulted_field("categories", &FileVideoUnderstanding::categories),
              base::defaulted_field("scenes", &FileVideoUnderstanding::scenes));
}

// The JSON text inside a whole-file reply: the reply is trimmed; a reply fenced with three backticks
// loses every line that begins (after leading white space) with three backticks, the rest joined by
// line feeds; otherwise the span from the first `{` to the last `}` when both exist in that order,
// else the whole trimmed reply.
std::string cut_file_video_understanding_json(std::string_view reply);

// Reads a whole-file reply as `FileVideoUnderstanding` from the text that
// `cut_file_video_understanding_json` cuts out. A text that does not read is logged as a warning and
// fails with the localised `rust.shot_comprehend.error.invalid_result` naming the reader's error.
base::Result<FileVideoUnderstanding> parse_file_video_understanding(std::string_view reply);

}  // namespace veltra::core

// Built once, in src/indexing/visual_understanding_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::VideoUnderstanding)
VELTRA_EXTERN_RECORD(veltra::core::FileVideoUnderstanding)
