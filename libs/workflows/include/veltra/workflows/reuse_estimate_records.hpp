// Token estimates for reusing a shared summary or a shared subtitle translation.
#pragma once

#include <cstdint>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::workflows {

// The input and output token counts that `check_video_summary_reuse` estimates for reusing a summary.
struct SummaryReuseEstimate {
  std::int32_t input_tokens = 0;
  std::int32_t output_tokens = 0;
};
constexpr auto describe_type(std::type_identity<SummaryReuseEstimate>) {
  using namespace veltra::core;
  return record<SummaryReuseEstimate>("SummaryReuseEstimate")
      .fields(required_field("inputTokens", &SummaryReuseEstimate::input_tokens),
              required_field("outputTokens", &SummaryReuseEstimate::output_tokens));
}

// The input and output token counts and the model name that `check_subtitle_translation_reuse` estimates for reusing a subtitle translation.
struct TranslationReuseEstimate {
  std::int32_t input_tokens = 0;
  std::int32_t output_tokens = 0;
  std::string model_name;
};
constexpr auto describe_type(std::type_identity<TranslationReuseEstimate>) {
  using namespace veltra::core;
  return record<TranslationReuseEstimate>("TranslationReuseEstimate")
      .fields(required_field("inputTokens", &TranslationReuseEstimate::input_tokens),
              required_field("outputTokens", &TranslationReuseEstimate::output_tokens),
              required_field("modelName", &TranslationReuseEstimate::model_name));
}

}  // namespace veltra::workflows
