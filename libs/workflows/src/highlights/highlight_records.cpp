// The highlight model's reply reader.
#include "veltra/workflows/highlights/highlight_records.hpp"

#include "veltra/workflows/correction/correction_records.hpp"

namespace veltra::workflows {

base::JsonResult<LlmHighlightResponse> read_llm_highlight_response(std::string_view reply) {
  return base::read_record_from_text<LlmHighlightResponse>(strip_json_code_fence(reply));
}

}  // namespace veltra::workflows

VELTRA_INSTANTIATE_RECORD(veltra::workflows::identify_keyframes::Chapter)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::identify_keyframes::Parameters)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::Response)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::Selection)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::LlmHighlight)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::LlmHighlightResponse)
