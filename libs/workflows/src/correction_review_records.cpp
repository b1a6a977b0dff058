// Reading stored pending corrections (correction_review_records.hpp).
#include "veltra/workflows/correction_review_records.hpp"

#include "veltra/core/json_reader.hpp"
#include "veltra/core/messages.hpp"

namespace veltra::workflows {

core::Result<PendingCorrection> read_pending_correction(std::string_view payload_json) {
  core::JsonResult<PendingCorrection> pending = core::read_record_from_text<PendingCorrection>(payload_json);
  if (!pending) {
    return core::fail(
        core::translate_with_args("rust.ai_correction.failed", std::nullopt, {{"error", pending.error().text()}}));
  }
  return std::move(*pending);
}

}  // namespace veltra::workflows
