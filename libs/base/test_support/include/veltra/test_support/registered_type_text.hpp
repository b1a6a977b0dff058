// Test helper shared by the registration tests of every library: a registered type as one line of text,
// in the form of the catalogue tables.
//   record        Name = { key: i32; optional?: string | null; list: Other[]; byKey: map<string> }
//   enumeration   Name = "a" | "b"
//   internal      Name = internal "type" { Unit | Variant { key: string } }
//   adjacent      Name = adjacent "event" "properties" { unit | variant(Payload) }
//   untagged      Name = untagged { Null | Bool(bool) | ... }
//   other shapes  Name = u8[]
#pragma once

#include <string>

#include "veltra/base/json/type_registry.hpp"

namespace veltra::base::testing {

inline std::string data_type_text(const DataType& t);

inline std::string fields_text(const std::vector<RecordField>& fields) {
  if (fields.empty()) return "{}";
  std::string out = "{ ";
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (i) out += "; ";
    out += fields[i].key + (fields[i].optional ? "?: " : ": ") + data_type_text(fields[i].type);
  }
  return out + " }";
}

inline std::string data_type_text(const DataType& t) {
  switch (t.kind) {
    case DataKind::primitive: {
      const std::string_view name = primitive_name(t.primitive);
      return name == "String" ? "string" : std::string(name);
    }
    case DataKind::array: {
      const std::string element = data_type_text(t.element());
      return t.element().kind == DataKind::nullable ? "(" + element + ")[]" : element + "[]";
    }
    case DataKind::map: return "map<" + data_type_text(t.element()) + ">";
    case DataKind::nullable: return data_type_text(t.element()) + " | null";
    case DataKind::reference: return t.reference.name;
    case DataKind::record: return fields_text(t.fields);
    case DataKind::tuple: return t.items.empty() ? "()" : "tuple";
    case DataKind::enumeration: {
      std::string out;
      if (t.representation == EnumRepresentation::external) {
        for (std::size_t i = 0; i < t.variants.size(); ++i) out += (i ? " | \"" : "\"") + t.variants[i].name + "\"";
        return out;
      }
      if (t.representation == EnumRepresentation::internal) out = "internal \"" + t.tag_key + "\" { ";
      if (t.representation == EnumRepresentation::adjacent) {
        out = "adjacent \"" + t.tag_key + "\" \"" + t.content_key + "\" { ";
      }
      if (t.representation == EnumRepresentation::untagged) out = "untagged { ";
      for (std::size_t i = 0; i < t.variants.size(); ++i) {
        const EnumerationVariant& v = t.variants[i];
        if (i) out += " | ";
        out += v.name;
        if (v.form == VariantForm::named) out += " " + fields_text(v.named);
        if (v.form == VariantForm::positional) out += "(" + data_type_text(v.positional.front()) + ")";
      }
      return out + " }";
    }
  }
  return "?";
}

inline std::string registered_type_text(const NamedType& t) { return t.name + " = " + data_type_text(t.inner); }

}  // namespace veltra::base::testing
