// The fixed regular expressions of the back end, compiled once per process and shared, and the small
// PCRE2 wrapper they are used through.
//
// Every pattern is compiled with UTF and Unicode properties: \d is any decimal digit (full-width
// included), \s any Unicode white space, \b a Unicode word boundary (Han characters are word
// characters), (?i) folds case by Unicode rules; `$` matches only at the very end of the text. A
// subject that is not valid UTF-8 is still searched: ill-formed bytes match nothing, the rest matches
// as usual.
//
// Invariants: a compiled pattern is read-only and safe to use from any number of threads at once
// (each search allocates its own match data). A shared pattern is compiled at its first access, once,
// even when threads race for it; patterns that nothing uses are never compiled. A shared pattern that
// fails to compile stops the process, since its text is fixed.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::base {

// One successful search: the spans of the whole match (group 0) and of the capture groups, as byte
// offsets into the subject, which the match borrows.
class TextMatch {
 public:
  TextMatch(std::string_view subject, std::vector<std::size_t> offsets)
      : subject_(subject), offsets_(std::move(offsets)) {}

  // Number of groups, group 0 included.
  std::size_t group_count() const { return offsets_.size() / 2; }
  // Whether `group` took part in the match.
  bool matched(std::size_t group) const;
  // Start and end (exclusive) byte offsets of `group`; npos when it did not take part.
  std::size_t start(std::size_t group = 0) const;
  std::size_t end(std::size_t group = 0) const;
  // The text of `group`; empty when it did not take part.
  std::string_view group(std::size_t group = 0) const;

 private:
  std::string_view subject_;
  std::vector<std::size_t> offsets_;
};

// A compiled pattern (UTF, Unicode properties, `$` only at the end).
class TextPattern {
 public:
  // Compiles `pattern`; the error names PCRE2's message and the offset where it failed.
  static Result<TextPattern> compile(std::string_view pattern);

  // The leftmost match that starts at or after byte `start` of `subject`; none when there is none.
  std::optional<TextMatch> find(std::string_view subject, std::size_t start = 0) const;
  // Every non-overlapping match, left to right (after an empty match the search moves on one
  // character).
  std::vector<TextMatch> find_all(std::string_view subject) const;
  // Whether the pattern matches anywhere in `subject`.
  bool is_match(std::string_view subject) const { return find(subject).has_value(); }
  // `subject` with every match replaced by what `replacement` returns for it.
  std::string replace_all(std::string_view subject,
                          const std::function<std::string(const TextMatch&)>& replacement) const;
  // The number of the group named `name`; npos when the pattern has no such group.
  std::size_t group_number(std::string_view name) const;

  const std::string& text() const { return text_; }

 private:
  struct Compiled;
  TextPattern(std::shared_ptr<const Compiled> compiled, std::string text)
      : compiled_(std::move(compiled)), text_(std::move(text)) {}

  std::shared_ptr<const Compiled> compiled_;
  std::string text_;
};

// The shared patterns, by name.
enum class SharedPattern {
  CN_NUMERAL_RUN_RE,
  CN_POINT_DECIMAL_RE,
  CN_SPACED_POINT_DECIMAL_RE,
  CN_FRACTION_RE,
  CN_PERCENT_RE,
  CN_RANGE_WITH_UNIT_RE,
  CN_NUMERAL_BEFORE_NUMBER_RE,
  NUMBER_OVER_CN_TEN_RE,
  CN_ONE_IDIOM_RE,
  NUMBER_MEASURE_WORD_RE,
  HAN_SPACED_NUMBER_MEASURE_RE,
  LIANG_LIANG_RE,
  CN_DIGIT_DIGIT_TEN_RE,
  CN_DIGIT_PAIR_RE,
  CN_HUNDRED_DIGIT_PAIR_TEN_RE,
  DASH_BEFORE_DIGIT_RE,
  CN_NEGATIVE_NUMBER_RE,
  REPEATED_PERCENT_RE,
  CN_ONE_WITH_UNIT_RE,
  CN_APPROXIMATE_NUMBER_RE,
  NUMBER_SPACE_UNIT_RE,
  NUMBER_RANGE_WITH_UNIT_RE,
  ARABIC_RANGE_WITH_UNIT_RE,
  MODEL_NAME_NUMBER_RE,
  YEAR_DIGITS_SPLIT_RE,
  GERMAN_NICHT_SUFFIX_RE,
  GERMAN_NICHT_WORD_RE,
  GERMAN_GROESS_SPLIT_RE,
  GERMAN_SPACED_UMLAUT_RE,
  NUMBER_TIMES_RE,
  NUMBER_THOUSAND_RE,
  NUMBER_PERCENT_WORD_RE,
  PERCENT_BEFORE_LETTER_RE,
  BET_ROUND_RE,
  ENGLISH_NUMBER_WORDS_RE,
  NUMBER_FOLLOWER_WORD_RE,
  NEXT_DATA_SCRIPT_RE,
  WEB_ADDRESS_RE,
  SENSITIVE_FIELD_RE,
  DUMP_FILE_RE,
  STORE_FILENAME_RE,
};

// The compiled shared pattern `name`; compiled at the first call, the same object ever after.
const TextPattern& shared_pattern(SharedPattern name);
// The exact text of the shared pattern `name`.
std::string_view shared_pattern_text(SharedPattern name);
// The name of the shared pattern ("CN_NUMERAL_RUN_RE").
std::string_view shared_pattern_name(SharedPattern name);

}  // namespace veltra::base
