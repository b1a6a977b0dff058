// Line splitting of long Japanese segments (see the header for the rules).
#include "veltra/core/alignment/japanese_line_splitting.hpp"

#include <algorithm>

#include "veltra/base/text/unicode.hpp"

namespace veltra::core {
namespace {

constexpr std::size_t minimum_length_to_split = 19;
constexpr std::size_t minimum_line_length = 5;
constexpr double pause_word_duration = 0.4;
constexpr std::string_view particle = "は";

bool is_unspaced_language(std::string_view language) {
  return language == "ja" || language.starts_with("ja-") || language.starts_with("ja_") || language == "japanese";
}

}  // namespace

std::size_t count_visible_chars(std::string_view text) {
  std::size_t count = 0;
  for (char32_t c : base::decode_utf8(text)) {
    if (base::is_white_space(c)) continue;
    if (c == U'、' || c == U'。' || c == U'！' || c == U'，' || c == U'？') continue;
    ++count;
  }
  return count;
}

std::optional<RecognizedSegment> segment_from_words(const std::optional<std::string>& speaker,
                                                    const std::vector<RecognizedWord>& words, std::string_view language) {
  if (words.empty()) return std::nullopt;
  const std::string_view separator = is_unspaced_language(language) ? "" : " ";
  std::string joined;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) joined += separator;
    joined += words[i].text;
  }
  const std::string_view trimmed = base::trim_white_space(joined);
  if (trimmed.empty()) return std::nullopt;
  RecognizedSegment segment;
  segment.text = std::string(trimmed);
  segment.speaker = speaker;
  segment.words = words;
  segment.start = words.front().start;
  segment.end = std::max(words.front().start, words.back().end);
  return segment;
}

std::vector<RecognizedSegment> split_segment_into_lines(const RecognizedSegment& segment, std::string_view language) {
  if (!segment.words || segment.words->empty()) return {segment};
  if (count_visible_chars(segment.text) < minimum_length_to_split) return {segment};

  std::vector<RecognizedSegment> finished;
  std::vector<RecognizedWord> line;
  std::size_t visible = 0;
  const auto close_line = [&] {
    if (auto built = segment_from_words(segment.speaker, line, language)) finished.push_back(std::move(*built));
    line.clear();
    visible = 0;
  };
  for (const RecognizedWord& word : *segment.words) {
    const std::string_view trimmed = base::trim_white_space(word.text);
    if (trimmed.empty()) continue;
    if (!line.empty()) {
      const RecognizedWord& last = line.back();
      const double duration = std::max(0.0, last.end - last.start);
      if (duration >= pause_word_duration && visible >= minimum_line_length && trimmed != particle) close_line();
    }
    visible += count_visible_chars(trimmed);
    line.push_back(word);
  }
  close_line();
  if (finished.empty()) return {segment};
  return finished;
}

std::vector<RecognizedSegment> split_segments_into_lines(const std::vector<RecognizedSegment>& segments,
                                                         std::string_view language) {
  std::vector<RecognizedSegment> out;
  for (const RecognizedSegment& segment : segments) {
    for (RecognizedSegment& piece : split_segment_into_lines(segment, language)) out.push_back(std::move(piece));
  }
  return out;
}

}  // namespace veltra::core
