// The JSON form of a vector that a model returned (see embedding_result.hpp).
#include "embedding_result.hpp"

#include <cmath>

#include "engine_error.hpp"

namespace tessary {

Json embedding_result(std::span<const float> values) {
  if (values.empty() || values.size() > 1000000) {
    fail("inference_failed");
  }
  Json result = Json::array();
  for (const float value : values) {
    if (!std::isfinite(value)) {
      fail("nonfinite_embedding");
    }
    result.push_back(value);
  }
  return result;
}

}  // namespace tessary
