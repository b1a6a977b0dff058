// Requests of the export commands and tasks: one media file exported as a single output from a list of
// time stretches (`ExportMediaRequest`), as a timeline for a video editor (`ExportTimelineRequest`), or
// as clips of chosen shots (`ExportShotsRequest`, one `ExportShotInput` per shot), and the time texts of
// a stretch. The export tasks keep these requests in their parameters.
//
// Invariants: camelCase keys matched exactly, unknown keys skipped; every request is read the same from
// a command argument (parsed value) and from task parameters (JSON text). The readers check only JSON
// forms: paths, formats, empty stretch lists and stretches out of order are the export's to judge.
// Stretch bounds are texts; `parse_export_segment_time` gives their seconds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// How the stretches are used: kept ("highlight") or cut out ("delete").
enum class ExportMode : std::uint8_t { highlight, del };
constexpr auto describe_type(std::type_identity<ExportMode>) {
  return base::enumeration<ExportMode>("ExportMode").variants({{ExportMode::highlight, "highlight"}, {ExportMode::del, "delete"}});
}

// One stretch of the media file; both bounds are time texts (see parse_export_segment_time).
struct ExportSegmentInput {
  std::string start;
  std::string end;
  bool operator==(const ExportSegmentInput&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportSegmentInput>) {
  return base::record<ExportSegmentInput>("ExportSegmentInput")
      .fields(base::required_field("start", &ExportSegmentInput::start), base::required_field("end", &ExportSegmentInput::end));
}

// One media file exported as a single output.
struct ExportMediaRequest {
  std::string media_file_path;
  std::optional<std::string> output_file_path;
  ExportMode mode = ExportMode::highlight;
  std::vector<ExportSegmentInput> segments;
  std::optional<std::string> resolution;
  std::optional<std::string> bitrate;
  std::string format;
  bool operator==(const ExportMediaRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportMediaRequest>) {
  using R = ExportMediaRequest;
  return base::record<R>("ExportMediaRequest")
      .fields(base::required_field("mediaFilePath", &R::media_file_path),
              base::optional_field("outputFilePath", &R::output_file_path), base::required_field("mode", &R::mode),
              base::required_field("segments", &R::segments), base::optional_field("resolution", &R::resolution),
              base::optional_field("bitrate", &R::bitrate), base::required_field("format", &R::format));
}

// An export of a timeline for a video editor.
struct ExportTimelineRequest {
  std::string media_file_path;
  std::optional<std::string> output_file_path;
  std::string timeline_name;
  ExportMode mode = ExportMode::highlight;
  std::vector<ExportSegmentInput> segments;
  std::string format;
  bool operator==(const ExportTimelineRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportTimelineRequest>) {
  using R = ExportTimelineRequest;
  return base::record<R>("ExportTimelineRequest")
      .fields(base::required_field("mediaFilePath", &R::media_file_path),
              base::optional_field("outputFilePath", &R::output_file_path), base::required_field("timelineName", &R::timeline_name),
              base::required_field("mode", &R::mode), base::required_field("segments", &R::segments),
              base::required_field("format", &R::format));
}

// One shot of a media file to export as a clip, by index and time range in milliseconds.
struct ExportShotInput {
  std::int32_t shot_index = 0;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  bool operator==(const ExportShotInput&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportShotInput>) {
  return base::record<ExportShotInput>("ExportShotInput")
      .fields(base::required_field("shotIndex", &ExportShotInput::shot_index),
              base::required_field("startMs", &ExportShotInput::start_ms), base::required_field("endMs", &ExportShotInput::end_ms));
}

// Shots of one media file exported as clips into a directory, separately or merged.
struct ExportShotsRequest {
  std::string media_file_path;
  std::string output_directory;
  std::string file_name;
  bool merge_shots = false;
  std::vector<ExportShotInput> shots;
  bool operator==(const ExportShotsRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportShotsRequest>) {
  using R = ExportShotsRequest;
  return base::record<R>("ExportShotsRequest")
      .fields(base::required_field("mediaFilePath", &R::media_file_path),
              base::required_field("outputDirectory", &R::output_directory), base::required_field("fileName", &R::file_name),
              base::required_field("mergeShots", &R::merge_shots), base::required_field("shots", &R::shots));
}

// Seconds of a stretch bound: a finite, non-negative decimal number of seconds ("12.5"), or two or three
// colon-separated decimal numbers read as minutes:seconds or hours:minutes:seconds ("1:01:02.5" is
// 3662.5); whitespace around the text is ignored. Nothing for any other text (empty, negative, not
// finite, another number of parts, a part that is not a decimal number).
std::optional<double> parse_export_segment_time(std::string_view text);

// The file that a media export wrote and its format.
struct ExportMediaResult {
  std::string output_file_path;
  std::string format;
  bool operator==(const ExportMediaResult&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportMediaResult>) {
  using namespace veltra::base;
  using R = ExportMediaResult;
  return record<R>("ExportMediaResult")
      .fields(required_field("outputFilePath", &R::output_file_path),
              required_field("format", &R::format));
}

// The output files that a shot export wrote.
struct ExportShotsResult {
  std::vector<std::string> output_file_paths;
  bool operator==(const ExportShotsResult&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportShotsResult>) {
  using namespace veltra::base;
  using R = ExportShotsResult;
  return record<R>("ExportShotsResult")
      .fields(required_field("outputFilePaths", &R::output_file_paths));
}

// The file that a timeline export wrote and its format.
struct ExportTimelineResult {
  std::string output_file_path;
  std::string format;
  bool operator==(const ExportTimelineResult&) const = default;
};
constexpr auto describe_type(std::type_identity<ExportTimelineResult>) {
  using namespace veltra::base;
  using R = ExportTimelineResult;
  return record<R>("ExportTimelineResult")
      .fields(required_field("outputFilePath", &R::output_file_path),
              required_field("format", &R::format));
}

}  // namespace veltra::core

// Built once, in src/export/export_records.cpp.
VELTRA_EXTERN_ENUMERATION(veltra::core::ExportMode)
VELTRA_EXTERN_RECORD(veltra::core::ExportSegmentInput)
VELTRA_EXTERN_RECORD(veltra::core::ExportMediaRequest)
VELTRA_EXTERN_RECORD(veltra::core::ExportTimelineRequest)
VELTRA_EXTERN_RECORD(veltra::core::ExportShotInput)
VELTRA_EXTERN_RECORD(veltra::core::ExportShotsRequest)
VELTRA_EXTERN_RECORD(veltra::core::ExportMediaResult)
VELTRA_EXTERN_RECORD(veltra::core::ExportShotsResult)
VELTRA_EXTERN_RECORD(veltra::core::ExportTimelineResult)
