// Readers of a stored note's JSON list columns.
#include "veltra/models/video_notes/video_summary_records.hpp"

namespace veltra::models {

base::JsonResult<std::vector<SummaryConclusion>> read_note_conclusions(std::string_view conclusions_json) {
  return base::read_record_from_text<std::vector<SummaryConclusion>>(conclusions_json);
}

base::JsonResult<std::vector<SummaryCorrection>> read_note_corrections(
    const std::optional<std::string_view>& corrections_json) {
  if (!corrections_json) return std::vector<SummaryCorrection>{};
  return base::read_record_from_text<std::vector<SummaryCorrection>>(*corrections_json);
}

}  // namespace veltra::models

VELTRA_INSTANTIATE_RECORD(veltra::models::SummaryPoint)
VELTRA_INSTANTIATE_RECORD(veltra::models::SummaryChapter)
VELTRA_INSTANTIATE_RECORD(veltra::models::SummaryConclusion)
VELTRA_INSTANTIATE_RECORD(veltra::models::SummaryTerm)
VELTRA_INSTANTIATE_RECORD(veltra::models::SummarySelectedFrame)
VELTRA_INSTANTIATE_RECORD(veltra::models::SummaryCorrection)
VELTRA_INSTANTIATE_RECORD(veltra::models::VideoSummary)
