// Conversions that the local recognition client applies to engine replies.
#include "veltra/core/recognition/engine_reply_records.hpp"

#include <cmath>

namespace veltra::core {

std::optional<float> engine_word_confidence(float p) {
  if (std::isnan(p) || p < 0.0F) return std::nullopt;
  return p;
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::Envelope)
VELTRA_INSTANTIATE_RECORD(veltra::core::Word)
VELTRA_INSTANTIATE_RECORD(veltra::core::Segment)
VELTRA_INSTANTIATE_RECORD(veltra::core::CrispasrSessionResult)
VELTRA_INSTANTIATE_RECORD(veltra::core::SpeakerMatch)
VELTRA_INSTANTIATE_RECORD(veltra::core::Turn)
VELTRA_INSTANTIATE_RECORD(veltra::core::FaceDetection)
