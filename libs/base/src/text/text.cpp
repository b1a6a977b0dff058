// Text clean-up for recognised Chinese speech. The text is decoded once into scalars; each step reads
// the previous step's result and writes a new one, so every neighbour test looks at the step's input,
// never at characters the step itself has just rewritten.
#include "veltra/base/text/text.hpp"

#include "veltra/base/text/unicode.hpp"

namespace veltra::base {

namespace {

constexpr char32_t ordinal_mark = U'第';
constexpr char32_t ideographic_full_stop = U'。';
constexpr char32_t fullwidth_comma = U'，';

bool is_ascii_alphanumeric(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z');
}

bool is_ascii_digit(char32_t c) { return c >= U'0' && c <= U'9'; }

// The character at `i`, or none when `i` is past the end.
std::optional<char32_t> at(const std::u32string& s, std::size_t i) {
  if (i < s.size()) return s[i];
  return std::nullopt;
}

// The character before `i`, or none at the start.
std::optional<char32_t> before(const std::u32string& s, std::size_t i) {
  if (i > 0) return s[i - 1];
  return std::nullopt;
}

bool is_processed_language(std::string_view language) {
  const std::string code = to_lower_full(trim_white_space(language));
  return code == "zh" || code == "cn" || code == "zh-cn" || code == "auto";
}

// A space between an ASCII letter or digit and a single following one (not itself followed by
// another) is dropped: "A I" -> "AI", "2 0 2 4" -> "2024", "GPT 4" -> "GPT4"; "iPhone 15" stays.
std::u32string join_spelled_out(const std::u32string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (!is_ascii_alphanumeric(s[i])) {
      out.push_back(s[i]);
      ++i;
      continue;
    }
    std::u32string token(1, s[i]);
    std::size_t j = i;
    while (j + 2 < s.size() && s[j + 1] == U' ' && is_ascii_alphanumeric(s[j + 2]) &&
           (j + 3 >= s.size() || !is_ascii_alphanumeric(s[j + 3]))) {
      token.push_back(s[j + 2]);
      j += 2;
    }
    if (token.size() >= 2) {
      out += token;
      i = j + 1;
    } else {
      out.push_back(s[i]);
      ++i;
    }
  }
  return out;
}

// "第" followed by a Chinese digit that ends at a boundary becomes "第" and the ASCII digit.
std::u32string write_ordinals(const std::u32string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (s[i] == ordinal_mark && i + 1 < s.size()) {
      const std::optional<char> digit = cn_spoken_digit_to_ascii(s[i + 1]);
      if (digit && is_cn_digit_boundary(at(s, i + 2))) {
        out.push_back(ordinal_mark);
        out.push_back(static_cast<char32_t>(*digit));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
    ++i;
  }
  return out;
}

// A Chinese digit with a boundary on both sides becomes its ASCII digit; "三十" and "一二" stay.
std::u32string write_isolated_digits(const std::u32string& s) {
  std::u32string out = s;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const std::optional<char> digit = cn_spoken_digit_to_ascii(s[i]);
    if (digit && is_cn_digit_boundary(before(s, i)) && is_cn_digit_boundary(at(s, i + 1))) {
      out[i] = static_cast<char32_t>(*digit);
    }
  }
  return out;
}

// The comma after a lone ASCII digit (preceded by "第", a boundary or the start) is dropped:
// "1，2，3" -> "123"; "10，" keeps its comma.
std::u32string drop_comma_after_lone_digit(const std::u32string& s) {
  std::u32string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    if (is_ascii_digit(s[i]) && i + 1 < s.size() && (s[i + 1] == fullwidth_comma || s[i + 1] == U',')) {
      const std::optional<char32_t> previous = before(s, i);
      if (previous == ordinal_mark || is_cn_digit_boundary(previous)) {
        out.push_back(s[i]);
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
    ++i;
  }
  return out;
}

// "。” " becomes "。 ", left to right without overlap; the pair at the very end stays.
std::u32string drop_quote_after_full_stop(const std::u32string& s) {
  static constexpr std::u32string_view pattern{U"。” "};
  static constexpr std::u32string_view replacement{U"。 "};
  std::u32string out;
  out.reserve(s.size());
  std::size_t i = 0;
  for (std::size_t found; (found = s.find(pattern, i)) != std::u32string::npos;
       i = found + pattern.size()) {
    out.append(s, i, found - i);
    out += replacement;
  }
  out.append(s, i);
  return out;
}

}  // namespace

std::string normalize_chinese_transcript_text(std::string_view text, std::string_view language) {
  if (!is_processed_language(language)) return std::string(text);
  std::u32string s = decode_utf8(text);
  s = join_spelled_out(s);
  s = write_ordinals(s);
  s = write_isolated_digits(s);
  s = drop_comma_after_lone_digit(s);
  s = drop_quote_after_full_stop(s);
  return encode_utf8(s);
}

std::optional<char> cn_spoken_digit_to_ascii(char32_t c) {
  switch (c) {
    case U'零': return '0';
    case U'一': return '1';
    case U'二': return '2';
    case U'两': return '2';
    case U'三': return '3';
    case U'四': return '4';
    case U'五': return '5';
    case U'六': return '6';
    case U'七': return '7';
    case U'八': return '8';
    case U'九': return '9';
    default: return std::nullopt;
  }
}

bool is_cn_digit_boundary(std::optional<char32_t> c) {
  if (!c) return true;
  switch (*c) {
    case U',':
    case U'.':
    case U'、':
    case ideographic_full_stop:
    case fullwidth_comma: return true;
    default: return is_white_space(*c);
  }
}

std::optional<std::string> optional_nonempty_text(std::optional<std::string> text) {
  if (!text || trim_white_space(*text).empty()) return std::nullopt;
  return text;
}

namespace {

bool is_ascii_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

std::string_view trim_ascii_space_start(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.front())) text.remove_prefix(1);
  return text;
}

std::string_view trim_ascii_space_end(std::string_view text) {
  while (!text.empty() && is_ascii_space(text.back())) text.remove_suffix(1);
  return text;
}

std::string_view trim_ascii_space(std::string_view text) { return trim_ascii_space_end(trim_ascii_space_start(text)); }

}  // namespace veltra::base
