// The low half of the JSON reading engine: a pull reader over JSON text and a walker over parsed
// `nlohmann::json` values. Record descriptors (record.hpp) drive both; callers normally use the
// entries of json_reader.hpp instead of these classes.
//
// Invariants:
//   - Nothing here throws. Every reading step returns false on failure and the reader keeps the
//     first failure (message and byte offset); once a step has failed the read is abandoned.
//   - Text input is read in the order of the text, so the first fault in it is the one reported;
//     an error's line and column come from its byte offset only when the read has failed.
//   - Every array or object opened for a typed value counts one nesting level; at most
//     `json_nesting_limit` levels may be open, so deep input never exhausts the stack. Skipping a value
//     never recurses, whatever its depth.
//   - Workload: whole documents of up to tens of megabytes, read once; no allocation per token except
//     for the strings that the record keeps.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltra::base {

// The error of a failed read: the message, and for text input the position where the reader stopped.
struct JsonReadError {
  std::string message;
  std::size_t line = 0;    // counted from 1; 0 when the error has no position (value input)
  std::size_t column = 0;  // bytes within the line

  // The message alone when there is no position, else "<message> at line <L> column <C>".
  std::string text() const;

  bool operator==(const JsonReadError&) const = default;
};

// The points on which records may differ in how they are read. Each record chooses one set; the
// default is `shared_read_rules`.
struct ReadRules {
  // The array form ends before a defaulted field: true: the field takes its default and reading goes
  // on; false: "invalid length <n>, expected struct <Name> with <N> elements".
  bool short_array_takes_defaults = true;
  // Arrays and objects inside the skipped values of unknown keys count towards the nesting limit.
  bool skipped_values_count_depth = false;
  // Error columns count from 1 even before a line's first byte ("EOF while parsing a value at line 1
  // column 1" for empty input) instead of giving column 0 there.
  bool columns_from_one = false;

  constexpr bool operator==(const ReadRules&) const = default;
};

// Most records: defaults fill a short array form, skipped values do not count towards the nesting
// limit, an error before a line's first byte is at column 0.
inline constexpr ReadRules shared_read_rules{};
// Records that want every array element present, count every nesting level and number columns from 1.
inline constexpr ReadRules strict_read_rules{.short_array_takes_defaults = false,
                                             .skipped_values_count_depth = true,
                                             .columns_from_one = true};

// Open arrays and objects allowed at once; opening one more fails with "recursion limit exceeded".
inline constexpr int json_nesting_limit = 127;

// A JSON number as text input gives it: unsigned 64-bit when it is a non-negative integer that fits,
// signed 64-bit when negative and fitting, otherwise (fraction, exponent, too large, minus zero) a
// double.
struct JsonNumber {
  enum class Kind { unsigned_integer, signed_integer, floating };
  Kind kind = Kind::unsigned_integer;
  std::uint64_t u = 0;
  std::int64_t i = 0;
  double f = 0.0;
};

// "integer `<value>`" or "floating point `<value>`", as error messages describe a found number.
std::string describe_json_number(const JsonNumber& number);
// How error messages describe a parsed value: "null", "boolean `true`", "integer `5`", "floating
// point `1.5`", "string \"x\"", "sequence" or "map".
std::string describe_json_value(const nlohmann::json& value);
// "`a`", "`a` or `b`", "one of `a`, `b`, `c`": the list of names in "expected <list>" messages.
std::string format_json_name_list(const std::string_view* names, std::size_t count);

// Pull reader over a whole JSON text. Borrows the text for its lifetime.
class JsonTextReader {
 public:
  explicit JsonTextReader(std::string_view text) : data_(text.data()), size_(text.size()) {}

  // The next byte after whitespace (space, tab, line feed, carriage return), or -1 at the end. The
  // whitespace is consumed, the byte is not.
  int peek() {
    while (pos_ < size_) {
      const char c = data_[pos_];
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
      ++pos_;
    }
    return -1;
  }
  // Consumes the byte that `peek` returned.
  void advance() { ++pos_; }
  std::size_t offset() const { return pos_; }
  // Moves back (or forward) to an offset that this reader reached before.
  void seek(std::size_t offset) { pos_ = offset; }

