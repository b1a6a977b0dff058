// Pull reader over JSON text and the walker state for parsed values: tokens, syntax errors and their
// positions, skipping, and parsing into `nlohmann::json`.
#include "veltra/base/json/json_pull_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "json/json_utf8.hpp"
#include "veltra/base/json/json_writer.hpp"

namespace veltra::base {

namespace {

bool is_digit(int c) { return c >= '0' && c <= '9'; }

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Rough power of ten of a decimal number text that from_chars found out of range: positive when the
// value is too large, negative or zero when it is too small (the two never meet near the limits).
long decimal_magnitude(std::string_view text) {
  std::size_t i = 0;
  if (i < text.size() && text[i] == '-') ++i;
  long magnitude = 0;
  bool seen_nonzero = false;
  for (; i < text.size() && is_digit(text[i]); ++i) {
    if (text[i] != '0') seen_nonzero = true;
    if (seen_nonzero) ++magnitude;
  }
  if (i < text.size() && text[i] == '.') {
    for (++i; i < text.size() && is_digit(text[i]); ++i) {
      if (seen_nonzero) break;
      if (text[i] != '0') {
        seen_nonzero = true;
        break;
      }
      --magnitude;
    }
    while (i < text.size() && is_digit(text[i])) ++i;
  }
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long exponent = 0;
    for (; i < text.size() && is_digit(text[i]); ++i) exponent = std::min(exponent * 10 + (text[i] - '0'), 1000000000L);
    magnitude += negative ? -exponent : exponent;
  }
  return magnitude;
}

}  // namespace

std::string JsonReadError::text() const {
  if (line == 0) return message;
  return fmt::format("{} at line {} column {}", message, line, column);
}

std::string describe_json_number(const JsonNumber& number) {
  switch (number.kind) {
    case JsonNumber::Kind::unsigned_integer: return fmt::format("integer `{}`", number.u);
    case JsonNumber::Kind::signed_integer: return fmt::format("integer `{}`", number.i);
    case JsonNumber::Kind::floating: break;
  }
  return fmt::format("floating point `{}`", format_json_float(number.f));
}

std::string describe_json_value(const nlohmann::json& value) {
  using json = nlohmann::json;
  switch (value.type()) {
    case json::value_t::null:
    case json::value_t::discarded: return "null";
    case json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case json::value_t::number_integer: return fmt::format("integer `{}`", value.get<std::int64_t>());
    case json::value_t::number_unsigned: return fmt::format("integer `{}`", value.get<std::uint64_t>());
    case json::value_t::number_float: return fmt::format("floating point `{}`", format_json_float(value.get<double>()));
    case json::value_t::string: {
      std::string out = "string ";
      append_json_string(out, value.get_ref<const std::string&>());
      return out;
    }
    case json::value_t::array:
    case json::value_t::binary: return "sequence";
    case json::value_t::object: return "map";
  }
  return "null";
}

std::string format_json_name_list(const std::string_view* names, std::size_t count) {
  if (count == 1) return fmt::format("`{}`", names[0]);
  if (count == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
  std::string out = "one of ";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) out += ", ";
    out += fmt::format("`{}`", names[i]);
  }
  return out;
}

// --- Failures --------------------------------------------------------------------------------------

bool JsonTextReader::fail_at_next(std::string_view message) {
  if (!failed_) {
    failed_ = true;
    error_message_ = message;
    error_offset_ = std::min(size_, pos_ + 1);
  }
  return false;
}

bool JsonTextReader::fail_here(std::string_view message) {
  if (!failed_) {
    failed_ = true;
    error_message_ = message;
    error_offset_ = pos_;
  }
  return false;
}

JsonReadError JsonTextReader::error(bool columns_from_one) const {
  const std::string_view before(data_, error_offset_);
  const std::size_t last_newline = before.rfind('\n');
  const std::size_t line_start = last_newline == std::string_view::npos ? 0 : last_newline + 1;
  JsonReadError e;
  e.message = error_message_;
  e.line = 1 + static_cast<std::size_t>(std::count(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(line_start), '\n'));
  e.column = error_offset_ - line_start;
  if (columns_from_one && e.column == 0) e.column = 1;
  return e;
}

