// The highlight model's reply reader.
#include "veltra/workflows/highlight_records.hpp"

#include "veltra/workflows/correction_records.hpp"

namespace veltra::workflows {

core::JsonResult<LlmHighlightResponse> read_llm_highlight_response(std::string_view reply) {
  return core::read_record_from_text<LlmHighlightResponse>(strip_json_code_fence(reply));
}

}  // namespace veltra::workflows
