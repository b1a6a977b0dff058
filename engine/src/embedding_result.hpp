// The JSON form of a vector that a model returned (an embedding or a list of scores), shared by every
// operation that answers one.
#pragma once

#include <span>

#include "request_args.hpp"

namespace tessary {

// Returns `values` as a JSON array of numbers. Fails with "inference_failed" unless there are 1 to
// 1,000,000 values, and with "nonfinite_embedding" when one is not finite.
Json embedding_result(std::span<const float> values);

}  // namespace tessary
