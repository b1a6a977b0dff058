// Defaults of the chunking options of an AI duplicate-detection request.
#include "veltra/workflows/duplicates/duplicate_detection_records.hpp"

#include <algorithm>

namespace veltra::workflows {

std::uint32_t effective_max_chunk_chars(const IdentifyDuplicateSegmentsRequest& request) {
  return std::max<std::uint32_t>(request.max_chunk_chars.value_or(4000), 500);
}

std::uint32_t effective_chunk_overlap(const IdentifyDuplicateSegmentsRequest& request) {
  return request.chunk_overlap.value_or(3);
}

}  // namespace veltra::workflows

VELTRA_INSTANTIATE_RECORD(veltra::workflows::AiDuplicateSegmentInput)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::IdentifyDuplicateSegmentsRequest)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::AiDuplicateTextRange)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::IdentifyDuplicateSegmentsResult)
