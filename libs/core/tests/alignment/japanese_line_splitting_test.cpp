// Splitting of long Japanese segments at words followed by a pause.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/core/alignment/japanese_line_splitting.hpp"

namespace veltra::core {
namespace {

// Words laid end to end from time 0, each with its own duration.
RecognizedSegment segment_of(const std::vector<std::pair<std::string, double>>& words) {
  RecognizedSegment s;
  s.speaker = "S1";
  std::vector<RecognizedWord> list;
  double t = 0.0;
  for (const auto& [text, duration] : words) {
    list.push_back({text, 0.9f, t, t + duration});
    s.text += text;
    t += duration;
  }
  s.words = list;
  s.start = 0.0;
  s.end = t;
  return s;
}

std::vector<std::string> texts(const std::vector<RecognizedSegment>& segments) {
  std::vector<std::string> out;
  for (const auto& s : segments) out.push_back(s.text);
  return out;
}

TEST(JapaneseLineSplitting, VisibleCharacters) {
  EXPECT_EQ(count_visible_chars("今日は、いい天気。"), 7u);
  EXPECT_EQ(count_visible_chars(" a！b，c？ \u3000"), 3u);
  EXPECT_EQ(count_visible_chars(""), 0u);
}

TEST(JapaneseLineSplitting, WhereLinesAreClosed) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, double>> words;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {"18 visible characters stay whole", {{"あいうえおかき", 1.0}, {"くけこさしすせ", 1.0}, {"そたちつ", 1.0}}, {"あいうえおかきくけこさしすせそたちつ"}},
      {"cut after a pause once the line has 5",
       {{"あいうえお", 0.5}, {"かきくけこ", 0.2}, {"さしすせそ", 0.2}, {"たちつてと", 0.2}},
       {"あいうえお", "かきくけこさしすせそたちつてと"}},
      {"a line of 4 is not closed", {{"あいうえ", 1.0}, {"おかきくけ", 1.0}, {"こさしすせそたちつて", 0.1}},
       {"あいうえおかきくけ", "こさしすせそたちつて"}},
      {"never in front of は", {{"わたしたち", 1.0}, {"は", 1.0}, {"がくせいです", 0.1}, {"よろしくおねがい", 0.1}},
       {"わたしたちは", "がくせいですよろしくおねがい"}},
      {"punctuation is not counted", {{"あい、。", 1.0}, {"うえ", 0.1}, {"おかきくけこさしすせそたち", 0.1}},
       {"あい、。うえおかきくけこさしすせそたち"}},
      {"negative durations count as 0", {{"あいうえおか", 1.0}, {"きくけこさし", -0.5}, {"すせそたちつて", 0.1}},
       {"あいうえおか", "きくけこさしすせそたちつて"}},
  };
  for (const Case& c : cases) EXPECT_EQ(texts(split_segment_into_lines(segment_of(c.words), "ja")), c.lines) << c.name;
}

TEST(JapaneseLineSplitting, RebuiltSegmentsTakeTheirWordsTimesAndSpeaker) {
  RecognizedSegment s = segment_of({{"あいうえおかきくけこ", 0.1}, {" ", 2.0}, {"さしすせそたちつてと", 0.2}});
  s.start = 5.0;  // the segment's own times and text are not used once it is rebuilt
  s.text = "あいうえおかきくけこ さしすせそたちつてと";
  const auto lines = split_segment_into_lines(s, "ja");
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].text, "あいうえおかきくけこさしすせそたちつてと");
  EXPECT_EQ(lines[0].speaker, "S1");
  EXPECT_EQ(lines[0].start, 0.0);
  EXPECT_DOUBLE_EQ(lines[0].end, 2.3);
  ASSERT_TRUE(lines[0].words);
  EXPECT_EQ(lines[0].words->size(), 2u);  // the blank word belongs to no line

  RecognizedSegment backwards = segment_of({{"あいうえおかきくけこ", 1.0}, {"さしすせそたちつてと", 1.0}});
  (*backwards.words)[1].start = 3.0;
  (*backwards.words)[1].end = 1.0;  // a word that ends before it starts: the line ends at its start
  (*backwards.words)[0].end = 0.1;
  const auto rebuilt = split_segment_into_lines(backwards, "ja");
  ASSERT_EQ(rebuilt.size(), 1u);
  EXPECT_EQ(rebuilt[0].end, 1.0);
}

TEST(JapaneseLineSplitting, SegmentsWithoutWordsOrWithBlankWordsStayAsTheyAre) {
  RecognizedSegment no_words;
  no_words.text = std::string(60, 'x');
  EXPECT_EQ(split_segment_into_lines(no_words, "ja"), std::vector<RecognizedSegment>{no_words});
  RecognizedSegment empty_words = no_words;
  empty_words.words = std::vector<RecognizedWord>{};
  EXPECT_EQ(split_segment_into_lines(empty_words, "ja"), std::vector<RecognizedSegment>{empty_words});
  RecognizedSegment blank = no_words;
  blank.words = std::vector<RecognizedWord>{{" ", std::nullopt, 0, 1}, {"\t", std::nullopt, 1, 2}};
  EXPECT_EQ(split_segment_into_lines(blank, "ja"), std::vector<RecognizedSegment>{blank});

  const std::vector<RecognizedSegment> list = {segment_of({{"あいうえお", 1.0}, {"かきくけこさしすせそたちつてと", 0.1}}), no_words};
  EXPECT_EQ(texts(split_segments_into_lines(list, "ja")),
            (std::vector<std::string>{"あいうえお", "かきくけこさしすせそたちつてと", no_words.text}));
}

}  // namespace
}  // namespace veltra::core
