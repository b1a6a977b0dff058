// The records of AI highlight detection: the transcript segments offered to the model, the label
// scores, and the candidate highlights kept from its answer; and the test that keeps deleted
// segments out of the request.
//
// Every member is always written, in declaration order: a missing emotion or title as null, no audio
// events as []. Numbers are doubles in their shortest form with a fraction (65.0), non-finite as null.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

struct HighlightScores {
  double content = 0;
  double emotion = 0;
  double audio = 0;
  double standalone = 0;
  double shareability = 0;
  double overall = 0;
  bool operator==(const HighlightScores&) const = default;
};

struct HighlightLabelScore {
  std::string label;
  double score = 0;
};

struct HighlightInputSegment {
  std::int64_t id = 0;
  double start = 0;
  double end = 0;
  std::string speaker;
  std::string text;
  std::optional<HighlightLabelScore> emotion;
  std::vector<HighlightLabelScore> audio_events;
};

struct LlmHighlight {
  std::int64_t start_segment_id = 0;
  std::int64_t end_segment_id = 0;
  double start = 0;
  double end = 0;
  std::string highlight_type;
  std::optional<std::string> title;
  std::string reason;
  HighlightScores scores;
};

constexpr auto describe_type(std::type_identity<HighlightScores>) {
  // Every score defaults to 0 when reading: a reply may leave any of them out, and the array form may
  // stop after any element. The writer always writes all six.
  using R = HighlightScores;
  return base::record<R>("HighlightScores")
      .fields(base::defaulted_field("content", &R::content), base::defaulted_field("emotion", &R::emotion),
              base::defaulted_field("audio", &R::audio), base::defaulted_field("standalone", &R::standalone),
              base::defaulted_field("shareability", &R::shareability), base::defaulted_field("overall", &R::overall));
}

constexpr auto describe_type(std::type_identity<HighlightLabelScore>) {
  return base::record<HighlightLabelScore>("HighlightLabelScore")
      .fields(base::required_field("label", &HighlightLabelScore::label), base::required_field("score", &HighlightLabelScore::score));
}

constexpr auto describe_type(std::type_identity<HighlightInputSegment>) {
  return base::record<HighlightInputSegment>("HighlightInputSegment")
      .fields(base::required_field("id", &HighlightInputSegment::id), base::required_field("start", &HighlightInputSegment::start),
              base::required_field("end", &HighlightInputSegment::end),
              base::required_field("speaker", &HighlightInputSegment::speaker),
              base::required_field("text", &HighlightInputSegment::text),
              base::optional_field("emotion", &HighlightInputSegment::emotion),
              base::required_field("audio_events", &HighlightInputSegment::audio_events));
}

constexpr auto describe_type(std::type_identity<LlmHighlight>) {
  return base::record<LlmHighlight>("LlmHighlight")
      .fields(base::required_field("start_segment_id", &LlmHighlight::start_segment_id),
              base::required_field("end_segment_id", &LlmHighlight::end_segment_id),
              base::required_field("start", &LlmHighlight::start), base::required_field("end", &LlmHighlight::end),
              base::required_field("highlight_type", &LlmHighlight::highlight_type),
              base::optional_field("title", &LlmHighlight::title), base::required_field("reason", &LlmHighlight::reason),
              base::required_field("scores", &LlmHighlight::scores));
}

// A deleted range of a segment's text, in UTF-16 code units.
struct DeletedTextRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// True when at least one range is non-empty (start < end) and starts inside the text's UTF-16 length.
bool segment_has_deleted_text(std::string_view text, std::span<const DeletedTextRange> deleted_ranges);

}  // namespace veltra::core

// Built once, in src/highlights/highlight_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::HighlightScores)
VELTRA_EXTERN_RECORD(veltra::core::HighlightLabelScore)
VELTRA_EXTERN_RECORD(veltra::core::HighlightInputSegment)
VELTRA_EXTERN_RECORD(veltra::core::LlmHighlight)
