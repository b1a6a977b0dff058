// Conversions that the local recognition client applies to engine replies.
#include "veltra/core/recognition/engine_reply_records.hpp"

#include <cmath>

namespace veltra::core {

std::optional<float> engine_word_confidence(float p) {
  if (std::isnan(p) || p < 0.0F) return std::nullopt;
  return p;
}

}  // namespace veltra::core