bool JsonTextReader::enter() {
  if (depth_ >= json_nesting_limit) return fail_at_next("recursion limit exceeded");
  ++depth_;
  return true;
}

// --- Tokens ----------------------------------------------------------------------------------------

bool JsonTextReader::read_literal(std::string_view literal) {
  ++pos_;  // the first byte, which the caller peeked
  for (std::size_t i = 1; i < literal.size(); ++i) {
    if (pos_ >= size_) return fail_here("EOF while parsing a value");
    const char c = data_[pos_++];
    if (c != literal[i]) return fail_here("expected ident");
  }
  return true;
}

bool JsonTextReader::read_colon() {
  const int c = peek();
  if (c == ':') {
    ++pos_;
    return true;
  }
  if (c < 0) return fail_at_next("EOF while parsing an object");
  return fail_at_next("expected `:`");
}

bool JsonTextReader::read_hex4(unsigned& value) {
  if (size_ - pos_ < 4) {
    pos_ = size_;
    return fail_here("EOF while parsing a string");
  }
  value = 0;
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    const int h = hex_value(data_[pos_ + static_cast<std::size_t>(i)]);
    if (h < 0) ok = false;
    value = value * 16 + static_cast<unsigned>(h < 0 ? 0 : h);
  }
  pos_ += 4;
  if (!ok) return fail_here("invalid escape");
  return true;
}

bool JsonTextReader::read_string(std::string& out) {
  ++pos_;  // opening quote
  const std::size_t start = pos_;
  bool ascii = true;
  while (pos_ < size_) {
    const unsigned char c = static_cast<unsigned char>(data_[pos_]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    if (c >= 0x80) ascii = false;
    ++pos_;
  }
  if (pos_ < size_ && data_[pos_] == '"') {
    out.assign(data_ + start, pos_ - start);
    ++pos_;
    if (!ascii && !json_detail::is_valid_utf8(out)) return fail_here("invalid unicode code point");
    return true;
  }
  return read_string_slow(out, start);
}

bool JsonTextReader::read_string_slow(std::string& out, std::size_t start) {
  out.assign(data_ + start, pos_ - start);
  for (;;) {
    if (pos_ >= size_) return fail_here("EOF while parsing a string");
    const unsigned char c = static_cast<unsigned char>(data_[pos_]);
    if (c == '"') {
      ++pos_;
      if (!json_detail::is_valid_utf8(out)) return fail_here("invalid unicode code point");
      return true;
    }
    if (c < 0x20) {
      ++pos_;
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    if (c != '\\') {
      const std::size_t run = pos_;
      while (pos_ < size_) {
        const unsigned char d = static_cast<unsigned char>(data_[pos_]);
        if (d == '"' || d == '\\' || d < 0x20) break;
        ++pos_;
      }
      out.append(data_ + run, pos_ - run);
      continue;
    }
    ++pos_;  // backslash
    if (pos_ >= size_) return fail_here("EOF while parsing a string");
    const char escape = data_[pos_++];
    switch (escape) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        unsigned unit = 0;
        if (!read_hex4(unit)) return false;
        char32_t cp = unit;
        if (unit >= 0xDC00 && unit <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
        if (unit >= 0xD800 && unit <= 0xDBFF) {
          if (pos_ >= size_) return fail_here("EOF while parsing a string");
          if (data_[pos_] != '\\') {
            ++pos_;
            return fail_here("unexpected end of hex escape");
          }
          ++pos_;
          if (pos_ >= size_) return fail_here("EOF while parsing a string");
          if (data_[pos_] != 'u') {
            ++pos_;
            return fail_here("unexpected end of hex escape");
          }
          ++pos_;
          unsigned low = 0;
          if (!read_hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
          cp = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        }
        json_detail::append_utf8(out, cp);
        break;
      }
      default: return fail_here("invalid escape");
    }
  }
}

bool JsonTextReader::read_key(std::string_view& key) {
  // Keys without escapes are compared in place; the others are decoded into a scratch buffer.
  const std::size_t start = pos_ + 1;
  std::size_t end = start;
  bool ascii = true;
  while (end < size_) {
    const unsigned char c = static_cast<unsigned char>(data_[end]);
    if (c == '"' || c == '\\' || c < 0x20) break;
    if (c >= 0x80) ascii = false;
    ++end;
  }
  if (end < size_ && data_[end] == '"') {
    key = std::string_view(data_ + start, end - start);
    pos_ = end + 1;
    if (!ascii && !json_detail::is_valid_utf8(key)) return fail_here("invalid unicode code point");
    return true;
  }
  if (!read_string(key_scratch_)) return false;
  key = key_scratch_;
  return true;
}

bool JsonTextReader::skip_string() {
  ++pos_;  // opening quote
  for (;;) {
    while (pos_ < size_) {
      const unsigned char c = static_cast<unsigned char>(data_[pos_]);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++pos_;
    }
    if (pos_ >= size_) return fail_here("EOF while parsing a string");
    const unsigned char c = static_cast<unsigned char>(data_[pos_]);
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c < 0x20) {
      ++pos_;
      return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    }
    ++pos_;  // backslash
    if (pos_ >= size_) return fail_here("EOF while parsing a string");
    const char escape = data_[pos_++];
    switch (escape) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
      case 'u': {
        // A skipped string is only checked for form: surrogate escapes need not pair.
        unsigned unit = 0;
        if (!read_hex4(unit)) return false;
        break;
      }
      default: return fail_here("invalid escape");
    }
  }
}

