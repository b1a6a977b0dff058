// Test helper shared by the record tables of every library: a record's wire shape as one line per
// field ("key: type presence"), in declaration order, as the type registration walks it. A record that
// is removed, renamed, reordered or retyped changes its lines.
#pragma once

#include <string>
#include <vector>

#include "veltra/test_support/record_shape.hpp"
#include "veltra/base/json/record.hpp"

namespace veltra::base::record_testing {

using testing::render_type;

// "Name [reject-unknown] [strict]: key: type presence [alias x] [as usize]; ..."
inline std::string render_record(const RecordDescriptor& d) {
  std::string out(d.name);
  if (d.unknown_keys == UnknownKeys::reject) out += " reject-unknown";
  if (d.rules == strict_read_rules) out += " strict";
  out += ":";
  bool first = true;
  for (const FieldDescriptor& f : d.fields) {
    out += first ? " " : "; ";
    first = false;
    out += std::string(f.key) + ": " + render_type(f.type());
    out += f.presence == Presence::required ? " required" : f.presence == Presence::optional ? " optional" : " defaulted";
    for (std::string_view alias : f.aliases()) out += " alias " + std::string(alias);
    if (!f.number_name.empty()) out += " as " + std::string(f.number_name);
  }
  return out;
}

inline std::string render_enumeration(const EnumDescriptor& d) {
  std::string out(d.name);
  out += ":";
  for (std::string_view text : d.texts) out += " " + std::string(text);
  return out;
}

}  // namespace veltra::base::record_testing
