// Reply preparation of chat-model answers and the correction reply's reader.
#include "veltra/workflows/correction/correction_records.hpp"

#include "veltra/base/text/text.hpp"

namespace veltra::workflows {

std::string_view strip_json_code_fence(std::string_view reply) {
  std::string_view text = base::trim_ascii_space(reply);
  if (text.starts_with("```")) {
    text.remove_prefix(3);
    if (text.starts_with("json") || text.starts_with("JSON")) text.remove_prefix(4);
    text = base::trim_ascii_space_start(text);
    if (text.ends_with("```")) {
      text.remove_suffix(3);
      text = base::trim_ascii_space_end(text);
    }
  }
  return text;
}

base::JsonResult<ManuscriptChanges> read_manuscript_changes(std::string_view reply) {
  return base::read_record_from_text<ManuscriptChanges>(strip_json_code_fence(reply));
}

}  // namespace veltra::workflows

VELTRA_INSTANTIATE_RECORD(veltra::workflows::CorrectionParameters)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::ManuscriptChanges)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::DazozoLanguageHotwords)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::Source)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::Phrase)
