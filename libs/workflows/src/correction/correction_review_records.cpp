// Reading stored pending corrections (correction_review_records.hpp).
#include "veltra/workflows/correction/correction_review_records.hpp"

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/i18n/messages.hpp"

namespace veltra::workflows {

base::Result<PendingCorrection> read_pending_correction(std::string_view payload_json) {
  base::JsonResult<PendingCorrection> pending = base::read_record_from_text<PendingCorrection>(payload_json);
  if (!pending) {
    return base::fail(
        base::translate_with_args("rust.ai_correction.failed", std::nullopt, {{"error", pending.error().text()}}));
  }
  return std::move(*pending);
}

}  // namespace veltra::workflows

VELTRA_INSTANTIATE_RECORD(veltra::workflows::CorrectionReviewRow)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::CorrectionReview)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::PendingCorrection)
