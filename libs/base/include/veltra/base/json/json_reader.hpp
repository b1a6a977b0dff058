// The entries of the JSON reading engine: a declared record (record.hpp), or any value type built
// from records, lists, maps and scalars, read from a whole JSON text, from a byte stream read to its
// end, or from a parsed value; and the parser of JSON text into a generic value for value input.
//
// One rule set for all of them: keys matched exactly (aliases only where declared), unknown keys
// skipped or rejected per record, a repeated known key refused in text (a parsed value has kept the
// last one), strict integers, at most 127 open levels, and the first fault reported with the texts
// of JsonReadError ("missing field `theme` at line 1 column 2" for `{}`). Nothing throws; no partly read
// record is ever returned. Reads keep no state between calls and may run on any thread.
#pragma once

#include <expected>
#include <istream>
#include <iterator>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::base {

template <class T>
using JsonResult = std::expected<T, JsonReadError>;

// The read error as the system's error value, its text form as the message.
inline Error to_error(const JsonReadError& error) { return Error{error.text()}; }

// Reads the whole text as T; only whitespace may follow the value. Errors carry line and column.
template <class T>
JsonResult<T> read_record_from_text(std::string_view text) {
  T value{};
  JsonReadError error;
  if (!read_json_text_into(text, value, error)) return std::unexpected(std::move(error));
  return value;
}

// Reads the stream to its end and then the bytes as T, as `read_record_from_text` does.
template <class T>
JsonResult<T> read_record_from_stream(std::istream& in) {
  std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (in.bad()) return std::unexpected(JsonReadError{"failed to read the input stream", 0, 0});
  return read_record_from_text<T>(text);
}

// Reads a parsed value as T (it is not consumed). Errors carry no position.
template <class T>
JsonResult<T> read_record_from_value(const nlohmann::json& value) {
  T result{};
  JsonReadError error;
  if (!read_json_value_into(value, result, error)) return std::unexpected(std::move(error));
  return result;
}

// Parses a whole JSON text into a generic value by the rules of text input (nesting limit, number
// kinds, last of a repeated key kept, only whitespace after it); the parser to use for value input.
JsonResult<nlohmann::json> parse_json_value(std::string_view text);

}  // namespace veltra::base