bool JsonTextReader::scan_number(std::size_t& end, bool& is_integer) {
  is_integer = true;
  if (pos_ < size_ && data_[pos_] == '-') ++pos_;
  if (pos_ >= size_) return fail_here("EOF while parsing a value");
  const char first = data_[pos_++];
  if (first == '0') {
    if (pos_ < size_ && is_digit(data_[pos_])) return fail_at_next("invalid number");
  } else if (first >= '1' && first <= '9') {
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
  } else {
    return fail_here("invalid number");
  }
  if (pos_ < size_ && data_[pos_] == '.') {
    is_integer = false;
    ++pos_;
    const std::size_t digits = pos_;
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
    if (pos_ == digits) {
      if (pos_ >= size_) return fail_at_next("EOF while parsing a value");
      return fail_at_next("invalid number");
    }
  }
  if (pos_ < size_ && (data_[pos_] == 'e' || data_[pos_] == 'E')) {
    is_integer = false;
    ++pos_;
    if (pos_ < size_ && (data_[pos_] == '+' || data_[pos_] == '-')) ++pos_;
    if (pos_ >= size_) return fail_here("EOF while parsing a value");
    if (!is_digit(data_[pos_++])) return fail_here("invalid number");
    while (pos_ < size_ && is_digit(data_[pos_])) ++pos_;
  }
  end = pos_;
  return true;
}

bool JsonTextReader::read_number(JsonNumber& out) {
  const std::size_t start = pos_;
  std::size_t end = 0;
  bool is_integer = false;
  if (!scan_number(end, is_integer)) return false;
  const std::string_view text(data_ + start, end - start);
  if (is_integer) {
    const bool negative = text[0] == '-';
    std::uint64_t magnitude = 0;
    const std::string_view digits = text.substr(negative ? 1 : 0);
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
    if (result.ec == std::errc{}) {
      if (!negative) {
        out.kind = JsonNumber::Kind::unsigned_integer;
        out.u = magnitude;
        return true;
      }
      if (magnitude != 0 && magnitude <= (std::uint64_t{1} << 63)) {
        out.kind = JsonNumber::Kind::signed_integer;
        out.i = static_cast<std::int64_t>(0 - magnitude);
        return true;
      }
      // Minus zero and negatives below the signed range are floats.
    }
  }
  out.kind = JsonNumber::Kind::floating;
  const auto result = std::from_chars(text.data(), text.data() + text.size(), out.f);
  if (result.ec == std::errc::result_out_of_range) {
    if (decimal_magnitude(text) > 0) return fail_here("number out of range");
    out.f = text[0] == '-' ? -0.0 : 0.0;  // too small: rounds to zero
  }
  return true;
}

