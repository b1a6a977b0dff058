// What reusing a shared summary or subtitle translation is estimated to cost, in input and output
// tokens (with the model name of the translation).
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// The token counts estimated for reusing a summary.
struct SummaryReuseEstimate {
  std::int32_t input_tokens = 0;
  std::int32_t output_tokens = 0;
  bool operator==(const SummaryReuseEstimate&) const = default;
};
constexpr auto describe_type(std::type_identity<SummaryReuseEstimate>) {
  using namespace veltra::base;
  using R = SummaryReuseEstimate;
  return record<R>("SummaryReuseEstimate")
      .fields(required_field("inputTokens", &R::input_tokens),
              required_field("outputTokens", &R::output_tokens));
}

// The token counts and model estimated for reusing a subtitle translation.
struct TranslationReuseEstimate {
  std::int32_t input_tokens = 0;
  std::int32_t output_tokens = 0;
  std::string model_name;
  bool operator==(const TranslationReuseEstimate&) const = default;
};
constexpr auto describe_type(std::type_identity<TranslationReuseEstimate>) {
  using namespace veltra::base;
  using R = TranslationReuseEstimate;
  return record<R>("TranslationReuseEstimate")
      .fields(required_field("inputTokens", &R::input_tokens),
              required_field("outputTokens", &R::output_tokens),
              required_field("modelName", &R::model_name));
}

}  // namespace veltra::workflows

// Built once, in src/summary/reuse_estimate_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::SummaryReuseEstimate)
VELTRA_EXTERN_RECORD(veltra::workflows::TranslationReuseEstimate)
