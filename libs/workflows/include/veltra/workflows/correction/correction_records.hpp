// Records on the road of an AI correction of a transcript: the `ai_correction` task's parameters, the
// outer form of the correction model's reply, the shared correction payload's `source` and its
// `corrections` phrases, and one entry of the DazOzo hot-words file.
//
// Invariants: keys are matched exactly; the only alias is `detectionModel` for `model` of the task
// parameters (errors name the field `model`). `Source` and `Phrase` refuse unknown keys; the others skip
// them. The elements of a reply's `corrections` are kept as parsed: each is judged later on its own.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/core/recognition/dazozo_hotword.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// Parameters of an `ai_correction` task, as stored in its `parameters_json`.
struct CorrectionParameters {
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  std::string model;
  std::string language;
  std::string supplier_id;
  bool cli_direct_apply = false;
  bool reuse_shared = false;
  bool operator==(const CorrectionParameters&) const = default;
};
constexpr auto describe_type(std::type_identity<CorrectionParameters>) {
  using namespace veltra::base;
  using R = CorrectionParameters;
  return record<R>("CorrectionParameters")
      .fields(required_field("workspaceId", &R::workspace_id), required_field("mediaFilePath", &R::media_file_path),
              required_field("model", &R::model).alias("detectionModel"), required_field("language", &R::language),
              required_field("supplierId", &R::supplier_id), defaulted_field("_cliDirectApply", &R::cli_direct_apply),
              defaulted_field("reuseShared", &R::reuse_shared));
}

// The correction model's reply: the proposed changes, each kept as parsed.
struct ManuscriptChanges {
  std::vector<base::JsonValue> corrections;
  bool operator==(const ManuscriptChanges&) const = default;
};
constexpr auto describe_type(std::type_identity<ManuscriptChanges>) {
  using namespace veltra::base;
  return record<ManuscriptChanges>("ManuscriptChanges")
      .fields(required_field("corrections", &ManuscriptChanges::corrections));
}

// Reads the correction model's reply after trimming it and removing a Markdown code fence around it
// (three backquotes and "json" at the start, three backquotes at the end).
base::JsonResult<ManuscriptChanges> read_manuscript_changes(std::string_view reply);

// One entry of the DazOzo hot-words file `hot_words.json`.
struct DazozoLanguageHotwords {
  std::vector<core::DazozoHotword> hot_words;
  bool operator==(const DazozoLanguageHotwords&) const = default;
};
constexpr auto describe_type(std::type_identity<DazozoLanguageHotwords>) {
  using namespace veltra::base;
  return record<DazozoLanguageHotwords>("DazozoLanguageHotwords")
      .fields(defaulted_field("hot_words", &DazozoLanguageHotwords::hot_words));
}

// The video a shared correction payload was made for.
struct Source {
  std::string platform;
  std::string platform_video_id;
  std::uint32_t part_number = 0;
  std::string language;
  std::int64_t duration_ms = 0;
  bool operator==(const Source&) const = default;
};
constexpr auto describe_type(std::type_identity<Source>) {
  using namespace veltra::base;
  return record<Source>("Source")
      .fields(required_field("platform", &Source::platform),
              required_field("platform_video_id", &Source::platform_video_id),
              required_field("part_number", &Source::part_number), required_field("language", &Source::language),
              required_field("duration_ms", &Source::duration_ms))
      .reject_unknown_keys();
}

// One correction of a shared correction payload, located by its segment's time span and text.
struct Phrase {
  std::string wrong;
  std::string correct;
  std::string original_text;
  std::int32_t start_ms = 0;
  std::int32_t end_ms = 0;
  bool operator==(const Phrase&) const = default;
};
constexpr auto describe_type(std::type_identity<Phrase>) {
  using namespace veltra::base;
  return record<Phrase>("Phrase")
      .fields(required_field("wrong", &Phrase::wrong), required_field("correct", &Phrase::correct),
              required_field("original_text", &Phrase::original_text), required_field("start_ms", &Phrase::start_ms),
              required_field("end_ms", &Phrase::end_ms))
      .reject_unknown_keys();
}

// The text between an optional Markdown code fence: trimmed; a leading "```" with a following "json" or
// "JSON" dropped and the rest trimmed at its start; a trailing "```" dropped and the rest trimmed at its
// end. A reply without a fence is only trimmed.
std::string_view strip_json_code_fence(std::string_view reply);

}  // namespace veltra::workflows

// Built once, in src/correction/correction_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::CorrectionParameters)
VELTRA_EXTERN_RECORD(veltra::workflows::ManuscriptChanges)
VELTRA_EXTERN_RECORD(veltra::workflows::DazozoLanguageHotwords)
VELTRA_EXTERN_RECORD(veltra::workflows::Source)
VELTRA_EXTERN_RECORD(veltra::workflows::Phrase)
