// The pretty form of JSON text used by the small stores (configuration store, preferences, recovery
// files): two spaces of indentation per level, one member or element per line, a blank after each
// colon, empty objects and arrays as "{}" and "[]", no line break after the last token.
//
// It re-indents compact text from the engine's writers (json_writer.hpp), so the key order, number
// forms and string escapes of the compact text are kept exactly.
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace veltra::base {

// The pretty form of well-formed compact JSON text (as the engine writes it).
std::string pretty_json_text(std::string_view compact);

// The pretty form of a generic value, object keys in ascending byte order.
std::string write_pretty_json_value(const nlohmann::json& value);

}  // namespace veltra::base
