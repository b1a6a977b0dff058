// Subtitle timestamps, chapter labels and the other shared formatting operations.
#include "veltra/core/formatting/shared_formatting.hpp"

#include <fmt/format.h>

#include <cmath>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/text/unicode.hpp"

namespace veltra::core {

std::string json_string_field(const nlohmann::json& value, std::string_view key) {
  if (!value.is_object()) return {};
  const auto it = value.find(key);
  if (it == value.end() || !it->is_string()) return {};
  return it->get<std::string>();
}

std::string format_subtitle_timestamp(std::int64_t position_ms, bool ass_form, char separator) {
  const std::uint64_t ms = position_ms < 1 ? 0 : static_cast<std::uint64_t>(position_ms);
  const std::uint64_t hours = ms / 3'600'000;
  const std::uint64_t minutes = (ms / 60'000) % 60;
  const std::uint64_t seconds = (ms / 1'000) % 60;
  if (ass_form) return fmt::format("{}:{:02}:{:02}.{:02}", hours, minutes, seconds, (ms % 1'000) / 10);
  return fmt::format("{:02}:{:02}:{:02}{}{:03}", hours, minutes, seconds, separator, ms % 1'000);
}

std::string chapter_start_label(const nlohmann::json& chapter) {
  std::uint64_t start_ms = 0;
  if (chapter.is_object()) {
    const auto it = chapter.find("startMs");
    if (it != chapter.end()) {
      if (it->is_number_unsigned()) {
        start_ms = it->get<std::uint64_t>();
      } else if (it->is_number_integer() && it->get<std::int64_t>() >= 0) {
        start_ms = static_cast<std::uint64_t>(it->get<std::int64_t>());
      }
    }
  }
  const std::uint64_t s = start_ms / 1'000;
  const std::uint64_t hours = s / 3'600;
  if (hours > 0) return fmt::format("{}:{:02}:{:02}", hours, (s % 3'600) / 60, s % 60);
  return fmt::format("{:02}:{:02}", (s % 3'600) / 60, s % 60);
}

std::string summary_section_label(std::string_view section) {
  return base::translate(std::string("rust.export.summary.") + std::string(section));
}

std::string asr_timing_log_text(std::string_view stage_id, std::uint64_t whole_seconds, std::uint32_t nanoseconds) {
  const std::string label = base::translate(std::string("rust.asr.timing.stage.") + std::string(stage_id));
  const double seconds = static_cast<double>(whole_seconds) + static_cast<double>(nanoseconds) / 1e9;
  return base::translate_with_args("rust.asr.timing", std::nullopt,
                                   {{"stage", label}, {"seconds", fmt::format("{:.3f}", seconds)}});
}

std::optional<RecognizedSegment> segment_from_words(const RecognizedSegment& segment_template,
                                                    std::vector<RecognizedWord> words) {
  if (words.empty()) return std::nullopt;
  std::string text;
  for (const RecognizedWord& word : words) text += word.text;
  if (base::trim_white_space(text).empty()) return std::nullopt;
  RecognizedSegment segment;
  segment.text = std::move(text);
  segment.speaker = segment_template.speaker;
  segment.start = words.front().start;
  const double last_end = words.back().end;
  const double minimum_end = segment.start + 0.05;
  segment.end = std::isnan(last_end) || last_end < minimum_end ? minimum_end : last_end;
  segment.words = std::move(words);
  return segment;
}

base::Result<double> require_media_duration(std::optional<double> duration_seconds) {
  if (!duration_seconds) return base::fail(std::string(media_duration_unavailable_message));
  return *duration_seconds;
}

}  // namespace veltra::core
