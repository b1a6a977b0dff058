// Splitting of long Japanese recognition segments into subtitle-sized lines at words followed by a
// pause. A segment with word timings and at least 19 visible characters is cut after a word that lasts
// at least 0.4 seconds, once the line holds at least 5 visible characters, but never in front of the
// particle "は". Segments without word timings, short segments and other languages are not touched
// (the pipeline applies the splitting only to Japanese transcripts).
//
// Invariants: pure functions; the words of a split segment keep their own texts and times; words whose
// text is only white space belong to no line. Visible characters are all characters except Unicode
// white space and "、", "。", "！", "，", "？".
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltra::core {

// One recognised word, times in seconds.
struct RecognizedWord {
  std::string text;
  std::optional<float> confidence;
  double start = 0.0;
  double end = 0.0;
  bool operator==(const RecognizedWord&) const = default;
};

// One recognised segment as the recognition pipeline holds it, times in seconds.
struct RecognizedSegment {
  std::string text;
  std::optional<std::string> speaker;
  std::optional<std::vector<RecognizedWord>> words;  // absent when the recogniser gave none
  double start = 0.0;
  double end = 0.0;
  bool operator==(const RecognizedSegment&) const = default;
};

// The number of visible characters of `text`.
std::size_t count_visible_chars(std::string_view text);

// A segment built from a non-empty run of words: for Japanese its text is the words' texts joined
// without separator and trimmed, its start the first word's start, its end the larger of that start
// and the last word's end (other languages join with a space). Nothing for an empty run or blank text.
std::optional<RecognizedSegment> segment_from_words(const std::optional<std::string>& speaker,
                                                    const std::vector<RecognizedWord>& words, std::string_view language);

// The segment cut into lines (one or more segments, in order), or the segment itself when it is not
// split.
std::vector<RecognizedSegment> split_segment_into_lines(const RecognizedSegment& segment, std::string_view language);

// Applies `split_segment_into_lines` to every segment in order and concatenates the results.
std::vector<RecognizedSegment> split_segments_into_lines(const std::vector<RecognizedSegment>& segments,
                                                         std::string_view language);

}  // namespace veltra::core
