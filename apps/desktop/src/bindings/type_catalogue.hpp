// The catalogue of registered front-end types: every record, enumeration and named array that crosses
// the command bridge, registered from its own declaration. The command registry reaches the same types
// through the commands' signatures; registering the catalogue as well keeps the generated type
// definitions complete while a type is named by no command yet, and changes nothing otherwise (a type
// is built once per collection).
#pragma once

#include "veltra/base/json/type_registry.hpp"

namespace veltra::desktop::bindings {

// Registers the 131 catalogue types (and, through `MediaProcessingRequest`, the built-in `JsonValue`)
// in `types`. Never fails.
void register_catalogue_types(base::TypeCollection& types);

}  // namespace veltra::desktop::bindings
