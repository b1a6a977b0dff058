// Records of AI highlight detection: the transcript segments offered to the model
// (`HighlightInputSegment`), the model's reply (`LlmHighlightResponse`, a list of proposed
// `LlmHighlight`s with their `HighlightScores`), the highlights that detection keeps after grounding
// the reply in the transcript (`IdentifiedHighlight`), and the test that keeps deleted segments out of
// the request.
//
// Invariants: keys are snake_case and matched exactly, without aliases; unknown keys are skipped. In
// the reply only the two segment ids of an `LlmHighlight` are required; every other key takes its
// default when absent (the key "highlight_type" is not read there, only "type"). The records that
// detection writes (`HighlightInputSegment`, `IdentifiedHighlight`) write every member in declaration
// order: a missing emotion or title as null, no audio events as []. Numbers are doubles in their
// shortest form with a fraction (65.0), non-finite as null. The readers check no value against another
// or against the transcript; detection does that.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// The six scores of one highlight, each asked of the model as a number from 0 to 100.
struct HighlightScores {
  double content = 0;
  double emotion = 0;
  double audio = 0;
  double standalone = 0;
  double shareability = 0;
  double overall = 0;
  bool operator==(const HighlightScores&) const = default;
};
constexpr auto describe_type(std::type_identity<HighlightScores>) {
  // Every score defaults to 0 when reading: a reply may leave any of them out, and the array form may
  // stop after any element. The writer always writes all six.
  using namespace veltra::base;
  using R = HighlightScores;
  return record<R>("HighlightScores")
      .fields(defaulted_field("content", &R::content), defaulted_field("emotion", &R::emotion),
              defaulted_field("audio", &R::audio), defaulted_field("standalone", &R::standalone),
              defaulted_field("shareability", &R::shareability), defaulted_field("overall", &R::overall));
}

// A label with its score (a segment's emotion or one of its audio events).
struct HighlightLabelScore {
  std::string label;
  double score = 0;
};
constexpr auto describe_type(std::type_identity<HighlightLabelScore>) {
  using namespace veltra::base;
  return record<HighlightLabelScore>("HighlightLabelScore")
      .fields(required_field("label", &HighlightLabelScore::label),
              required_field("score", &HighlightLabelScore::score));
}

// One transcript segment as the highlight model sees it; times in seconds.
struct HighlightInputSegment {
  std::int64_t id = 0;
  double start = 0;
  double end = 0;
  std::string speaker;
  std::string text;
  std::optional<HighlightLabelScore> emotion;
  std::vector<HighlightLabelScore> audio_events;
};
constexpr auto describe_type(std::type_identity<HighlightInputSegment>) {
  using namespace veltra::base;
  using R = HighlightInputSegment;
  return record<R>("HighlightInputSegment")
      .fields(required_field("id", &R::id), required_field("start", &R::start), required_field("end", &R::end),
              required_field("speaker", &R::speaker), required_field("text", &R::text),
              optional_field("emotion", &R::emotion), required_field("audio_events", &R::audio_events));
}

// One highlight that the highlight model proposes, from one transcript segment to another.
struct LlmHighlight {
  std::int64_t start_segment_id = 0;
  std::int64_t end_segment_id = 0;
  double start = 0.0;
  double end = 0.0;
  std::string type = "other";
  std::string title;
  std::string reason;
  HighlightScores scores;
  bool operator==(const LlmHighlight&) const = default;
};
constexpr auto describe_type(std::type_identity<LlmHighlight>) {
  using namespace veltra::base;
  using R = LlmHighlight;
  return record<R>("LlmHighlight")
      .fields(required_field("start_segment_id", &R::start_segment_id),
              required_field("end_segment_id", &R::end_segment_id), defaulted_field("start", &R::start),
              defaulted_field("end", &R::end), defaulted_field("type", &R::type), defaulted_field("title", &R::title),
              defaulted_field("reason", &R::reason), defaulted_field("scores", &R::scores));
}

// The highlight model's reply.
struct LlmHighlightResponse {
  std::vector<LlmHighlight> highlights;
  bool operator==(const LlmHighlightResponse&) const = default;
};
constexpr auto describe_type(std::type_identity<LlmHighlightResponse>) {
  using namespace veltra::base;
  return record<LlmHighlightResponse>("LlmHighlightResponse")
      .fields(defaulted_field("highlights", &LlmHighlightResponse::highlights));
}

// Reads the highlight model's reply after removing a Markdown code fence around it.
base::JsonResult<LlmHighlightResponse> read_llm_highlight_response(std::string_view reply);

// A highlight that detection keeps: a proposed highlight grounded in the transcript, with the times of
// its segments, a checked type (`highlight_type`), a title that is absent when empty, and clamped
// scores. The `highlights` of a detection task's result are a list of these.
struct IdentifiedHighlight {
  std::int64_t start_segment_id = 0;
  std::int64_t end_segment_id = 0;
  double start = 0;
  double end = 0;
  std::string highlight_type;
  std::optional<std::string> title;
  std::string reason;
  HighlightScores scores;
};
constexpr auto describe_type(std::type_identity<IdentifiedHighlight>) {
  using namespace veltra::base;
  using R = IdentifiedHighlight;
  return record<R>("IdentifiedHighlight")
      .fields(required_field("start_segment_id", &R::start_segment_id),
              required_field("end_segment_id", &R::end_segment_id), required_field("start", &R::start),
              required_field("end", &R::end), required_field("highlight_type", &R::highlight_type),
              optional_field("title", &R::title), required_field("reason", &R::reason),
              required_field("scores", &R::scores));
}

// A deleted range of a segment's text, in UTF-16 code units.
struct DeletedTextRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// True when at least one range is non-empty (start < end) and starts inside the text's UTF-16 length.
bool segment_has_deleted_text(std::string_view text, std::span<const DeletedTextRange> deleted_ranges);

}  // namespace veltra::workflows

// Built once, in src/highlights/highlight_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::HighlightScores)
VELTRA_EXTERN_RECORD(veltra::workflows::HighlightLabelScore)
VELTRA_EXTERN_RECORD(veltra::workflows::HighlightInputSegment)
VELTRA_EXTERN_RECORD(veltra::workflows::LlmHighlight)
VELTRA_EXTERN_RECORD(veltra::workflows::LlmHighlightResponse)
VELTRA_EXTERN_RECORD(veltra::workflows::IdentifiedHighlight)
