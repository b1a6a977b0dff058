// The deleted-segment test of highlight detection.
#include "veltra/core/highlights/highlight_records.hpp"

#include "veltra/base/text/unicode.hpp"

namespace veltra::core {

bool segment_has_deleted_text(std::string_view text, std::span<const DeletedTextRange> deleted_ranges) {
  const auto length = static_cast<std::int64_t>(base::utf16_length(text));
  for (const DeletedTextRange& range : deleted_ranges) {
    if (range.start < range.end && range.start < length) return true;
  }
  return false;
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::HighlightScores)
VELTRA_INSTANTIATE_RECORD(veltra::core::HighlightLabelScore)
VELTRA_INSTANTIATE_RECORD(veltra::core::HighlightInputSegment)
VELTRA_INSTANTIATE_RECORD(veltra::core::LlmHighlight)
