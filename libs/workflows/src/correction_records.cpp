// Reply preparation of chat-model answers and the correction reply's reader.
#include "veltra/workflows/correction_records.hpp"

namespace veltra::workflows {
namespace {

bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

std::string_view trim_start(std::string_view text) {
  while (!text.empty() && is_space(text.front())) text.remove_prefix(1);
  return text;
}
std::string_view trim_end(std::string_view text) {
  while (!text.empty() && is_space(text.back())) text.remove_suffix(1);
  return text;
}

}  // namespace

std::string_view strip_json_code_fence(std::string_view reply) {
  std::string_view text = trim_end(trim_start(reply));
  if (text.starts_with("```")) {
    text.remove_prefix(3);
    if (text.starts_with("json") || text.starts_with("JSON")) text.remove_prefix(4);
    text = trim_start(text);
    if (text.ends_with("```")) {
      text.remove_suffix(3);
      text = trim_end(text);
    }
  }
  return text;
}

core::JsonResult<ManuscriptChanges> read_manuscript_changes(std::string_view reply) {
  return core::read_record_from_text<ManuscriptChanges>(strip_json_code_fence(reply));
}

}  // namespace veltra::workflows
