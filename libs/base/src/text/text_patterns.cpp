// PCRE2 wrapper and the table of shared patterns.
#define PCRE2_CODE_UNIT_WIDTH 8
#include "veltra/base/text/text_patterns.hpp"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <mutex>

#include <fmt/format.h>
#include <pcre2.h>

namespace veltra::base {

struct TextPattern::Compiled {
  pcre2_code* code = nullptr;
  ~Compiled() { pcre2_code_free(code); }
};

namespace {

struct PatternEntry {
  std::string_view name;
  std::string_view text;
};

constexpr std::size_t pattern_count = static_cast<std::size_t>(SharedPattern::STORE_FILENAME_RE) + 1;

// In the order of SharedPattern.
constexpr std::array<PatternEntry, pattern_count> pattern_table{{
    {"CN_NUMERAL_RUN_RE", R"re((?:[〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億\d])*[〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億](?:[〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億\d])*)re"},
    {"CN_POINT_DECIMAL_RE", R"re(([〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億\d]+)?点([〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億\d]+))re"},
    {"CN_SPACED_POINT_DECIMAL_RE", R"re(([〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億\d]+)\s*点\s*([〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億\d]+))re"},
    {"CN_FRACTION_RE", R"re(((?:[〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億点\d]\s*)+)\s*分\s*之\s*((?:[〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億点\d]\s*)+))re"},
    {"CN_PERCENT_RE", R"re(百分之\s*([〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億点\d\.\s]+))re"},
    {"CN_RANGE_WITH_UNIT_RE", R"re(([〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億点\d]+)\s*到\s*([〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億点\d]+)\s*(G|GB|GiB|M|MB|MiB|K|KB|KiB|T|TB|TiB|B|W|V|A|Hz|kHz|KHz|MHz|GHz|fps|FPS|px|PX)\b)re"},
    {"CN_NUMERAL_BEFORE_NUMBER_RE", R"re(([〇零一二两三四五六七八九十百千万亿兆廿卅壹貳參肆伍陸柒捌玖拾佰仟萬億点]+)\s+(\d+(?:\.\d+)?(?:[A-Za-z%％]+)?))re"},
    {"NUMBER_OVER_CN_TEN_RE", R"re((\d+(?:\.\d+)?)\s*/\s*(十|百|千))re"},
    {"CN_ONE_IDIOM_RE", R"re(一样|一\s*次\s*性|一\s*(?:两|二)\s*个|一\s*个)re"},
    {"NUMBER_MEASURE_WORD_RE", R"re((\d+(?:\.\d+)?)(个|位|名|条|张|张卡|卡|块|台|部|只|件|次|遍|段|句|行|列|篇|章|页|本|集|帧|秒|分钟|小时|天|周|月|年|字节|比特|瓦|度|米|克|斤|升))re"},
    {"HAN_SPACED_NUMBER_MEASURE_RE", R"re(([\p{Han}])\s*(\d+(?:\.\d+)?\s+(?:个|位|名|条|张|张卡|卡|块|台|部|只|件|次|遍|段|句|行|列|篇|章|页|本|集|帧|秒|分钟|小时|天|周|月|年|字节|比特|瓦|度|米|克|斤|升)))re"},
    {"LIANG_LIANG_RE", R"re(两\s*两)re"},
    {"CN_DIGIT_DIGIT_TEN_RE", R"re(([一二两三四五六七八九])\s*([一二两三四五六七八九])\s*十\s*(\S))re"},
    {"CN_DIGIT_PAIR_RE", R"re(((?:(?:[一二两三四五六七八九]\s*)?百\s*(?:(?:[一二两三四五六七八九]\s*)?十\s*)?|(?:[一二两三四五六七八九]\s*)?十\s*)?)([一二两三四五六七八九])\s*([一二两三四五六七八九])\s*(\S))re"},
    {"CN_HUNDRED_DIGIT_PAIR_TEN_RE", R"re(([一二两三四五六七八九])\s*百\s*([一二两三四五六七八九])\s*([一二两三四五六七八九])\s*十\s*(\S))re"},
    {"DASH_BEFORE_DIGIT_RE", R"re(([\p{Han}A-Za-z0-9])\s*-(\d))re"},
    {"CN_NEGATIVE_NUMBER_RE", R"re(负\s*的?\s*(\d+(?:\.\d+)?(?:%|％)?))re"},
    {"REPEATED_PERCENT_RE", R"re([%％]{2,})re"},
    {"CN_ONE_WITH_UNIT_RE", R"re(一(摄氏度|华氏度|瓦特|毫米|厘米|千米|公里|分钟|小时|公斤|千克|毫克|毫升|平方|立方|像素|安培|伏特|欧姆|赫兹|兆赫|千赫|英寸|fps|px|秒|瓦|米|克|升|帧|度|寸|斤))re"},
    {"CN_APPROXIMATE_NUMBER_RE", R"re((?:[〇零一二两兩三四五六七八九十百千万萬亿億兆廿卅壹貳參肆伍陸柒捌玖拾佰仟]\s*)*几(?:\s*[十百千万萬亿億兆]+)*)re"},
    {"NUMBER_SPACE_UNIT_RE", R"re(\b(\d+(?:\.\d+)?)\s+(G|GB|GiB|M|MB|MiB|K|KB|KiB|T|TB|TiB|B|W|V|A|Hz|kHz|KHz|MHz|GHz|fps|FPS|px|PX)\b)re"},
    {"NUMBER_RANGE_WITH_UNIT_RE", R"re(\b(\d+(?:\.\d+)?)\s*-\s*(\d+(?:\.\d+)?)\s*(G|GB|GiB|M|MB|MiB|K|KB|KiB|T|TB|TiB|B|W|V|A|Hz|kHz|KHz|MHz|GHz|fps|FPS|px|PX)\b)re"},
    {"ARABIC_RANGE_WITH_UNIT_RE", R"re(\b(\d+(?:\.\d+)?)\s*-\s*(\d+(?:\.\d+)?)\s*(G|GB|GiB|M|MB|MiB|K|KB|KiB|T|TB|TiB|B|W|V|A|Hz|kHz|KHz|MHz|GHz|fps|FPS|px|PX)\b)re"},
    {"MODEL_NAME_NUMBER_RE", R"re(\b(BF|FP|INT|Int|Uint|UInt|Qwen|GPT|S|H|H\.|V|V\.|L|L\.)\s+(\d+)\b)re"},
    {"YEAR_DIGITS_SPLIT_RE", R"re(\b(\d{1,3})\s+(\d{1,3})\s*年)re"},
    {"GERMAN_NICHT_SUFFIX_RE", R"re(\b(\p{Latin}{3,})(nicht)\b)re"},
    {"GERMAN_NICHT_WORD_RE", R"re(^(\p{Latin}{3,})(nicht)(\p{P}*)$)re"},
    {"GERMAN_GROESS_SPLIT_RE", R"re((?i)\b(größ)[ \t]+(e|er)\b)re"},
    {"GERMAN_SPACED_UMLAUT_RE", R"re((?P<left>\p{Latin})\s+(?P<special>[äöüßÄÖÜẞ])\s+(?P<right>\p{Latin}))re"},
    {"NUMBER_TIMES_RE", R"re((?i)\b(\d+(?:\.\d+)?)\s+x\b)re"},
    {"NUMBER_THOUSAND_RE", R"re((?i)\b(\d+(?:\.\d+)?)\s+k\b)re"},
    {"NUMBER_PERCENT_WORD_RE", R"re((?i)\b(\d+(?:\.\d+)?)\s+(?:percent|percentage)\b)re"},
    {"PERCENT_BEFORE_LETTER_RE", R"re(%(?P<next>[A-Za-z]))re"},
    {"BET_ROUND_RE", R"re((?i)\b(three|four|five|3|4|5)[\s-]+(?:bet|bid|bit)\b)re"},
    {"ENGLISH_NUMBER_WORDS_RE", {}},  // built from its template at first use
    {"NUMBER_FOLLOWER_WORD_RE", R"re((?i)^\s*(?:%|percent(?:age)?\b|k\b|x\b|dollars?\b|cents?\b|big\s+blinds?\b|blinds?\b|bb\b|bets?\b|bits?\b|bytes?\b|seconds?\b|minutes?\b|hours?\b|players?\b|hands?\b|cards?\b|sims?\b|times?\b))re"},
    {"NEXT_DATA_SCRIPT_RE", R"re((?s)<script\b[^>]*\bid=["']__NEXT_DATA__["'][^>]*>(.*?)</script>)re"},
    {"WEB_ADDRESS_RE", R"re((?i)https?://[^\s<>\"']+)re"},
    {"SENSITIVE_FIELD_RE", R"re((?i)(authorization|cookie|set-cookie|access_token|refresh_token|po_token|password|token)\s*[:=].*)re"},
    {"DUMP_FILE_RE", R"re((?i)[^\s\"'<>]*\.dump)re"},
    {"STORE_FILENAME_RE", R"re(^[a-zA-Z0-9_-]+(\.[a-zA-Z0-9]+)?$)re"},
}};

// The numbers in words that ENGLISH_NUMBER_WORDS_RE accepts, inserted twice into its template.
constexpr std::string_view english_number_words =
    "zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|"
    "sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety|hundred|"
    "thousand|million|billion";
constexpr std::string_view english_number_words_template = R"re((?i)\b(?:a[\s-]+hundred|(?:{words}))(?:[\s-]+(?:and[\s-]+)?(?:{words}))*(?:[\s-]+point(?:[\s-]+(?:zero|one|two|three|four|five|six|seven|eight|nine|ten|eleven|twelve|thirteen|fourteen|fifteen|sixteen|seventeen|eighteen|nineteen|twenty|thirty|forty|fifty|sixty|seventy|eighty|ninety))*)?\b)re";

const std::string& english_number_words_pattern() {
  static const std::string text = [] {
    std::string out;
    std::string_view rest = english_number_words_template;
    constexpr std::string_view slot = "{words}";
    for (std::size_t at = rest.find(slot); at != std::string_view::npos; at = rest.find(slot)) {
      out += rest.substr(0, at);
      out += english_number_words;
      rest.remove_prefix(at + slot.size());
    }
    out += rest;
    return out;
  }();
  return text;
}

std::string pcre2_error_text(int code) {
  PCRE2_UCHAR buffer[256];
  const int n = pcre2_get_error_message(code, buffer, sizeof buffer);
  if (n < 0) return fmt::format("PCRE2 error {}", code);
  return std::string(reinterpret_cast<const char*>(buffer), static_cast<std::size_t>(n));
}

// Length of the UTF-8 character that starts at `subject[at]` (1 for a stray byte).
std::size_t character_length(std::string_view subject, std::size_t at) {
  const unsigned char c = static_cast<unsigned char>(subject[at]);
  std::size_t n = c < 0x80 ? 1 : c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
  return std::min(n, subject.size() - at);
}

}  // namespace