bool JsonTextReader::skip_value(bool count_depth) {
  // One byte per open array or object: '[' or '{'.
  std::string& open = skip_stack_;
  open.clear();
  for (;;) {
    // At the start of a value.
    const int c = peek();
    switch (c) {
      case -1: return fail_at_next("EOF while parsing a value");
      case 'n':
        if (!read_literal("null")) return false;
        break;
      case 't':
        if (!read_literal("true")) return false;
        break;
      case 'f':
        if (!read_literal("false")) return false;
        break;
      case '"':
        if (!skip_string()) return false;
        break;
      case '[':
      case '{': {
        if (count_depth && !enter()) return false;
        ++pos_;
        open += static_cast<char>(c);
        const int close = c == '[' ? ']' : '}';
        const int next = peek();
        if (next == close) {
          ++pos_;
          open.pop_back();
          if (count_depth) leave();
          break;
        }
        if (c == '{') {
          if (next != '"') return next < 0 ? fail_at_next("EOF while parsing an object") : fail_at_next("key must be a string");
          if (!skip_string() || !read_colon()) return false;
        }
        continue;  // read the first element or member value
      }
      default: {
        if (c != '-' && !is_digit(c)) return fail_at_next("expected value");
        std::size_t end = 0;
        bool is_integer = false;
        if (!scan_number(end, is_integer)) return false;
      }
    }
    // After a complete value: close what ends here, or move to the next element.
    for (;;) {
      if (open.empty()) return true;
      const bool in_array = open.back() == '[';
      const int close = in_array ? ']' : '}';
      const int next = peek();
      if (next == close) {
        ++pos_;
        open.pop_back();
        if (count_depth) leave();
        continue;
      }
      if (next == ',') {
        ++pos_;
        const int after = peek();
        if (after == close) return fail_at_next("trailing comma");
        if (!in_array) {
          if (after != '"') return after < 0 ? fail_at_next("EOF while parsing a value") : fail_at_next("key must be a string");
          if (!skip_string() || !read_colon()) return false;
        }
        break;
      }
      if (next < 0) return fail_at_next(in_array ? "EOF while parsing a list" : "EOF while parsing an object");
      return fail_at_next(in_array ? "expected `,` or `]`" : "expected `,` or `}`");
    }
  }
}

// Shared by lists and objects: stands on the next member after an optional separating comma, or on
// the closing bracket (`more` false). Returns the character there, or -2 after reporting a failure.
int JsonTextReader::next_member(bool& first, bool& more, char closing) {
  const bool in_list = closing == ']';
  std::string_view eof = in_list ? "EOF while parsing a list" : "EOF while parsing an object";
  int c = peek();
  if (c == closing) {
    more = false;
    return c;
  }
  if (!first) {
    if (c == ',') {
      ++pos_;
      c = peek();
    } else if (c < 0) {
      fail_at_next(eof);
      return -2;
    } else {
      fail_at_next(in_list ? "expected `,` or `]`" : "expected `,` or `}`");
      return -2;
    }
  } else if (c < 0) {
    fail_at_next(eof);
    return -2;
  }
  first = false;
  if (c == closing) {
    fail_at_next("trailing comma");
    return -2;
  }
  if (c < 0) {
    fail_at_next("EOF while parsing a value");
    return -2;
  }
  more = true;
  return c;
}

