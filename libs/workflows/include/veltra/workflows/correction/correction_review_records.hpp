// An AI correction of one media file's transcript waiting for the user's decision: the review with its
// proposed rows, and the pending correction stored as `payload_json` of `ai_correction_reviews` (the
// review, the transcript it was computed against and the model's name).
//
// Invariants: no value is checked against another (a row's range may lie outside its text, two rows may
// share a key); `rows` may be empty but not null. Every reader of a pending row reports a read error as
// "AI correction failed: <error>".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"

namespace veltra::workflows {

// One proposed correction inside the text of one transcript segment.
struct CorrectionReviewRow {
  std::string key;
  std::int32_t segment_id = 0;
  std::string original_text;
  std::string wrong;
  std::string correct;
  std::uint32_t start = 0;
  std::uint32_t end = 0;
  bool operator==(const CorrectionReviewRow&) const = default;
};
constexpr auto describe_type(std::type_identity<CorrectionReviewRow>) {
  using namespace veltra::base;
  using R = CorrectionReviewRow;
  return record<R>("CorrectionReviewRow")
      .fields(required_field("key", &R::key), required_field("segmentId", &R::segment_id),
              required_field("originalText", &R::original_text), required_field("wrong", &R::wrong),
              required_field("correct", &R::correct), required_field("start", &R::start),
              required_field("end", &R::end));
}

struct CorrectionReview {
  std::string task_id;
  std::int32_t workspace_id = 0;
  std::string media_file_path;
  std::string relative_path;
  std::vector<CorrectionReviewRow> rows;
  std::uint32_t input_tokens = 0;
  std::uint32_t output_tokens = 0;
  bool operator==(const CorrectionReview&) const = default;
};
constexpr auto describe_type(std::type_identity<CorrectionReview>) {
  using namespace veltra::base;
  using R = CorrectionReview;
  return record<R>("CorrectionReview")
      .fields(required_field("taskId", &R::task_id), required_field("workspaceId", &R::workspace_id),
              required_field("mediaFilePath", &R::media_file_path), required_field("relativePath", &R::relative_path),
              required_field("rows", &R::rows), required_field("inputTokens", &R::input_tokens),
              required_field("outputTokens", &R::output_tokens));
}

struct PendingCorrection {
  std::string model_name;
  CorrectionReview review;
  models::StoredTranscriptRecord transcript;
  bool operator==(const PendingCorrection&) const = default;
};
constexpr auto describe_type(std::type_identity<PendingCorrection>) {
  using namespace veltra::base;
  using P = PendingCorrection;
  return record<P>("PendingCorrection")
      .fields(defaulted_field("model_name", &P::model_name), required_field("review", &P::review),
              required_field("transcript", &P::transcript));
}

// Reads one stored `payload_json`; a text that does not read fails with the localised
// `rust.ai_correction.failed` ("AI correction failed: <error>", the reader's error with its position).
base::Result<PendingCorrection> read_pending_correction(std::string_view payload_json);

}  // namespace veltra::workflows

// Built once, in src/correction/correction_review_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::CorrectionReviewRow)
VELTRA_EXTERN_RECORD(veltra::workflows::CorrectionReview)
VELTRA_EXTERN_RECORD(veltra::workflows::PendingCorrection)