bool TextMatch::matched(std::size_t group) const {
  return group < group_count() && offsets_[2 * group] != std::string_view::npos;
}

std::size_t TextMatch::start(std::size_t group) const {
  return matched(group) ? offsets_[2 * group] : std::string_view::npos;
}

std::size_t TextMatch::end(std::size_t group) const {
  return matched(group) ? offsets_[2 * group + 1] : std::string_view::npos;
}

std::string_view TextMatch::group(std::size_t group) const {
  if (!matched(group)) return {};
  return subject_.substr(offsets_[2 * group], offsets_[2 * group + 1] - offsets_[2 * group]);
}

Result<TextPattern> TextPattern::compile(std::string_view pattern) {
  int error = 0;
  PCRE2_SIZE error_offset = 0;
  pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern.data()), pattern.size(),
                                   PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF | PCRE2_DOLLAR_ENDONLY, &error,
                                   &error_offset, nullptr);
  if (code == nullptr) {
    return fail(fmt::format("regex parse error at offset {}: {}", error_offset, pcre2_error_text(error)));
  }
  auto compiled = std::make_shared<Compiled>();
  compiled->code = code;
  // Machine-code compilation only speeds matching up; without it the interpreter gives the same results.
  pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  return TextPattern(std::move(compiled), std::string(pattern));
}

