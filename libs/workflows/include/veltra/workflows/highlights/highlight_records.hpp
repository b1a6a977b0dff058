// Records of the AI highlight detection and the keyframe marking of a note's chapters: the
// `identify_keyframes` task's parameters and chapters, the marking model's reply (`Response`), the
// checked marking kept in the local cache (`Selection`), and the highlight model's reply with its
// proposed highlights and their scores.
//
// Invariants: keys are matched exactly, without aliases (`Parameters` camelCase; `Chapter`,
// `LlmHighlight` snake_case). `Response` and `Selection` refuse unknown keys; the others skip them. The
// readers check no value against another or against the transcript; the features do that.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/core/highlights/highlight_records.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/workflows/highlights/marking_reply_records.hpp"

namespace veltra::workflows {

namespace identify_keyframes {

// One chapter of the note whose keyframes are picked.
struct Chapter {
  std::int64_t id = 0;
  std::int64_t note_id = 0;
  std::string title;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  bool operator==(const Chapter&) const = default;
};
constexpr auto describe_type(std::type_identity<Chapter>) {
  using namespace veltra::base;
  return record<Chapter>("Chapter")
      .fields(required_field("id", &Chapter::id), required_field("note_id", &Chapter::note_id),
              required_field("title", &Chapter::title), required_field("start_ms", &Chapter::start_ms),
              required_field("end_ms", &Chapter::end_ms));
}

// Parameters of an `identify_keyframes` task, as stored in its `parameters_json`.
struct Parameters {
  std::int32_t workspace_id = 0;
  std::string relative_path;
  std::int64_t media_id = 0;
  std::int64_t transcript_id = 0;
  std::int64_t note_id = 0;
  std::vector<Chapter> chapters;
  std::string supplier_id;
  std::string model;
  bool force_regenerate = false;
  bool operator==(const Parameters&) const = default;
};
constexpr auto describe_type(std::type_identity<Parameters>) {
  using namespace veltra::base;
  using R = Parameters;
  return record<R>("Parameters")
      .fields(required_field("workspaceId", &R::workspace_id), required_field("relativePath", &R::relative_path),
              required_field("mediaId", &R::media_id), required_field("transcriptId", &R::transcript_id),
              required_field("noteId", &R::note_id), required_field("chapters", &R::chapters),
              required_field("supplierId", &R::supplier_id), required_field("model", &R::model),
              defaulted_field("forceRegenerate", &R::force_regenerate));
}

}  // namespace identify_keyframes

// The marking model's reply for one chapter. `chapter` and `segments` are accepted with any content and
// kept as given; absent, null or left off the end of the array form, they are null.
struct Response {
  std::vector<Anchor> frames;
  std::vector<Highlight> highlights;
  base::JsonValue chapter;
  base::JsonValue segments;
  bool operator==(const Response&) const = default;
};
constexpr auto describe_type(std::type_identity<Response>) {
  using namespace veltra::base;
  return record<Response>("Response")
      .fields(required_field("frames", &Response::frames), required_field("highlights", &Response::highlights),
              defaulted_field("chapter", &Response::chapter), defaulted_field("segments", &Response::segments))
      .reject_unknown_keys();
}

// The checked marking of a chapter, kept in `selection_json` of `ai_marking_selection_cache`.
struct Selection {
  std::vector<Anchor> frames;
  std::vector<Highlight> highlights;
  bool operator==(const Selection&) const = default;
};
constexpr auto describe_type(std::type_identity<Selection>) {
  using namespace veltra::base;
  return record<Selection>("Selection")
      .fields(required_field("frames", &Selection::frames), required_field("highlights", &Selection::highlights))
      .reject_unknown_keys();
}

using core::HighlightScores;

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
              defaulted_field("reason", &R::reason), defaulted_field("scores", &R::scores))
      .registered_as("LlmHighlightReply");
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

}  // namespace veltra::workflows

// Built once, in src/highlights/highlight_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::identify_keyframes::Chapter)
VELTRA_EXTERN_RECORD(veltra::workflows::identify_keyframes::Parameters)
VELTRA_EXTERN_RECORD(veltra::workflows::Response)
VELTRA_EXTERN_RECORD(veltra::workflows::Selection)
VELTRA_EXTERN_RECORD(veltra::workflows::LlmHighlight)
VELTRA_EXTERN_RECORD(veltra::workflows::LlmHighlightResponse)
