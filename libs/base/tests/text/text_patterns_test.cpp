// The shared patterns compile and carry their Unicode meanings; the wrapper searches, captures and
// replaces; first accesses from many threads compile a pattern once.
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/text/text_patterns.hpp"

namespace veltra::base {
namespace {

using P = SharedPattern;

// The texts of every match of `pattern` in `subject`.
std::vector<std::string> matches(P pattern, std::string_view subject) {
  std::vector<std::string> out;
  for (const TextMatch& m : shared_pattern(pattern).find_all(subject)) out.emplace_back(m.group());
  return out;
}

TEST(TextPatterns, EveryPatternCompiles) {
  for (int i = 0; i <= static_cast<int>(P::STORE_FILENAME_RE); ++i) {
    const auto name = static_cast<P>(i);
    SCOPED_TRACE(std::string(shared_pattern_name(name)));
    EXPECT_EQ(shared_pattern(name).text(), shared_pattern_text(name));
  }
  EXPECT_EQ(shared_pattern_name(P::CN_NUMERAL_RUN_RE), "CN_NUMERAL_RUN_RE");
  EXPECT_EQ(shared_pattern_name(P::STORE_FILENAME_RE), "STORE_FILENAME_RE");
  EXPECT_EQ(shared_pattern_text(P::LIANG_LIANG_RE), "两\\s*两");
}

TEST(TextPatterns, EnglishNumberWordsIsBuiltFromItsTemplate) {
  const std::string_view text = shared_pattern_text(P::ENGLISH_NUMBER_WORDS_RE);
  EXPECT_EQ(text.size(), 706u);
  EXPECT_TRUE(text.starts_with(R"((?i)\b(?:a[\s-]+hundred|(?:zero|one|two|)"));
  EXPECT_TRUE(text.ends_with(R"(eighty|ninety))*)?\b)"));
  EXPECT_EQ(matches(P::ENGLISH_NUMBER_WORDS_RE, "about Two Hundred and five point three people"),
            (std::vector<std::string>{"Two Hundred and five point three"}));
  EXPECT_EQ(matches(P::ENGLISH_NUMBER_WORDS_RE, "a hundred, someone"), (std::vector<std::string>{"a hundred"}));
}

TEST(TextPatterns, UnicodeDigitsSpacesAndWordBoundaries) {
  EXPECT_EQ(matches(P::NUMBER_TIMES_RE, "2 x and 2.5 X, not 2x or 22 xl"), (std::vector<std::string>{"2 x", "2.5 X"}));
  EXPECT_EQ(matches(P::NUMBER_TIMES_RE, "\xEF\xBC\x95 x"), (std::vector<std::string>{"\xEF\xBC\x95 x"}));  // full-width 5
  EXPECT_EQ(matches(P::NUMBER_SPACE_UNIT_RE, "5 GB and 3 fps, not 5GB"), (std::vector<std::string>{"5 GB", "3 fps"}));
  // 约 and 5 are both word characters: no boundary between them.
  EXPECT_TRUE(matches(P::NUMBER_SPACE_UNIT_RE, "约5 GB").empty());
  EXPECT_EQ(matches(P::NUMBER_SPACE_UNIT_RE, "约 5\xE3\x80\x80GB"), (std::vector<std::string>{"5\xE3\x80\x80GB"}));  // ideographic space
  EXPECT_EQ(matches(P::CN_NUMERAL_RUN_RE, "第三十5集和2"), (std::vector<std::string>{"三十5"}));
  EXPECT_EQ(matches(P::HAN_SPACED_NUMBER_MEASURE_RE, "共 3 个"), (std::vector<std::string>{"共 3 个"}));
  EXPECT_TRUE(matches(P::HAN_SPACED_NUMBER_MEASURE_RE, "共3个").empty());
  EXPECT_EQ(matches(P::GERMAN_GROESS_SPLIT_RE, "GRÖß e"), (std::vector<std::string>{"GRÖß e"}));
}

TEST(TextPatterns, RedactionPatterns) {
  EXPECT_EQ(matches(P::WEB_ADDRESS_RE, "see HTTPS://a.b/c?d=1 <http://x/y> 'http://q' \"https://r\""),
            (std::vector<std::string>{"HTTPS://a.b/c?d=1", "http://x/y", "http://q", "https://r"}));
  EXPECT_EQ(matches(P::SENSITIVE_FIELD_RE, "GET /\nCookie: a=b; c=d\nnext"), (std::vector<std::string>{"Cookie: a=b; c=d"}));
  EXPECT_EQ(matches(P::SENSITIVE_FIELD_RE, "x access_token=abc def"), (std::vector<std::string>{"access_token=abc def"}));
  EXPECT_EQ(matches(P::DUMP_FILE_RE, "wrote /tmp/page_1.DUMP now"), (std::vector<std::string>{"/tmp/page_1.DUMP"}));
  // Ill-formed UTF-8 in the subject does not stop the search.
  EXPECT_EQ(matches(P::WEB_ADDRESS_RE, "\xFF https://a \xFE"), (std::vector<std::string>{"https://a"}));
}

TEST(TextPatterns, AnchorsCapturesAndNamedGroups) {
  const TextPattern& store = shared_pattern(P::STORE_FILENAME_RE);
  for (std::string_view accepted : {"prefs.json", "a-b_c", "A1"}) EXPECT_TRUE(store.is_match(accepted)) << accepted;
  for (std::string_view refused : {"a.b.c", ".json", "a b", "prefs.json\n", ""}) EXPECT_FALSE(store.is_match(refused)) << refused;

  const TextPattern& word = shared_pattern(P::GERMAN_NICHT_WORD_RE);
  auto whole = word.find("kannnicht,");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->group(1), "kann");
  EXPECT_EQ(whole->group(3), ",");
  EXPECT_FALSE(word.is_match("ich kannnicht"));
  EXPECT_EQ(matches(P::GERMAN_NICHT_SUFFIX_RE, "ich kannnicht gehen"), (std::vector<std::string>{"kannnicht"}));