std::optional<TextMatch> TextPattern::find(std::string_view subject, std::size_t start) const {
  if (start > subject.size()) return std::nullopt;
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> data(
      pcre2_match_data_create_from_pattern(compiled_->code, nullptr), &pcre2_match_data_free);
  if (!data) return std::nullopt;
  const int rc = pcre2_match(compiled_->code, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), start, 0,
                             data.get(), nullptr);
  if (rc < 0) return std::nullopt;  // no match (or a resource limit, which counts as none)
  const std::size_t pairs = pcre2_get_ovector_count(data.get());
  const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(data.get());
  std::vector<std::size_t> offsets(2 * pairs);
  for (std::size_t i = 0; i < 2 * pairs; ++i) {
    offsets[i] = ovector[i] == PCRE2_UNSET ? std::string_view::npos : ovector[i];
  }
  return TextMatch(subject, std::move(offsets));
}

std::vector<TextMatch> TextPattern::find_all(std::string_view subject) const {
  std::vector<TextMatch> matches;
  std::size_t at = 0;
  while (at <= subject.size()) {
    std::optional<TextMatch> m = find(subject, at);
    if (!m) break;
    at = m->end();
    if (m->end() == m->start()) {
      if (at >= subject.size()) {
        matches.push_back(std::move(*m));
        break;
      }
      at += character_length(subject, at);
    }
    matches.push_back(std::move(*m));
  }
  return matches;
}

