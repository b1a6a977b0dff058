#include "veltra/base/text/unicode.hpp"

#include <set>
#include <string>

#include <gtest/gtest.h>

namespace veltra::base {
namespace {

// Every White_Space code point of the Unicode standard.
const std::set<char32_t> white_space = {
    0x0009, 0x000A, 0x000B, 0x000C, 0x000D, 0x0020, 0x0085, 0x00A0, 0x1680, 0x2000, 0x2001,
    0x2002, 0x2003, 0x2004, 0x2005, 0x2006, 0x2007, 0x2008, 0x2009, 0x200A, 0x2028, 0x2029,
    0x202F, 0x205F, 0x3000};

TEST(WhiteSpace, MatchesExactlyTheWhiteSpaceProperty) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    EXPECT_EQ(is_white_space(c), white_space.contains(c)) << std::hex << "U+" << uint32_t{c};
  }
}

TEST(WhiteSpace, LookalikesAndNonScalarsAreNotWhiteSpace) {
  // Zero-width space, byte-order mark, Mongolian vowel separator, word joiner, the C0 separators
  // that some libraries call "space", a surrogate and values beyond the code space.
  for (char32_t c : {0x200BU, 0xFEFFU, 0x180EU, 0x2060U, 0x001CU, 0x001FU, 0xD800U, 0x110000U,
                     0xFFFFFFFFU}) {
    EXPECT_FALSE(is_white_space(c)) << std::hex << uint32_t{c};
  }
}

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEnds) {
  struct Case {
    std::string text;
    std::string trimmed;
  };
  const Case cases[] = {
      {"", ""},
      {"   ", ""},
      {"abc", "abc"},
      {" \t\r\n abc \v\f", "abc"},
      {"\u3000中文\u3000", "中文"},
      {"\u0085\u00A0a b\u205F\u2028\u2029\u202F", "a b"},
      {"\u1680\u2000\u200A x \u3000y \u2007", "x \u3000y"},
      {"\u200Bzero\u200B", "\u200Bzero\u200B"},  // zero-width space is not white space
      {"\u3000\u3000", ""},
      {"\xFF abc \x80", "\xFF abc \x80"},  // ill-formed bytes are kept as they are
      {" \xE3\x80 ", "\xE3\x80"},          // a truncated U+3000 is not white space
      {std::string("\0 x\0", 4), std::string("\0 x\0", 4)},  // NUL is not white space
  };
  for (const auto& c : cases) {
    EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
  }
}

TEST(TrimWhiteSpace, ReturnsAViewIntoTheInput) {
  const std::string text = "\u3000 hi ";
  const std::string_view trimmed = trim_white_space(text);
  EXPECT_EQ(trimmed.data(), text.data() + 4);
  EXPECT_EQ(trimmed.size(), 2u);
}

struct LengthCase {
  std::string text;
  std::size_t scalars;
  std::size_t utf16_units;
};

TEST(TextLength, CountsScalarsAndUtf16Units) {
  const LengthCase cases[] = {
      {"", 0, 0},
      {"hello", 5, 5},
      {"中文字幕", 4, 4},
      {"e\u0301", 2, 2},                      // e + combining acute: two scalars
      {"\u00E9", 1, 1},                       // precomposed é
      {"\U0001F600", 1, 2},                   // emoji outside the BMP: one surrogate pair
      {"\U00020BB7", 1, 2},                   // CJK Extension B ideograph
      {"👨‍👩‍👧", 5, 8},                          // ZWJ family: 3 emoji + 2 ZWJ
      {"👍🏽", 2, 4},                            // emoji + skin-tone modifier
      {"🇨🇳", 2, 4},                            // flag: two regional indicators
      {"a中😀", 3, 4},
      {std::string("a\0b", 3), 3, 3},         // NUL is a scalar like any other
  };
  for (const auto& c : cases) {
    EXPECT_EQ(count_scalars(c.text), c.scalars) << c.text;
    EXPECT_EQ(utf16_length(c.text), c.utf16_units) << c.text;
    EXPECT_EQ(decode_utf8(c.text).size(), c.scalars) << c.text;
  }
}

// Ill-formed UTF-8: each maximal subpart stands for one U+FFFD.
struct InvalidCase {
  const char* name;
  std::string bytes;
  std::u32string decoded;
};