  const TextPattern& umlaut = shared_pattern(P::GERMAN_SPACED_UMLAUT_RE);
  auto spaced = umlaut.find("gr \xC3\xB6 sse");
  ASSERT_TRUE(spaced);
  EXPECT_EQ(spaced->group(umlaut.group_number("special")), "\xC3\xB6");
  EXPECT_EQ(spaced->group(umlaut.group_number("left")), "r");
  EXPECT_EQ(umlaut.group_number("missing"), std::string_view::npos);

  const TextPattern& script = shared_pattern(P::NEXT_DATA_SCRIPT_RE);
  auto data = script.find("<script id=\"__NEXT_DATA__\" type=\"x\">{\"a\":\n1}</script><script>b</script>");
  ASSERT_TRUE(data);
  EXPECT_EQ(data->group(1), "{\"a\":\n1}");

  auto decimal = shared_pattern(P::CN_POINT_DECIMAL_RE).find("点五");
  ASSERT_TRUE(decimal);
  EXPECT_FALSE(decimal->matched(1));
  EXPECT_EQ(decimal->start(1), std::string_view::npos);
  EXPECT_EQ(decimal->group(2), "五");
}

TEST(TextPatterns, ReplaceAll) {
  const TextPattern& percent = shared_pattern(P::REPEATED_PERCENT_RE);
  EXPECT_EQ(percent.replace_all("50%% and 3％％％ and 1%", [](const TextMatch&) { return std::string("%"); }),
            "50% and 3% and 1%");
  auto empty = TextPattern::compile("x*");
  ASSERT_TRUE(empty);
  EXPECT_EQ(empty->replace_all("a\xC3\xA9x", [](const TextMatch& m) { return "[" + std::string(m.group()) + "]"; }),
            "[]a[]\xC3\xA9[x][]");
  EXPECT_FALSE(TextPattern::compile("(unclosed"));
}

TEST(TextPatterns, ConcurrentFirstAccessCompilesOnce) {
  std::vector<const TextPattern*> seen(16);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < seen.size(); ++i) {
    threads.emplace_back([&seen, i] { seen[i] = &shared_pattern(P::BET_ROUND_RE); });
  }
  for (std::thread& t : threads) t.join();
  EXPECT_EQ(std::set<const TextPattern*>(seen.begin(), seen.end()).size(), 1u);
  EXPECT_EQ(matches(P::BET_ROUND_RE, "a 3-bet and Four bid"), (std::vector<std::string>{"3-bet", "Four bid"}));
}

}  // namespace
}  // namespace veltra::base
