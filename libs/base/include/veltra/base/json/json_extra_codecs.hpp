// Two value types of the JSON reading engine that only some records need, kept beside the engine's
// own codecs (record.hpp) and usable as field types of any declared record:
//   NulFreeText         a JSON string that holds no NUL character (U+0000); one that does fails with
//                       "nul byte found in provided data at position: <n>", n being the byte offset of
//                       the first NUL in the string's UTF-8 form, counted from 0;
//   std::array<T, N>    a JSON array of exactly N values of T; fewer fail with "invalid length <n>,
//                       expected an array of length N", more with "invalid length <n>, expected fewer
//                       elements in array" (parsed values) or "trailing characters" (text input, as for
//                       the array form of records).
// Both write as their plain JSON forms. Reading keeps the engine's invariants: no throw, first fault
// only, nothing partly read is handed back.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

#include <fmt/format.h>

#include "veltra/base/json/record.hpp"

namespace veltra::base {

// Text that contains no NUL character (engine replies hand such texts to C interfaces).
struct NulFreeText {
  std::string text;

  bool operator==(const NulFreeText&) const = default;
};

namespace json_detail {
// The error text for `text` when it holds a NUL, or empty when it holds none.
inline std::string nul_byte_message(std::string_view text) {
  const std::size_t at = text.find('\0');
  if (at == std::string_view::npos) return {};
  return fmt::format("nul byte found in provided data at position: {}", at);
}
}  // namespace json_detail

template <>
struct JsonCodec<NulFreeText> {
  static const TypeInfo& type_info() { return JsonCodec<std::string>::type_info(); }
  static bool read_text(JsonTextReader& r, NulFreeText& out) {
    if (!JsonCodec<std::string>::read_text(r, out.text)) return false;
    const std::string message = json_detail::nul_byte_message(out.text);
    return message.empty() || r.fail_here(message);
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, NulFreeText& out) {
    if (!JsonCodec<std::string>::read_value(r, v, out.text)) return false;
    const std::string message = json_detail::nul_byte_message(out.text);
    return message.empty() || r.fail(message);
  }
  static void write(JsonWriter& w, const NulFreeText& v) { w.string(v.text); }
};

template <class T, std::size_t N>
struct JsonCodec<std::array<T, N>> {
  static const TypeInfo& type_info() {
    static constexpr TypeInfo info = json_detail::make_element_type(ValueKind::list, &JsonCodec<T>::type_info);
    return info;
  }
  static std::string too_short(std::size_t found) {
    return fmt::format("invalid length {}, expected an array of length {}", found, N);
  }
  static bool read_text(JsonTextReader& r, std::array<T, N>& out) {
    if (r.peek() != '[') return r.fail_invalid_type(fmt::format("an array of length {}", N));
    if (!r.enter()) return false;
    r.advance();
    bool first = true;
    bool more = true;
    for (std::size_t i = 0; i < N; ++i) {
      if (!r.next_element(first, more)) return false;
      if (!more) {
        r.advance();  // closing bracket
        return r.fail_here(too_short(i));
      }
      if (!JsonCodec<T>::read_text(r, out[i])) return false;
    }
    if (!r.next_element(first, more)) return false;
    if (more) return r.fail_at_next("trailing characters");
    r.advance();  // closing bracket
    r.leave();
    return true;
  }
  static bool read_value(JsonValueReader& r, const nlohmann::json& v, std::array<T, N>& out) {
    if (!v.is_array()) return r.fail_invalid_type(v, fmt::format("an array of length {}", N));
    if (v.size() < N) return r.fail(too_short(v.size()));
    if (v.size() > N) return r.fail(fmt::format("invalid length {}, expected fewer elements in array", v.size()));
    if (!r.enter()) return false;
    for (std::size_t i = 0; i < N; ++i) {
      if (!JsonCodec<T>::read_value(r, v[i], out[i])) return false;
    }
    r.leave();
    return true;
  }
  static void write(JsonWriter& w, const std::array<T, N>& v) {
    w.begin_array();
    for (const T& element : v) JsonCodec<T>::write(w, element);
    w.end_array();
  }
};

}  // namespace veltra::base