const InvalidCase invalid_cases[] = {
    {"stray continuation byte", "a\x80z", U"a\uFFFDz"},
    {"two stray continuation bytes", "\x80\xBF", U"\uFFFD\uFFFD"},
    {"truncated 3-byte sequence", "\xE4\xB8", U"\uFFFD"},
    {"truncated 3-byte sequence then ASCII", "\xE4\xB8z", U"\uFFFDz"},
    {"truncated 4-byte sequence", "\xF0\x9F\x98", U"\uFFFD"},
    {"lead byte then lead byte", "\xE4\xE4\xB8\xAD", U"\uFFFD中"},
    {"overlong slash", "\xC0\xAF", U"\uFFFD\uFFFD"},
    {"overlong 3-byte NUL", "\xE0\x80\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"encoded surrogate", "\xED\xA0\x80", U"\uFFFD\uFFFD\uFFFD"},
    {"above U+10FFFF", "\xF4\x90\x80\x80", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
    {"byte FF", "\xFF", U"\uFFFD"},
    {"byte F5", "\xF5\x80", U"\uFFFD\uFFFD"},
    {"lone lead at end", "ab\xC3", U"ab\uFFFD"},
};

TEST(InvalidUtf8, EachMaximalSubpartIsOneReplacementCharacter) {
  for (const auto& c : invalid_cases) {
    EXPECT_FALSE(is_valid_utf8(c.bytes)) << c.name;
    EXPECT_EQ(decode_utf8(c.bytes), c.decoded) << c.name;
    EXPECT_EQ(count_scalars(c.bytes), c.decoded.size()) << c.name;
    EXPECT_EQ(utf16_length(c.bytes), c.decoded.size()) << c.name;
    const std::string repaired = to_valid_utf8(c.bytes);
    EXPECT_EQ(repaired, encode_utf8(c.decoded)) << c.name;
    EXPECT_TRUE(is_valid_utf8(repaired)) << c.name;
    EXPECT_EQ(to_lower_full(c.bytes), to_lower_full(repaired)) << c.name;
  }
}

TEST(InvalidUtf8, WellFormedTextPassesThroughUnchanged) {
  const std::string texts[] = {"", "plain", "中文，标点。", "\U0010FFFF\uFFFD\uFEFF", "👨‍👩‍👧 e\u0301",
                               std::string("\0", 1)};
  for (const auto& text : texts) {
    EXPECT_TRUE(is_valid_utf8(text)) << text;
    EXPECT_EQ(to_valid_utf8(text), text) << text;
    EXPECT_EQ(encode_utf8(decode_utf8(text)), text) << text;
  }
}

TEST(EncodeUtf8, WritesNonScalarsAsReplacementCharacter) {
  EXPECT_EQ(encode_utf8(U"a\u00E9中\U0001F600"), "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80");
  const char32_t not_scalars[] = {0xD800, 0xDFFF, 0x110000, 0xFFFFFFFF};
  for (char32_t c : not_scalars) {
    EXPECT_EQ(encode_utf8(std::u32string_view(&c, 1)), "\uFFFD") << std::hex << uint32_t{c};
  }
}

TEST(ToLowerFull, AppliesFullRootLocaleLowerCasing) {
  struct Case {
    std::string text;
    std::string lower;
  };
  const Case cases[] = {
      {"", ""},
      {"Hello WORLD", "hello world"},
      {"ZH-CN", "zh-cn"},
      {"\u0130", "i\u0307"},            // İ: dotted capital I becomes i + combining dot above
      {"I", "i"},                        // root locale, not Turkish: no dotless ı
      {"ΑΣ", "ας"},                      // final sigma
      {"ΣΑ", "σα"},                      // initial sigma
      {"ΑΣΑ", "ασα"},                    // medial sigma
      {"ΟΔΟΣ ΟΔΟΣ.", "οδος οδος."},      // final before space and before punctuation
      {"Σ", "σ"},                        // a lone sigma is not final
      {"ÀÉÎ Ñ", "àéî ñ"},
      {"ＡＢＣ", "ａｂｃ"},                // full-width letters have case
      {"中文 😀 123", "中文 😀 123"},     // uncased text is unchanged
      {"\u212A", "k"},                   // Kelvin sign
      {"\U00010400", "\U00010428"},      // Deseret, outside the BMP
      {"\u1E9E", "\u00DF"},              // capital sharp s
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_lower_full(c.text), c.lower) << c.text;
  }
}

TEST(ToLowerFull, LongTextsKeepEveryCharacterAndSigmaContext) {
  // Long enough to be lower-cased in several pieces.
  std::string text;
  std::string expected;
  for (int i = 0; i < 200000; ++i) {
    text += "ΟΔΟΣ İ ";
    expected += "οδος i\u0307 ";
  }
  EXPECT_EQ(to_lower_full(text), expected);

  std::string unbroken(3000000, 'A');
  EXPECT_EQ(to_lower_full(unbroken), std::string(3000000, 'a'));
}

}  // namespace
}  // namespace veltra::base
