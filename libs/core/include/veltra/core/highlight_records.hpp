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

#include "veltra/core/record.hpp"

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
  return record<R>("HighlightScores")
      .fields(defaulted_field("content", &R::content), defaulted_field("emotion", &R::emotion),
              defaulted_field("audio", &R::audio), defaulted_field("standalone", &R::standalone),
              defaulted_field("shareability", &R::shareability), defaulted_field("overall", &R::overall));
}

constexpr auto describe_type(std::type_identity<HighlightLabelScore>) {
  return record<HighlightLabelScore>("HighlightLabelScore")
      .fields(required_field("label", &HighlightLabelScore::label), required_field("score", &HighlightLabelScore::score));
}

constexpr auto describe_type(std::type_identity<HighlightInputSegment>) {
  return record<HighlightInputSegment>("HighlightInputSegment")
      .fields(required_field("id", &HighlightInputSegment::id), required_field("start", &HighlightInputSegment::start),
              required_field("end", &HighlightInputSegment::end),
              required_field("speaker", &HighlightInputSegment::speaker),
              required_field("text", &HighlightInputSegment::text),
              optional_field("emotion", &HighlightInputSegment::emotion),
              required_field("audio_events", &HighlightInputSegment::audio_events));
}

constexpr auto describe_type(std::type_identity<LlmHighlight>) {
  return record<LlmHighlight>("LlmHighlight")
      .fields(required_field("start_segment_id", &LlmHighlight::start_segment_id),
              required_field("end_segment_id", &LlmHighlight::end_segment_id),
              required_field("start", &LlmHighlight::start), required_field("end", &LlmHighlight::end),
              required_field("highlight_type", &LlmHighlight::highlight_type),
              optional_field("title", &LlmHighlight::title), required_field("reason", &LlmHighlight::reason),
              required_field("scores", &LlmHighlight::scores));
}

// A deleted range of a segment's text, in UTF-16 code units.
struct DeletedTextRange {
  std::int64_t start = 0;
  std::int64_t end = 0;
};

// True when at least one range is non-empty (start < end) and starts inside the text's UTF-16 length.
bool segment_has_deleted_text(std::string_view text, std::span<const DeletedTextRange> deleted_ranges);

}  // namespace veltra::core
