// The highlight model's reply reader and the deleted-segment test of highlight detection.
#include "veltra/workflows/highlights/highlight_records.hpp"

#include "veltra/base/text/unicode.hpp"
#include "veltra/workflows/correction/correction_records.hpp"

namespace veltra::workflows {

base::JsonResult<LlmHighlightResponse> read_llm_highlight_response(std::string_view reply) {
  return base::read_record_from_text<LlmHighlightResponse>(strip_json_code_fence(reply));
}

bool segment_has_deleted_text(std::string_view text, std::span<const DeletedTextRange> deleted_ranges) {
  const auto length = static_cast<std::int64_t>(base::utf16_length(text));
  for (const DeletedTextRange& range : deleted_ranges) {
    if (range.start < range.end && range.start < length) return true;
  }
  return false;
}

}  // namespace veltra::workflows

VELTRA_INSTANTIATE_RECORD(veltra::workflows::HighlightScores)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::HighlightLabelScore)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::HighlightInputSegment)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::LlmHighlight)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::LlmHighlightResponse)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::IdentifiedHighlight)