bool JsonTextReader::next_element(bool& first, bool& more) { return next_member(first, more, ']') != -2; }

bool JsonTextReader::next_entry(bool& first, bool& more) {
  const int c = next_member(first, more, '}');
  if (c == -2) return false;
  if (!more || c == '"') return true;
  return fail_at_next("key must be a string");
}

bool JsonTextReader::read_value(nlohmann::json& out) {
  const int c = peek();
  switch (c) {
    case -1: return fail_at_next("EOF while parsing a value");
    case 'n':
      out = nullptr;
      return read_literal("null");
    case 't':
      out = true;
      return read_literal("true");
    case 'f':
      out = false;
      return read_literal("false");
    case '"': {
      std::string text;
      if (!read_string(text)) return false;
      out = std::move(text);
      return true;
    }
    case '[': {
      if (!enter()) return false;
      ++pos_;
      out = nlohmann::json::array();
      bool first = true;
      bool more = false;
      for (;;) {
        if (!next_element(first, more)) return false;
        if (!more) break;
        nlohmann::json element;
        if (!read_value(element)) return false;
        out.push_back(std::move(element));
      }
      ++pos_;
      leave();
      return true;
    }
    case '{': {
      if (!enter()) return false;
      ++pos_;
      out = nlohmann::json::object();
      bool first = true;
      bool more = false;
      std::string key;
      for (;;) {
        if (!next_entry(first, more)) return false;
        if (!more) break;
        if (!read_string(key) || !read_colon()) return false;
        nlohmann::json member;
        if (!read_value(member)) return false;
        out[key] = std::move(member);  // a repeated key keeps its last value
      }
      ++pos_;
      leave();
      return true;
    }
    default: {
      if (c != '-' && !is_digit(c)) return fail_at_next("expected value");
      JsonNumber number;
      if (!read_number(number)) return false;
      switch (number.kind) {
        case JsonNumber::Kind::unsigned_integer: out = number.u; break;
        case JsonNumber::Kind::signed_integer: out = number.i; break;
        case JsonNumber::Kind::floating: out = number.f; break;
      }
      return true;
    }
  }
}

bool JsonTextReader::fail_invalid_type(std::string_view expectation) {
  const int c = peek();
  std::string found;
  switch (c) {
    case -1: return fail_at_next("EOF while parsing a value");
    case 'n':
      if (!read_literal("null")) return false;
      found = "null";
      break;
    case 't':
      if (!read_literal("true")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      if (!read_literal("false")) return false;
      found = "boolean `false`";
      break;
    case '"': {
      std::string text;
      if (!read_string(text)) return false;
      found = "string ";
      append_json_string(found, text);
      break;
    }
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    default: {
      if (c != '-' && !is_digit(c)) return fail_at_next("expected value");
      JsonNumber number;
      if (!read_number(number)) return false;
      found = describe_json_number(number);
    }
  }
  return fail_here(fmt::format("invalid type: {}, expected {}", found, expectation));
}

bool JsonTextReader::finish() {
  if (peek() >= 0) return fail_at_next("trailing characters");
  return true;
}

// --- Value walker ----------------------------------------------------------------------------------

bool JsonValueReader::fail(std::string message) {
  if (!failed_) {
    failed_ = true;
    message_ = std::move(message);
  }
  return false;
}

bool JsonValueReader::fail_invalid_type(const nlohmann::json& found, std::string_view expectation) {
  return fail(fmt::format("invalid type: {}, expected {}", describe_json_value(found), expectation));
}

bool JsonValueReader::enter() {
  if (depth_ >= json_nesting_limit) return fail("recursion limit exceeded");
  ++depth_;
  return true;
}

bool parse_json_value_into(std::string_view text, nlohmann::json& out, JsonReadError& error) {
  JsonTextReader reader(text);
  if (reader.read_value(out) && reader.finish()) return true;
  error = reader.error(false);
  return false;
}

}  // namespace veltra::base
