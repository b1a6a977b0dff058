// The record rules of the reading engine, shared by every declared record: object and array forms,
// key matching with aliases, unknown, repeated and missing keys, enumerations of texts and tagged
// unions, for text input and for parsed values alike; and the record writer.
#include "veltra/base/json/record.hpp"

#include <cmath>
#include <limits>

#include <fmt/format.h>

namespace veltra::base::json_detail {

namespace {

std::string struct_expectation(const RecordDescriptor& d) { return fmt::format("struct {}", d.name); }

std::string invalid_length_message(std::size_t found, const RecordDescriptor& d) {
  const std::size_t n = d.fields.size();
  return fmt::format("invalid length {}, expected struct {} with {} element{}", found, d.name, n, n == 1 ? "" : "s");
}

std::string unknown_field_message(const RecordDescriptor& d, std::string_view key) {
  if (d.fields.empty()) return fmt::format("unknown field `{}`, there are no fields", key);
  std::vector<std::string_view> keys;
  keys.reserve(d.fields.size());
  for (const FieldDescriptor& f : d.fields) keys.push_back(f.key);
  return fmt::format("unknown field `{}`, expected {}", key, format_json_name_list(keys.data(), keys.size()));
}

std::string unknown_variant_message(std::string_view text, const std::string_view* names, std::size_t count) {
  if (count == 0) return fmt::format("unknown variant `{}`, there are no variants", text);
  return fmt::format("unknown variant `{}`, expected {}", text, format_json_name_list(names, count));
}

// Index of the field that `key` names (its key or an alias), or -1.
int match_field(const RecordDescriptor& d, std::string_view key) {
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    if (d.fields[i].key == key) return static_cast<int>(i);
  }
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    for (std::string_view alias : d.fields[i].aliases()) {
      if (alias == key) return static_cast<int>(i);
    }
  }
  return -1;
}

bool is_skip_key(const std::string_view* skip_key, std::string_view key) {
  return skip_key != nullptr && *skip_key == key;
}

// After the entries: the first required field not set, in declaration order, or -1. Optional fields
// not set become absent; defaulted ones keep the value they were constructed with.
int settle_fields(const RecordDescriptor& d, void* record, std::uint64_t set) {
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    if (set & (std::uint64_t{1} << i)) continue;
    const FieldDescriptor& f = d.fields[i];
    switch (f.presence) {
      case Presence::required: return static_cast<int>(i);
      case Presence::optional: f.set_absent(record); break;
      case Presence::defaulted: break;
    }
  }
  return -1;
}

// A record-rule fault inside an object is reported where the reader stands once the object's closing
// brace, if it follows directly, is consumed.
bool fail_in_object(JsonTextReader& r, const std::string& message) {
  if (r.peek() == '}') r.advance();
  return r.fail_here(message);
}

bool read_object_text(JsonTextReader& r, const RecordDescriptor& d, void* record, const std::string_view* skip_key) {
  if (!r.enter()) return false;
  r.advance();
  std::uint64_t set = 0;
  bool first = true;
  bool more = false;
  std::string_view key;
  for (;;) {
    if (!r.next_entry(first, more)) return false;
    if (!more) break;
    if (!r.read_key(key)) return false;
    const int i = match_field(d, key);
    if (i < 0) {
      if (d.unknown_keys == UnknownKeys::reject && !is_skip_key(skip_key, key)) {
        return fail_in_object(r, unknown_field_message(d, key));
      }
      if (!r.read_colon() || !r.skip_value(d.rules.skipped_values_count_depth)) return false;
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << i;
    const FieldDescriptor& f = d.fields[static_cast<std::size_t>(i)];
    if (set & bit) return fail_in_object(r, fmt::format("duplicate field `{}`", f.key));
    if (!r.read_colon() || !f.read_text(r, record)) return false;
    set |= bit;
  }
  r.advance();  // closing brace
  r.leave();
  const int missing = settle_fields(d, record, set);
  if (missing >= 0) return r.fail_here(fmt::format("missing field `{}`", d.fields[static_cast<std::size_t>(missing)].key));
  return true;
}

bool read_array_text(JsonTextReader& r, const RecordDescriptor& d, void* record) {
  if (!r.enter()) return false;
  r.advance();
  bool first = true;
  bool more = true;
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    if (more && !r.next_element(first, more)) return false;
    const FieldDescriptor& f = d.fields[i];
    if (!more) {
      if (d.rules.short_array_takes_defaults && f.presence == Presence::defaulted) continue;
      r.advance();  // closing bracket
      return r.fail_here(invalid_length_message(i, d));
    }
    if (!f.read_text(r, record)) return false;
  }
  if (more) {
    // Every field is read: the array must close here.
    const int c = r.peek();
    if (c == ',') {
      r.advance();
      if (r.peek() == ']') return r.fail_at_next("trailing comma");
      return r.fail_at_next("trailing characters");
    }
    if (c < 0) return r.fail_at_next("EOF while parsing a list");
    if (c != ']') return r.fail_at_next("trailing characters");
  }
  r.advance();  // closing bracket
  r.leave();
  return true;
}

