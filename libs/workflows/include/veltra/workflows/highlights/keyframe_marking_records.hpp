// Parameters of the keyframe marking of a note's chapters: the `identify_keyframes` task's parameters
// and the chapters whose keyframes are picked.
//
// Invariants: keys are matched exactly, without aliases (`Parameters` camelCase, `Chapter` snake_case);
// unknown keys are skipped. The readers check no value against another or against the note; the task
// does that.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows::identify_keyframes {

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

}  // namespace veltra::workflows::identify_keyframes

// Built once, in src/highlights/keyframe_marking_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::identify_keyframes::Chapter)
VELTRA_EXTERN_RECORD(veltra::workflows::identify_keyframes::Parameters)
