// The result of duplicate detection over transcript segments: the duplicated sentences and text
// ranges that were found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::workflows {

// One duplicated range of text, by sentence index and offsets.
struct AiDuplicateTextRange {
  std::uint32_t sentence_index = 0;
  std::uint32_t start_offset = 0;
  std::uint32_t end_offset = 0;
  std::string text;
};
constexpr auto describe_type(std::type_identity<AiDuplicateTextRange>) {
  using namespace veltra::core;
  return record<AiDuplicateTextRange>("AiDuplicateTextRange")
      .fields(required_field("sentenceIndex", &AiDuplicateTextRange::sentence_index),
              required_field("startOffset", &AiDuplicateTextRange::start_offset),
              required_field("endOffset", &AiDuplicateTextRange::end_offset),
              required_field("text", &AiDuplicateTextRange::text));
}

// The duplicated sentences and text ranges that were found, the number of chunks the text was sent in, and the tokens spent.
struct IdentifyDuplicateSegmentsResult {
  std::vector<std::uint32_t> duplicate_sentence_indexes;
  std::vector<AiDuplicateTextRange> duplicate_text_ranges;
  std::uint32_t chunk_count = 0;
  std::uint32_t tokens = 0;
  std::uint32_t input_tokens = 0;
  std::uint32_t output_tokens = 0;
};
constexpr auto describe_type(std::type_identity<IdentifyDuplicateSegmentsResult>) {
  using namespace veltra::core;
  return record<IdentifyDuplicateSegmentsResult>("IdentifyDuplicateSegmentsResult")
      .fields(required_field("duplicateSentenceIndexes", &IdentifyDuplicateSegmentsResult::duplicate_sentence_indexes),
              required_field("duplicateTextRanges", &IdentifyDuplicateSegmentsResult::duplicate_text_ranges),
              required_field("chunkCount", &IdentifyDuplicateSegmentsResult::chunk_count),
              required_field("tokens", &IdentifyDuplicateSegmentsResult::tokens),
              required_field("inputTokens", &IdentifyDuplicateSegmentsResult::input_tokens),
              required_field("outputTokens", &IdentifyDuplicateSegmentsResult::output_tokens));
}

}  // namespace veltra::workflows
