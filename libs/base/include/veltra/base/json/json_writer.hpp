// The JSON writing half of the engine: a compact writer that records (record.hpp) write themselves
// through, in their declaration order, and a writer for generic values with the keys of every object
// in ascending byte order.
//
// Invariants:
//   - Output is compact JSON text: no whitespace between tokens.
//   - Floats take the shortest form that reads back to the same value: whole values keep one decimal
//     ("1500.0"), magnitudes from 0.00001 up to (not including) 1e16 are written in decimal, others in
//     exponent form ("1e16", "1.5e-7"); NaN and the infinities, which JSON cannot hold, become null.
//   - Strings escape '"', '\\' and the bytes below 0x20 (\b \f \n \r \t, else \u00xx); other text is
//     written as UTF-8, and every ill-formed byte sequence becomes U+FFFD. Writing never throws.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltra::base {

// Appends JSON tokens to a string it borrows; commas and colons are placed by the writer.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void null() {
    separate();
    out_ += "null";
  }
  void boolean(bool value) {
    separate();
    out_ += value ? "true" : "false";
  }
  void integer(std::int64_t value);
  void integer(std::uint64_t value);
  void number(double value);
  // A 32-bit float in its own shortest form (0.1f is written "0.1").
  void number(float value);
  void string(std::string_view value);

  void begin_object() {
    separate();
    out_ += '{';
    need_comma_ = false;
  }
  // Writes `name` and the colon; the next token is its value.
  void key(std::string_view name);
  void end_object() {
    out_ += '}';
    need_comma_ = true;
  }
  void begin_array() {
    separate();
    out_ += '[';
    need_comma_ = false;
  }
  void end_array() {
    out_ += ']';
    need_comma_ = true;
  }

  // Writes a generic value with the keys of each object in ascending byte order.
  void value(const nlohmann::json& value);

 private:
  void separate() {
    if (need_comma_) out_ += ',';
    need_comma_ = true;
  }

  std::string& out_;
  bool need_comma_ = false;
};

// The text of a finite double as the writer writes it ("1500.0", "0.1", "1e16", "1.5e-7", "-0.0");
// "null" for NaN and the infinities.
std::string format_json_float(double value);
// The same for a 32-bit float, with its own shortest digits.
std::string format_json_float(float value);
// Appends `value` as a JSON string literal, quotes included, repairing ill-formed UTF-8.
void append_json_string(std::string& out, std::string_view value);

// Compact JSON text of a generic value, keys in ascending byte order (task parameters, stored word
// JSON). Works without recursion, so any depth is written.
std::string write_json_value(const nlohmann::json& value);

}  // namespace veltra::base
