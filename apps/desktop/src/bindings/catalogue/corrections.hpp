// The catalogue group "corrections": correction reviews, manual transcript edits, duplicate segment
// detection and subtitle vectors. Lists the types for the front-end registration; each type's
// descriptor is built once, in the module that declares it.
#pragma once

#include "veltra/core/search/subtitle_vector_records.hpp"
#include "veltra/models/transcripts/transcript_edit_records.hpp"
#include "veltra/workflows/correction/correction_review_records.hpp"
#include "veltra/workflows/duplicates/duplicate_detection_records.hpp"
#include "veltra/workflows/transcription/transcription_result_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_CORRECTIONS(X) \
  X(record, workflows::CorrectionReview) \
  X(record, workflows::CorrectionReviewRow) \
  X(record, models::ManualTranscriptEdit) \
  X(record, workflows::IdentifyDuplicateSegmentsRequest) \
  X(record, workflows::AiDuplicateSegmentInput) \
  X(record, workflows::IdentifyDuplicateSegmentsResult) \
  X(record, workflows::AiDuplicateTextRange) \
  X(record, core::SubtitleVectorizationResult) \
  X(record, core::SubtitleTextEmbedding) \
  X(record, workflows::SubtitleSemanticSearchResult)
// clang-format on

