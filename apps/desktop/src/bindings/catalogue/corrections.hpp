// The catalogue group "corrections": correction reviews, manual transcript edits, duplicate segment
// detection and subtitle vectors. Declares the explicit instantiations of their descriptors, which
// corrections.cpp defines, so a unit that includes this header never compiles their JSON readers and
// writers itself.
#pragma once

#include "bindings/catalogue/descriptor_instances.hpp"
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

namespace veltra {
VELTRA_CATALOGUE_CORRECTIONS(VELTRA_DECLARE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
