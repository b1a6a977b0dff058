// The structured AI note of a video (`VideoSummary`) and its part records, the conclusions and
// corrections that a stored note keeps as JSON arrays (`conclusions_json`, `corrections_json` of
// `video_note_visual_details`).
//
// Invariants: keys are camelCase and matched exactly, unknown keys skipped; times are signed 32-bit
// milliseconds from the start of the media; the readers check only JSON forms (ranges, order and
// whether an evidence segment exists belong to the summary validation). Defaults apply to absent keys
// only: null is an error for a defaulted key.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/models/video_notes/video_note_records.hpp"

namespace veltra::models {

// A statement with the transcript segment that backs it.
struct SummaryPoint {
  std::string text;
  std::int32_t evidence_segment_id = 0;
  bool operator==(const SummaryPoint&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryPoint>) {
  using namespace veltra::base;
  return record<SummaryPoint>("SummaryPoint")
      .fields(required_field("text", &SummaryPoint::text),
              required_field("evidenceSegmentId", &SummaryPoint::evidence_segment_id));
}

// One chapter of the note.
struct SummaryChapter {
  std::string title;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  SummaryPoint summary;
  bool operator==(const SummaryChapter&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryChapter>) {
  using namespace veltra::base;
  return record<SummaryChapter>("SummaryChapter")
      .fields(required_field("title", &SummaryChapter::title), required_field("startMs", &SummaryChapter::start_ms),
              required_field("endMs", &SummaryChapter::end_ms), required_field("summary", &SummaryChapter::summary));
}

// One conclusion with what it rests on and its time range.
struct SummaryConclusion {
  std::string text;
  std::string basis;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  std::int32_t evidence_segment_id = 0;
  bool operator==(const SummaryConclusion&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryConclusion>) {
  using namespace veltra::base;
  using R = SummaryConclusion;
  return record<R>("SummaryConclusion")
      .fields(required_field("text", &R::text), defaulted_field("basis", &R::basis),
              required_field("startMs", &R::start_ms), required_field("endMs", &R::end_ms),
              required_field("evidenceSegmentId", &R::evidence_segment_id));
}

// A term of the video with its explanation.
struct SummaryTerm {
  std::string name;
  std::string explanation;
  std::int32_t evidence_segment_id = 0;
  std::int32_t anchor_ms = 0;
  bool operator==(const SummaryTerm&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryTerm>) {
  using namespace veltra::base;
  using R = SummaryTerm;
  return record<R>("SummaryTerm")
      .fields(required_field("name", &R::name), required_field("explanation", &R::explanation),
              required_field("evidenceSegmentId", &R::evidence_segment_id), required_field("anchorMs", &R::anchor_ms));
}

// A frame chosen for the note.
struct SummarySelectedFrame {
  std::int32_t shot_id = 0;
  std::int32_t frame_ms = 0;
  std::int32_t evidence_segment_id = 0;
  std::string description;
  std::optional<std::string> image_path;
  bool operator==(const SummarySelectedFrame&) const = default;
};
constexpr auto describe_type(std::type_identity<SummarySelectedFrame>) {
  using namespace veltra::base;
  using R = SummarySelectedFrame;
  return record<R>("SummarySelectedFrame")
      .fields(required_field("shotId", &R::shot_id), required_field("frameMs", &R::frame_ms),
              required_field("evidenceSegmentId", &R::evidence_segment_id),
              required_field("description", &R::description),
              optional_field("imagePath", &R::image_path).write(WriteRule::omit_if_absent));
}

// One correction of transcript text carried by a note: segment `i`, its wrong text and the fix.
struct SummaryCorrection {
  std::int32_t i = 0;
  std::string wrong;
  std::string correct;
  bool operator==(const SummaryCorrection&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryCorrection>) {
  using namespace veltra::base;
  return record<SummaryCorrection>("SummaryCorrection")
      .fields(required_field("i", &SummaryCorrection::i), required_field("wrong", &SummaryCorrection::wrong),
              required_field("correct", &SummaryCorrection::correct))
      .doc("`i` is the original transcript segment id, rebound when sharing cached results.");
}

// The structured AI note of a video.
struct VideoSummary {
  std::string title;
  std::string article;
  std::string overview;
  std::vector<SummaryChapter> chapters;
  std::vector<SummaryQuote> quotes;
  std::vector<SummaryConclusion> conclusions;
  std::vector<SummaryItem> questions;
  std::vector<SummaryTerm> terms;
  std::vector<SummaryItem> stats;
  std::vector<SummaryItem> steps;
  std::vector<SummaryItem> comparisons;
  std::vector<SummaryItem> risks;
  std::vector<SummaryResource> resources;
  std::vector<SummarySelectedFrame> selected_frames;
  std::vector<SummaryCorrection> corrections;
  bool operator==(const VideoSummary&) const = default;
};
constexpr auto describe_type(std::type_identity<VideoSummary>) {
  using namespace veltra::base;
  using R = VideoSummary;
  return record<R>("VideoSummary")
      .fields(required_field("title", &R::title), defaulted_field("article", &R::article),
              defaulted_field("overview", &R::overview), defaulted_field("chapters", &R::chapters),
              defaulted_field("quotes", &R::quotes), defaulted_field("conclusions", &R::conclusions),
              defaulted_field("questions", &R::questions), defaulted_field("terms", &R::terms),
              defaulted_field("stats", &R::stats), defaulted_field("steps", &R::steps),
              defaulted_field("comparisons", &R::comparisons), defaulted_field("risks", &R::risks),
              defaulted_field("resources", &R::resources), defaulted_field("selectedFrames", &R::selected_frames),
              defaulted_field("corrections", &R::corrections));
}

// A note's conclusions from `conclusions_json`; an error carries the reader's text.
base::JsonResult<std::vector<SummaryConclusion>> read_note_conclusions(std::string_view conclusions_json);

// A note's corrections from `corrections_json`; a null column is the empty list.
base::JsonResult<std::vector<SummaryCorrection>> read_note_corrections(
    const std::optional<std::string_view>& corrections_json);

}  // namespace veltra::models

// Built once, in src/video_notes/video_summary_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::SummaryPoint)
VELTRA_EXTERN_RECORD(veltra::models::SummaryChapter)
VELTRA_EXTERN_RECORD(veltra::models::SummaryConclusion)
VELTRA_EXTERN_RECORD(veltra::models::SummaryTerm)
VELTRA_EXTERN_RECORD(veltra::models::SummarySelectedFrame)
VELTRA_EXTERN_RECORD(veltra::models::SummaryCorrection)
VELTRA_EXTERN_RECORD(veltra::models::VideoSummary)
