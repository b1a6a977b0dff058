// The one-line form of a record's descriptor used by the record catalogue tables:
// "Name{key:type!, key:type?, key:type=}" with ! required, ? optional, = defaulted; "|alias" after the
// key; " reject" after the name when unknown keys are refused. Lists read "[T]", records by name.
#pragma once

#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::base::testing {

inline std::string compact_type(const TypeInfo& t) {
  switch (t.kind) {
    case ValueKind::string: return "string";
    case ValueKind::boolean: return "bool";
    case ValueKind::integer:
    case ValueKind::floating: return std::string(t.number_name);
    case ValueKind::list: return "[" + compact_type(t.element()) + "]";
    case ValueKind::map: return "map<" + compact_type(t.element()) + ">";
    case ValueKind::optional: return compact_type(t.element()) + "?";
    case ValueKind::record: return std::string(t.record().name);
    case ValueKind::enumeration: return "enum " + std::string(t.enumeration().name);
    case ValueKind::tagged_union: return "union " + std::string(t.tagged_union().name);
    case ValueKind::json_value: return "json";
  }
  return "?";
}

inline std::string compact_form(const RecordDescriptor& d) {
  std::string out(d.name);
  if (d.unknown_keys == UnknownKeys::reject) out += " reject";
  out += "{";
  bool first = true;
  for (const FieldDescriptor& f : d.fields) {
    if (!first) out += ", ";
    first = false;
    out += f.key;
    for (std::string_view alias : f.aliases()) out += "|" + std::string(alias);
    out += ":" + (f.number_name.empty() ? compact_type(f.type()) : std::string(f.number_name));
    out += f.presence == Presence::required ? "!" : f.presence == Presence::optional ? "?" : "=";
  }
  return out + "}";
}

}  // namespace veltra::base::testing