  // Failures. Each records the first failure only and returns false.
  // At the next byte (or at the end of the text): for faults found by looking at a byte.
  bool fail_at_next(std::string_view message);
  // Just after the last consumed byte: for faults found after consuming (record rules, values).
  bool fail_here(std::string_view message);
  bool failed() const { return failed_; }
  // The failure with its position; `columns_from_one` is the rule of the record read at the top.
  JsonReadError error(bool columns_from_one) const;

  // Opens one nesting level at the '[' or '{' that `peek` returned (not consumed); fails with
  // "recursion limit exceeded" at that byte when `json_nesting_limit` levels are open.
  bool enter();
  void leave() { --depth_; }

  // Reads the string at '"' (as `peek` returned it) into `out`: escapes decoded, surrogate escapes
  // paired, UTF-8 checked.
  bool read_string(std::string& out);
  // Like `read_string` for an object key; the view stays valid until the next key is read.
  bool read_key(std::string_view& key);
  // Reads the number at '-' or a digit.
  bool read_number(JsonNumber& out);
  // Consumes the literal whose first byte `peek` returned ('n', 't' or 'f') and checks the rest.
  bool read_literal(std::string_view literal);
  // Consumes the ':' after a key.
  bool read_colon();
  // Skips one well-formed value without checking it against a type, without recursion. Its arrays
  // and objects count towards the nesting limit only when `count_depth` is set.
  bool skip_value(bool count_depth);
  // Reads any value into a `nlohmann::json` (numbers by the rule of `JsonNumber`, a repeated key keeps
  // its last value); its arrays and objects count towards the nesting limit.
  bool read_value(nlohmann::json& out);
  // Fails with "invalid type: <found>, expected <expectation>", consuming the scalar found (an array
  // or object is not consumed), or with the syntax error met on the way.
  bool fail_invalid_type(std::string_view expectation);
  // Checks that only whitespace follows the top-level value ("trailing characters" otherwise).
  bool finish();

  // Iteration inside an array whose '[' was consumed: true with `more` set when an element follows
  // (the reader stands at it), true with `more` clear at the closing bracket (not consumed).
  bool next_element(bool& first, bool& more);
  // Iteration inside an object whose '{' was consumed: as `next_element`, standing at the key.
  bool next_entry(bool& first, bool& more);

  // The expectation text that an integer read should use in place of its own ("usize" for a size
  // field); empty when the integer's own name holds. Set by a record field around its value only.
  std::string_view number_name;

 private:
  int next_member(bool& first, bool& more, char closing);
  bool skip_string();
  bool read_string_slow(std::string& out, std::size_t start);
  bool read_hex4(unsigned& value);
  bool scan_number(std::size_t& end, bool& is_integer);

  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  int depth_ = 0;
  bool failed_ = false;
  std::size_t error_offset_ = 0;
  std::string error_message_;
  std::string key_scratch_;
  std::string skip_stack_;
};

// Walker state for reading typed records out of parsed values. Errors carry no position.
class JsonValueReader {
 public:
  bool fail(std::string message);
  // "invalid type: <described value>, expected <expectation>".
  bool fail_invalid_type(const nlohmann::json& found, std::string_view expectation);
  bool failed() const { return failed_; }
  JsonReadError error() const { return JsonReadError{message_, 0, 0}; }

  // Values built in the process may nest without bound; typed reading stops at the same limit as
  // text input so that it never exhausts the stack.
  bool enter();
  void leave() { --depth_; }

  std::string_view number_name;  // as JsonTextReader::number_name

 private:
  int depth_ = 0;
  bool failed_ = false;
  std::string message_;
};

// Parses a whole JSON text into a value with the reading rules of text input: nesting limit, number
// kinds, last occurrence of a repeated key kept, only whitespace after the value. Returns false and
// sets `error` on failure; `out` is then unspecified.
bool parse_json_value_into(std::string_view text, nlohmann::json& out, JsonReadError& error);

}  // namespace veltra::base