bool read_object_value(JsonValueReader& r, const nlohmann::json& v, const RecordDescriptor& d, void* record,
                       const std::string_view* skip_key) {
  if (!r.enter()) return false;
  std::uint64_t set = 0;
  // Entries come in ascending byte order of their keys.
  for (const auto& [key, value] : v.get_ref<const nlohmann::json::object_t&>()) {
    const int i = match_field(d, key);
    if (i < 0) {
      if (d.unknown_keys == UnknownKeys::reject && !is_skip_key(skip_key, key)) {
        return r.fail(unknown_field_message(d, key));
      }
      continue;
    }
    const std::uint64_t bit = std::uint64_t{1} << i;
    const FieldDescriptor& f = d.fields[static_cast<std::size_t>(i)];
    if (set & bit) return r.fail(fmt::format("duplicate field `{}`", f.key));  // a key and its alias
    if (!f.read_value(r, value, record)) return false;
    set |= bit;
  }
  r.leave();
  const int missing = settle_fields(d, record, set);
  if (missing >= 0) return r.fail(fmt::format("missing field `{}`", d.fields[static_cast<std::size_t>(missing)].key));
  return true;
}

bool read_array_value(JsonValueReader& r, const nlohmann::json& v, const RecordDescriptor& d, void* record) {
  if (!r.enter()) return false;
  const auto& elements = v.get_ref<const nlohmann::json::array_t&>();
  for (std::size_t i = 0; i < d.fields.size(); ++i) {
    const FieldDescriptor& f = d.fields[i];
    if (i >= elements.size()) {
      if (d.rules.short_array_takes_defaults && f.presence == Presence::defaulted) continue;
      return r.fail(invalid_length_message(i, d));
    }
    if (!f.read_value(r, elements[i], record)) return false;
  }
  if (elements.size() > d.fields.size()) {
    return r.fail(fmt::format("invalid length {}, expected fewer elements in array", elements.size()));
  }
  r.leave();
  return true;
}

std::string union_expectation(const UnionDescriptor& d) {
  return fmt::format("{} enum {}", d.tagging == UnionTagging::internal ? "internally tagged" : "adjacently tagged",
                     d.name);
}

bool match_variant(const UnionDescriptor& d, std::string_view text, std::size_t& index) {
  for (std::size_t i = 0; i < d.variants.size(); ++i) {
    if (d.variants[i].name == text) {
      index = i;
      return true;
    }
  }
  return false;
}

std::string unknown_union_variant_message(const UnionDescriptor& d, std::string_view text) {
  std::vector<std::string_view> names;
  for (const UnionVariant& v : d.variants) names.push_back(v.name);
  return unknown_variant_message(text, names.data(), names.size());
}

}  // namespace

bool read_record_text(JsonTextReader& r, const RecordDescriptor& d, void* record, const std::string_view* skip_key) {
  const int c = r.peek();
  if (c == '{') return read_object_text(r, d, record, skip_key);
  if (c == '[') return read_array_text(r, d, record);
  return r.fail_invalid_type(struct_expectation(d));
}

bool read_record_value(JsonValueReader& r, const nlohmann::json& v, const RecordDescriptor& d, void* record,
                       const std::string_view* skip_key) {
  if (v.is_object()) return read_object_value(r, v, d, record, skip_key);
  if (v.is_array()) return read_array_value(r, v, d, record);
  return r.fail_invalid_type(v, struct_expectation(d));
}

void write_record_fields(JsonWriter& w, const RecordDescriptor& d, const void* record) {
  for (const FieldDescriptor& f : d.fields) {
    if (f.omitted != nullptr && f.omitted(record)) continue;
    w.key(f.key);
    f.write(w, record);
  }
}

bool read_enum_text(JsonTextReader& r, const EnumDescriptor& d, std::size_t& index) {
  const auto match = [&](std::string_view text) {
    for (std::size_t i = 0; i < d.texts.size(); ++i) {
      if (d.texts[i] == text) {
        index = i;
        return true;
      }
    }
    return r.fail_here(unknown_variant_message(text, d.texts.data(), d.texts.size()));
  };
  std::string_view text;
  int c = r.peek();
  if (c == '"') return r.read_key(text) && match(text);
  if (c != '{') return c < 0 ? r.fail_at_next("EOF while parsing a value") : r.fail_at_next("expected value");
  // The one-key object form: {"<variant>": null}.
  if (!r.enter()) return false;
  r.advance();
  if (r.peek() != '"') return r.fail_invalid_type("variant identifier");
  if (!r.read_key(text) || !match(text) || !r.read_colon()) return false;
  if (r.peek() != 'n') return r.fail_invalid_type("unit");
  if (!r.read_literal("null")) return false;
  c = r.peek();
  if (c != '}') return c < 0 ? r.fail_here("EOF while parsing an object") : r.fail_here("expected value");
  r.advance();
  r.leave();
  return true;
}

