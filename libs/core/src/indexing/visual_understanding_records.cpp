// Cutting and reading the vision-language model's whole-file reply (visual_understanding_records.hpp).
#include "veltra/core/indexing/visual_understanding_records.hpp"

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/logging/log.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::core {

namespace {

constexpr std::string_view kFence = "```";
constexpr std::string_view kLogTarget = "veltra::shot_comprehend";

// Drops every line that begins, after leading white space, with three backticks; joins the rest with
// line feeds.
std::string drop_fence_lines(std::string_view text) {
  std::string out;
  bool first = true;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!base::trim_white_space(line).starts_with(kFence)) {
      if (!first) out += '\n';
      out += line;
      first = false;
    }
    start = end + 1;
  }
  return out;
}

}  // namespace

std::string cut_file_video_understanding_json(std::string_view reply) {
  const std::string_view trimmed = base::trim_white_space(reply);
  if (trimmed.starts_with(kFence)) return drop_fence_lines(trimmed);
  const std::size_t open = trimmed.find('{');
  const std::size_t close = trimmed.rfind('}');
  if (open != std::string_view::npos && close != std::string_view::npos && open < close) {
    return std::string(trimmed.substr(open, close - open + 1));
  }
  return std::string(trimmed);
}

base::Result<FileVideoUnderstanding> parse_file_video_understanding(std::string_view reply) {
  const std::string json = cut_file_video_understanding_json(reply);
  base::JsonResult<FileVideoUnderstanding> understanding = base::read_record_from_text<FileVideoUnderstanding>(json);
  if (!understanding) {
    const std::string error = understanding.error().text();
    VELTRA_LOG_WARN(kLogTarget, "File video understanding returned an invalid structured result",
                    {{"response", reply}, {"error", error}});
    return base::fail(base::translate_with_args("rust.shot_comprehend.error.invalid_result", std::nullopt, {{"error", error}}));
  }
  return std::move(*understanding);
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::VideoUnderstanding)
VELTRA_INSTANTIATE_RECORD(veltra::core::FileVideoUnderstanding)
