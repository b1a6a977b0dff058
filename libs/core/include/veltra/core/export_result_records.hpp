// What the media, shot and timeline exports wrote: the output files and their format.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::core {

// The file that a media export wrote and its format.
struct ExportMediaResult {
  std::string output_file_path;
  std::string format;
};
constexpr auto describe_type(std::type_identity<ExportMediaResult>) {
  return record<ExportMediaResult>("ExportMediaResult")
      .fields(required_field("outputFilePath", &ExportMediaResult::output_file_path),
              required_field("format", &ExportMediaResult::format));
}

// The output files that a shot export wrote.
struct ExportShotsResult {
  std::vector<std::string> output_file_paths;
};
constexpr auto describe_type(std::type_identity<ExportShotsResult>) {
  return record<ExportShotsResult>("ExportShotsResult")
      .fields(required_field("outputFilePaths", &ExportShotsResult::output_file_paths));
}

// The file that a timeline export wrote and its format.
struct ExportTimelineResult {
  std::string output_file_path;
  std::string format;
};
constexpr auto describe_type(std::type_identity<ExportTimelineResult>) {
  return record<ExportTimelineResult>("ExportTimelineResult")
      .fields(required_field("outputFilePath", &ExportTimelineResult::output_file_path),
              required_field("format", &ExportTimelineResult::format));
}

}  // namespace veltra::core