bool read_enum_value(JsonValueReader& r, const nlohmann::json& v, const EnumDescriptor& d, std::size_t& index) {
  const nlohmann::json* content = nullptr;
  std::string_view text;
  if (v.is_string()) {
    text = v.get_ref<const std::string&>();
  } else if (v.is_object()) {
    if (v.size() != 1) return r.fail("invalid value: map, expected map with a single key");
    text = v.begin().key();
    content = &v.begin().value();
  } else {
    return r.fail_invalid_type(v, "string or map");
  }
  bool found = false;
  for (std::size_t i = 0; i < d.texts.size() && !found; ++i) {
    if (d.texts[i] == text) {
      index = i;
      found = true;
    }
  }
  if (!found) return r.fail(unknown_variant_message(text, d.texts.data(), d.texts.size()));
  if (content != nullptr && !content->is_null()) return r.fail_invalid_type(*content, "unit");
  return true;
}

bool scan_tagged_object_text(JsonTextReader& r, const UnionDescriptor& d, TaggedObject& out) {
  if (r.peek() != '{') return r.fail_invalid_type(union_expectation(d));
  out.start = r.offset();
  if (!r.enter()) return false;
  r.advance();
  const bool adjacent = d.tagging == UnionTagging::adjacent;
  bool has_tag = false;
  std::string variant;
  bool first = true;
  bool more = false;
  std::string_view key;
  for (;;) {
    if (!r.next_entry(first, more)) return false;
    if (!more) break;
    if (!r.read_key(key)) return false;
    if (key == d.tag_key) {
      if (has_tag) return fail_in_object(r, fmt::format("duplicate field `{}`", d.tag_key));
      if (!r.read_colon()) return false;
      if (r.peek() != '"') return r.fail_invalid_type("variant identifier");
      if (!r.read_string(variant)) return false;
      has_tag = true;
      continue;
    }
    if (adjacent && key == d.content_key) {
      if (out.has_content) return fail_in_object(r, fmt::format("duplicate field `{}`", d.content_key));
      if (!r.read_colon()) return false;
      r.peek();
      out.content = r.offset();
      out.has_content = true;
    } else if (!r.read_colon()) {
      return false;
    }
    // The variant's own keys are read on the second pass; here they are only checked for form.
    if (!r.skip_value(false)) return false;
  }
  r.advance();  // closing brace
  r.leave();
  out.end = r.offset();
  if (!has_tag) return r.fail_here(fmt::format("missing field `{}`", d.tag_key));
  if (!match_variant(d, variant, out.variant)) return r.fail_here(unknown_union_variant_message(d, variant));
  return true;
}

bool find_tagged_variant_value(JsonValueReader& r, const nlohmann::json& v, const UnionDescriptor& d,
                               std::size_t& variant, const nlohmann::json*& content) {
  if (!v.is_object()) return r.fail_invalid_type(v, union_expectation(d));
  const auto tag = v.find(d.tag_key);
  if (tag == v.end()) return r.fail(fmt::format("missing field `{}`", d.tag_key));
  if (!tag->is_string()) return r.fail_invalid_type(*tag, "variant identifier");
  const std::string& text = tag->get_ref<const std::string&>();
  if (!match_variant(d, text, variant)) return r.fail(unknown_union_variant_message(d, text));
  content = nullptr;
  if (d.tagging == UnionTagging::adjacent) {
    const auto found = v.find(d.content_key);
    if (found != v.end()) content = &*found;
  }
  return true;
}

bool fail_missing_content(JsonTextReader& r, const UnionDescriptor& d) {
  return r.fail_here(fmt::format("missing field `{}`", d.content_key));
}

bool fail_missing_content(JsonValueReader& r, const UnionDescriptor& d) {
  return r.fail(fmt::format("missing field `{}`", d.content_key));
}

std::string integer_mismatch_message(const JsonNumber& number, std::string_view name) {
  if (number.kind == JsonNumber::Kind::floating) {
    return fmt::format("invalid type: {}, expected {}", describe_json_number(number), name);
  }
  return fmt::format("invalid value: {}, expected {}", describe_json_number(number), name);
}

bool number_of(const nlohmann::json& value, JsonNumber& out) {
  switch (value.type()) {
    case nlohmann::json::value_t::number_unsigned:
      out.kind = JsonNumber::Kind::unsigned_integer;
      out.u = value.get<std::uint64_t>();
      return true;
    case nlohmann::json::value_t::number_integer: {
      const auto i = value.get<std::int64_t>();
      if (i >= 0) {
        out.kind = JsonNumber::Kind::unsigned_integer;
        out.u = static_cast<std::uint64_t>(i);
      } else {
        out.kind = JsonNumber::Kind::signed_integer;
        out.i = i;
      }
      return true;
    }
    case nlohmann::json::value_t::number_float:
      out.kind = JsonNumber::Kind::floating;
      out.f = value.get<double>();
      return true;
    default: return false;
  }
}

float narrow_to_float(double value) {
  // Halfway between the largest float and 2^128: from there on rounding gives an infinity.
  constexpr double overflow = 0x1.ffffffp127;
  if (std::isnan(value)) return std::numeric_limits<float>::quiet_NaN();
  if (value >= overflow) return std::numeric_limits<float>::infinity();
  if (value <= -overflow) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}

}  // namespace veltra::base::json_detail
