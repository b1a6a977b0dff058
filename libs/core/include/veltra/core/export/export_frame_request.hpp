// The argument `request` of `export_video_frame`: the video, the directory that receives the image and
// the frame's position in seconds (any JSON number). camelCase keys, unknown keys skipped, strict rules.
#pragma once

#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

struct ExportVideoFrameRequest {
  std::string media_file_path;
  std::string output_directory;
  double timestamp_seconds = 0.0;
  bool operator==(const ExportVideoFrameRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportVideoFrameRequest>) {
  using R = ExportVideoFrameRequest;
  return base::record<R>("ExportVideoFrameRequest")
      .fields(base::required_field("mediaFilePath", &R::media_file_path),
              base::required_field("outputDirectory", &R::output_directory),
              base::required_field("timestampSeconds", &R::timestamp_seconds))
      .read_rules(base::strict_read_rules);
}

}  // namespace veltra::core

// Built once, in src/export/export_frame_request.cpp.
VELTRA_EXTERN_RECORD(veltra::core::ExportVideoFrameRequest)
