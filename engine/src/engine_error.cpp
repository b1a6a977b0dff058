// Failures inside the engine's request handling (see engine_error.hpp).
#include "engine_error.hpp"

namespace tessary {

void fail(std::string_view detail) { throw EngineError(std::string(detail)); }

void fail_backend_not_available(std::string_view name) {
  throw EngineError("backend_not_available:" + std::string(name));
}

}  // namespace tessary