std::string TextPattern::replace_all(std::string_view subject,
                                     const std::function<std::string(const TextMatch&)>& replacement) const {
  std::string out;
  std::size_t copied = 0;
  for (const TextMatch& m : find_all(subject)) {
    out.append(subject.substr(copied, m.start() - copied));
    out += replacement(m);
    copied = m.end();
  }
  out.append(subject.substr(copied));
  return out;
}

std::size_t TextPattern::group_number(std::string_view name) const {
  const std::string key(name);
  const int n = pcre2_substring_number_from_name(compiled_->code, reinterpret_cast<PCRE2_SPTR>(key.c_str()));
  return n < 0 ? std::string_view::npos : static_cast<std::size_t>(n);
}

std::string_view shared_pattern_text(SharedPattern name) {
  if (name == SharedPattern::ENGLISH_NUMBER_WORDS_RE) return english_number_words_pattern();
  return pattern_table[static_cast<std::size_t>(name)].text;
}

std::string_view shared_pattern_name(SharedPattern name) { return pattern_table[static_cast<std::size_t>(name)].name; }

const TextPattern& shared_pattern(SharedPattern name) {
  static std::array<std::once_flag, pattern_count> once;
  static std::array<std::optional<TextPattern>, pattern_count> compiled;
  const auto i = static_cast<std::size_t>(name);
  std::call_once(once[i], [&] {
    Result<TextPattern> pattern = TextPattern::compile(shared_pattern_text(name));
    if (!pattern) {
      if (name == SharedPattern::STORE_FILENAME_RE) {
        std::fprintf(stderr, "Failed to compile filename regex pattern: %s\n", pattern.error().message.c_str());
      } else {
        std::fprintf(stderr, "called `Result::unwrap()` on an `Err` value: %s\n", pattern.error().message.c_str());
      }
      std::abort();
    }
    compiled[i] = std::move(*pattern);
  });
  return *compiled[i];
}

}  // namespace veltra::base
