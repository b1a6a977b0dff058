#include "veltra/base/text/text.hpp"

#include <string>

#include <gtest/gtest.h>

namespace veltra::base {
namespace {

struct NormalizeCase {
  std::string text;
  std::string expected;
};

TEST(NormalizeChineseTranscriptText, OnlyChineseAndAutoLanguagesAreProcessed) {
  const std::string text = "第一，我们 A I 共 三 个";
  const std::string processed = "第1我们 AI 共 3 个";
  struct Case {
    std::string language;
    bool processed;
  };
  const Case cases[] = {
      {"zh", true},     {"cn", true},         {"zh-cn", true},   {"auto", true},
      {" ZH-CN ", true}, {"Auto", true},      {"\u3000ZH\t", true}, {"CN", true},
      {"en", false},    {"ja", false},        {"zh_CN", false},  {"zh-TW", false},
      {"", false},      {"zh-hans", false},   {"z h", false},    {"chinese", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_chinese_transcript_text(text, c.language), c.processed ? processed : text)
        << "language '" << c.language << "'";
  }
}

TEST(NormalizeChineseTranscriptText, OtherLanguagesKeepTheTextByteForByte) {
  const std::string ill_formed = "A I \xFF 一";
  EXPECT_EQ(normalize_chinese_transcript_text(ill_formed, "en"), ill_formed);
  EXPECT_EQ(normalize_chinese_transcript_text(ill_formed, "zh"), "AI \uFFFD 1");
}

TEST(NormalizeChineseTranscriptText, EmptyTextStaysEmpty) {
  for (const char* language : {"zh", "cn", "zh-cn", "auto", "en", ""}) {
    EXPECT_EQ(normalize_chinese_transcript_text("", language), "") << language;
  }
}

TEST(NormalizeChineseTranscriptText, JoinsSpelledOutLettersAndDigits) {
  const NormalizeCase cases[] = {
      {"word A", "wordA"},
      {"A I", "AI"},
      {"2 0 2 4", "2024"},
      {"GPT 4", "GPT4"},
      {"iPhone 15", "iPhone 15"},
      {"4 GPT", "4 GPT"},
      {"用 A I 做", "用 AI 做"},
      {"A  I", "A  I"},                       // two spaces
      {"A\u3000I", "A\u3000I"},               // only U+0020 joins
      {"Ａ Ｉ", "Ａ Ｉ"},                     // full-width letters are not ASCII
      {"a b c d", "abcd"},
      {"a b cd", "ab cd"},
      {"A", "A"},
      {"A ", "A "},
      {" A", " A"},
      {"版本 1.0 发布", "版本 1.0 发布"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_chinese_transcript_text(c.text, "zh"), c.expected) << c.text;
  }
}

TEST(NormalizeChineseTranscriptText, WritesOrdinalsAndIsolatedDigits) {
  const NormalizeCase cases[] = {
      {"第一，我们", "第1我们"},
      {"第一", "第1"},
      {"第二。", "第2。"},
      {"第十", "第十"},                       // 十 has no digit value
      {"第一个", "第一个"},                   // the digit is not followed by a boundary
      {"共 三 个", "共 3 个"},
      {"三十", "三十"},
      {"一二", "一二"},
      {"一", "1"},
      {"两", "2"},
      {"零、一、二", "0、1、2"},
      {"一.五", "1.5"},
      {"〇", "〇"},
      {"四\u3000五", "4\u30005"},
      {"一起", "一起"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_chinese_transcript_text(c.text, "zh"), c.expected) << c.text;
  }
}

TEST(NormalizeChineseTranscriptText, DropsTheCommaAfterALoneDigit) {
  const NormalizeCase cases[] = {
      {"1，2，3", "123"},
      {"1,2,3", "123"},
      {"版本 1，发布", "版本 1发布"},
      {"10，", "10，"},
      {"第3，然后", "第3然后"},
      {"a1，b", "a1，b"},
      {"1、2", "1、2"},                       // only commas are dropped
      {"一，二，三", "123"},                  // digits written first, then their commas dropped
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_chinese_transcript_text(c.text, "zh"), c.expected) << c.text;
  }
}

TEST(NormalizeChineseTranscriptText, DropsTheClosingQuoteAfterAFullStopBeforeASpace) {
  const NormalizeCase cases[] = {
      {"他说：“好。” 然后", "他说：“好。 然后"},
      {"他说：“好。”", "他说：“好。”"},       // at the very end the pair stays
      {"好。”然后", "好。”然后"},
      {"好。” 是。” 嗯", "好。 是。 嗯"},
      {"好。”” 然后", "好。”” 然后"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(normalize_chinese_transcript_text(c.text, "zh"), c.expected) << c.text;
  }
}

TEST(NormalizeChineseTranscriptText, KeepsOtherTextUnchanged) {
  const std::string texts[] = {"今天天气很好。", "😀 emoji 👨‍👩‍👧", "e\u0301", "价格是 3.5 元"};
  for (const auto& text : texts) {
    EXPECT_EQ(normalize_chinese_transcript_text(text, "zh"), text) << text;
  }
}

TEST(CnSpokenDigitToAscii, CoversExactlyTheElevenDigits) {
  const std::pair<char32_t, char> digits[] = {
      {U'零', '0'}, {U'一', '1'}, {U'二', '2'}, {U'两', '2'}, {U'三', '3'}, {U'四', '4'},
      {U'五', '5'}, {U'六', '6'}, {U'七', '7'}, {U'八', '8'}, {U'九', '9'},
  };
  for (const auto& [c, digit] : digits) {
    EXPECT_EQ(cn_spoken_digit_to_ascii(c), digit) << uint32_t{c};
  }
  for (char32_t c : {U'〇', U'十', U'百', U'千', U'万', U'亿', U'壹', U'1', U'１', U'a'}) {
    EXPECT_EQ(cn_spoken_digit_to_ascii(c), std::nullopt) << uint32_t{c};
  }
}

TEST(IsCnDigitBoundary, BoundariesAreOutsideWhiteSpaceAndFiveMarks) {
  EXPECT_TRUE(is_cn_digit_boundary(std::nullopt));
  for (char32_t c : {U',', U'.', U'、', U'。', U'，', U' ', U'\t', U'\n', U'\u3000', U'\u00A0',
                     U'\u2028'}) {
    EXPECT_TRUE(is_cn_digit_boundary(c)) << uint32_t{c};
  }
  for (char32_t c : {U'；', U'！', U'？', U'：', U'．', U'\u200B', U'a', U'1', U'第', U'”'}) {
    EXPECT_FALSE(is_cn_digit_boundary(c)) << uint32_t{c};
  }
}

TEST(OptionalNonemptyText, BlankTextsBecomeNone) {
  struct Case {
    std::optional<std::string> text;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"", std::nullopt},
      {"  ", std::nullopt},
      {"\u3000\t\n", std::nullopt},
      {" a ", " a "},                         // returned unchanged, blanks included
      {"a", "a"},
      {"\u200B", "\u200B"},                   // zero-width space is not white space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(optional_nonempty_text(c.text), c.expected) << c.text.value_or("<none>");
  }
}

TEST(TrimAsciiSpace, OnlyAsciiWhiteSpaceIsTrimmed) {
  struct Case {
    std::string text;
    std::string both, start, end;
  };
  for (const Case& c : {
           Case{" \t\n\v\f\ra b\r\n", "a b", "a b\r\n", " \t\n\v\f\ra b"},
           Case{"", "", "", ""},
           Case{" \t ", "", "", ""},
           // U+00A0 and U+3000 are not ASCII white space and stay.
           Case{"\u00a0x\u3000", "\u00a0x\u3000", "\u00a0x\u3000", "\u00a0x\u3000"},
       }) {
    EXPECT_EQ(trim_ascii_space(c.text), c.both) << c.text;
    EXPECT_EQ(trim_ascii_space_start(c.text), c.start) << c.text;
    EXPECT_EQ(trim_ascii_space_end(c.text), c.end) << c.text;
  }
}

}  // namespace
}  // namespace veltra::base
