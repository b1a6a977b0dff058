// A compact text form of a record's descriptor for the record tables of the tests: one line per field
// with its key, value type and kind ("startMs: i32 required", "cover: string? optional"), and the
// helpers that compare a record's wire form with its table.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::base::testing {

inline std::string render_type(const TypeInfo& t) {
  switch (t.kind) {
    case ValueKind::string: return "string";
    case ValueKind::boolean: return "bool";
    case ValueKind::integer:
    case ValueKind::floating: return std::string(t.number_name);
    case ValueKind::list: return "list<" + render_type(t.element()) + ">";
    case ValueKind::map: return "map<" + render_type(t.element()) + ">";
    case ValueKind::optional: return render_type(t.element()) + "?";
    case ValueKind::record: return "record " + std::string(t.record().name);
    case ValueKind::enumeration: return "enum " + std::string(t.enumeration().name);
    case ValueKind::tagged_union: return "union " + std::string(t.tagged_union().name);
    case ValueKind::json_value: return "json";
  }
  return "?";
}

// "<key>: <type> <kind>[ alias <a>][ as <number name>]" per field, in declaration order.
inline std::vector<std::string> render_fields(const RecordDescriptor& d) {
  std::vector<std::string> out;
  for (const FieldDescriptor& f : d.fields) {
    std::string line = std::string(f.key) + ": " + render_type(f.type());
    line += f.presence == Presence::required ? " required" : f.presence == Presence::optional ? " optional" : " defaulted";
    for (std::string_view alias : f.aliases()) line += " alias " + std::string(alias);
    if (!f.number_name.empty()) line += " as " + std::string(f.number_name);
    if (f.write_rule == WriteRule::omit_if_absent) line += " omit-if-absent";
    if (f.write_rule == WriteRule::omit_if_empty) line += " omit-if-empty";
    out.push_back(line);
  }
  return out;
}

// One row of a record table: the record's name, its fields and whether it refuses unknown keys.
struct RecordShape {
  std::string name;
  std::vector<std::string> fields;
  bool rejects_unknown_keys = false;
};

template <class R>
RecordShape shape_of() {
  const RecordDescriptor& d = record_descriptor<R>();
  return {std::string(d.name), render_fields(d), d.unknown_keys == UnknownKeys::reject};
}

inline bool operator==(const RecordShape& a, const RecordShape& b) {
  return a.name == b.name && a.fields == b.fields && a.rejects_unknown_keys == b.rejects_unknown_keys;
}

inline void PrintTo(const RecordShape& s, std::ostream* os) {
  *os << s.name << (s.rejects_unknown_keys ? " (rejects unknown keys)" : "") << " {";
  for (const std::string& f : s.fields) *os << " " << f << ";";
  *os << " }";
}

}  // namespace veltra::base::testing
