// Compact JSON writing: number forms, string escaping with UTF-8 repair, generic values in key order.
#include "veltra/base/json/json_writer.hpp"

#include <algorithm>
#include <charconv>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "json/json_utf8.hpp"

namespace veltra::base {

namespace {

// Writes the shortest round-trip digits of a finite non-zero magnitude to `p`: `digits` is the
// significand without a point, `exponent10` the power of ten of its first digit. Returns the end.
char* write_float_layout(char* p, const char* digits, int length, int exponent10) {
  const int kk = exponent10 + 1;  // 10^(kk-1) <= |value| < 10^kk
  if (kk >= length && kk <= 16) {
    // A whole number: 1500.0
    p = std::copy(digits, digits + length, p);
    p = std::fill_n(p, kk - length, '0');
    *p++ = '.';
    *p++ = '0';
  } else if (kk > 0 && kk <= 16) {
    // 12.34
    p = std::copy(digits, digits + kk, p);
    *p++ = '.';
    p = std::copy(digits + kk, digits + length, p);
  } else if (kk > -5 && kk <= 0) {
    // 0.001234
    *p++ = '0';
    *p++ = '.';
    p = std::fill_n(p, -kk, '0');
    p = std::copy(digits, digits + length, p);
  } else {
    // 1e16, 1.5e-7
    *p++ = digits[0];
    if (length > 1) {
      *p++ = '.';
      p = std::copy(digits + 1, digits + length, p);
    }
    *p++ = 'e';
    p = std::to_chars(p, p + 8, kk - 1).ptr;
  }
  return p;
}

template <class F>
void append_float(std::string& out, F value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  char text[64];
  char* p = text;
  if (std::signbit(value)) *p++ = '-';
  if (value == 0) {
    out.append(text, p);
    out += "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form: "d.ddde±xx".
  char scientific[40];
  const char* const end =
      std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value), std::chars_format::scientific).ptr;
  char digits[32];
  int length = 0;
  const char* q = scientific;
  for (; q < end && *q != 'e'; ++q) {
    if (*q != '.') digits[length++] = *q;
  }
  ++q;  // 'e'
  const bool negative = q < end && *q == '-';
  if (q < end && (*q == '-' || *q == '+')) ++q;
  int exponent10 = 0;
  for (; q < end; ++q) exponent10 = exponent10 * 10 + (*q - '0');
  p = write_float_layout(p, digits, length, negative ? -exponent10 : exponent10);
  out.append(text, p);
}

constexpr char hex_digits[] = "0123456789abcdef";

}  // namespace

std::string format_json_float(double value) {
  std::string out;
  append_float(out, value);
  return out;
}

std::string format_json_float(float value) {
  std::string out;
  append_float(out, value);
  return out;
}

// What each byte needs when written inside a string: 0 nothing, 1 an escape, 2 a UTF-8 check.
constexpr std::array<std::uint8_t, 256> byte_classes = [] {
  std::array<std::uint8_t, 256> classes{};
  for (int c = 0; c < 0x20; ++c) classes[static_cast<std::size_t>(c)] = 1;
  classes['"'] = 1;
  classes['\\'] = 1;
  for (int c = 0x80; c < 0x100; ++c) classes[static_cast<std::size_t>(c)] = 2;
  return classes;
}();

void append_json_string(std::string& out, std::string_view value) {
  out += '"';
  std::size_t run = 0;  // start of the bytes not yet copied
  std::size_t i = 0;
  while (i < value.size()) {
    const unsigned char c = static_cast<unsigned char>(value[i]);
    const std::uint8_t kind = byte_classes[c];
    if (kind == 0) {
      ++i;
      continue;
    }
    if (kind == 2) {
      std::size_t bad = 0;
      const std::size_t n = json_detail::utf8_sequence(value.substr(i), bad);
      if (n != 0) {
        i += n;
        continue;
      }
      out.append(value.data() + run, i - run);
      out += "\xEF\xBF\xBD";
      i += bad;
      run = i;
      continue;
    }
    out.append(value.data() + run, i - run);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += hex_digits[c >> 4];
        out += hex_digits[c & 0xF];
    }
    ++i;
    run = i;
  }
  out.append(value.data() + run, value.size() - run);
  out += '"';
}

void JsonWriter::integer(std::int64_t value) {
  separate();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::integer(std::uint64_t value) {
  separate();
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out_.append(buffer, result.ptr);
}

void JsonWriter::number(double value) {
  separate();
  append_float(out_, value);
}

void JsonWriter::number(float value) {
  separate();
  append_float(out_, value);
}

void JsonWriter::string(std::string_view value) {
  separate();
  append_json_string(out_, value);
}

void JsonWriter::key(std::string_view name) {
  separate();
  append_json_string(out_, name);
  out_ += ':';
  need_comma_ = false;
}

void JsonWriter::value(const nlohmann::json& root) {
  using json = nlohmann::json;
  // One frame per open array or object: where its iteration stands.
  struct Frame {
    const json* container;
    json::const_iterator next;
  };
  std::vector<Frame> stack;
  const json* current = &root;
  for (;;) {
    if (current != nullptr) {
      switch (current->type()) {
        case json::value_t::null:
        case json::value_t::discarded: null(); break;
        case json::value_t::boolean: boolean(current->get<bool>()); break;
        case json::value_t::number_integer: integer(current->get<std::int64_t>()); break;
        case json::value_t::number_unsigned: integer(current->get<std::uint64_t>()); break;
        case json::value_t::number_float: number(current->get<double>()); break;
        case json::value_t::string: string(current->get_ref<const std::string&>()); break;
        case json::value_t::binary: {
          // Byte arrays are written as a list of numbers.
          begin_array();
          for (const std::uint8_t b : current->get_binary()) integer(static_cast<std::uint64_t>(b));
          end_array();
          break;
        }
        case json::value_t::array:
          begin_array();
          stack.push_back({current, current->cbegin()});
          break;
        case json::value_t::object:
          begin_object();
          stack.push_back({current, current->cbegin()});
          break;
      }
      current = nullptr;
    }
    if (stack.empty()) return;
    Frame& top = stack.back();
    if (top.next == top.container->cend()) {
      if (top.container->is_array()) {
        end_array();
      } else {
        end_object();
      }
      stack.pop_back();
      continue;
    }
    // nlohmann::json keeps object members in a std::map, so iteration is ascending byte order.
    if (top.container->is_object()) key(top.next.key());
    current = &*top.next;
    ++top.next;
  }
}

std::string write_json_value(const nlohmann::json& value) {
  std::string out;
  JsonWriter writer(out);
  writer.value(value);
  return out;
}

}  // namespace veltra::base
