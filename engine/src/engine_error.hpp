// Failures inside the engine's request handling.
//
// An operation that cannot complete throws `EngineError` carrying the short lower-case detail word of
// the failure ("model_not_loaded", "file_not_found:model"); the JSON reader's own exceptions carry its
// messages the same way. The request loop turns every such exception into one failure reply, so no
// exception ever leaves the engine program.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

namespace tessary {

class EngineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws an EngineError whose message is `detail`.
[[noreturn]] void fail(std::string_view detail);

// Throws the EngineError "backend_not_available:<name>": the model family or kind `name` needs a
// library that this build does not have.
[[noreturn]] void fail_backend_not_available(std::string_view name);

}  // namespace tessary
