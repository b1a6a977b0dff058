// The options of one AI duplicate-detection request (`IdentifyDuplicateSegmentsRequest`, the argument
// `request` of `identify_duplicate_segments`) and the transcript segments it carries
// (`AiDuplicateSegmentInput`).
//
// Invariants: keys are camelCase, unknown keys skipped, read with the strict rules. The request holds
// secrets of the user (`apiKey`, `authToken`); it is never logged. Chunk sizes are taken through
// `effective_max_chunk_chars` and `effective_chunk_overlap`, which apply the detection's defaults.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::workflows {

// One transcript segment given to AI duplicate detection.
struct AiDuplicateSegmentInput {
  std::string text;
  std::optional<std::int32_t> start_ms;
  std::optional<std::int32_t> end_ms;
  bool operator==(const AiDuplicateSegmentInput&) const = default;
};
constexpr auto describe_type(std::type_identity<AiDuplicateSegmentInput>) {
  using namespace veltra::base;
  return record<AiDuplicateSegmentInput>("AiDuplicateSegmentInput")
      .fields(required_field("text", &AiDuplicateSegmentInput::text),
              optional_field("startMs", &AiDuplicateSegmentInput::start_ms),
              optional_field("endMs", &AiDuplicateSegmentInput::end_ms))
      .read_rules(strict_read_rules);
}

// The options of one AI duplicate-detection request.
struct IdentifyDuplicateSegmentsRequest {
  std::vector<AiDuplicateSegmentInput> segments;
  std::string endpoint;
  std::string api_key;
  std::string model;
  std::optional<std::string> auth_token;
  std::optional<std::string> task_type;
  std::optional<bool> use_custom_llm_endpoint;
  std::optional<bool> thinking;
  std::optional<std::uint32_t> max_chunk_chars;
  std::optional<std::uint32_t> chunk_overlap;
  std::optional<std::string> locale;
  bool operator==(const IdentifyDuplicateSegmentsRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<IdentifyDuplicateSegmentsRequest>) {
  using R = IdentifyDuplicateSegmentsRequest;
  using namespace veltra::base;
  return record<R>("IdentifyDuplicateSegmentsRequest")
      .fields(required_field("segments", &R::segments), required_field("endpoint", &R::endpoint),
              required_field("apiKey", &R::api_key), required_field("model", &R::model),
              optional_field("authToken", &R::auth_token), optional_field("taskType", &R::task_type),
              optional_field("useCustomLlmEndpoint", &R::use_custom_llm_endpoint),
              optional_field("thinking", &R::thinking), optional_field("maxChunkChars", &R::max_chunk_chars),
              optional_field("chunkOverlap", &R::chunk_overlap), optional_field("locale", &R::locale))
      .read_rules(strict_read_rules);
}

// Most characters of segment text in one chunk: 4000 when not given, at least 500.
std::uint32_t effective_max_chunk_chars(const IdentifyDuplicateSegmentsRequest& request);
// Segments that consecutive chunks share: 3 when not given.
std::uint32_t effective_chunk_overlap(const IdentifyDuplicateSegmentsRequest& request);

// One duplicated range of text, by sentence index and offsets.
struct AiDuplicateTextRange {
  std::uint32_t sentence_index = 0;
  std::uint32_t start_offset = 0;
  std::uint32_t end_offset = 0;
  std::string text;
  bool operator==(const AiDuplicateTextRange&) const = default;
};
constexpr auto describe_type(std::type_identity<AiDuplicateTextRange>) {
  using namespace veltra::base;
  using R = AiDuplicateTextRange;
  return record<R>("AiDuplicateTextRange")
      .fields(required_field("sentenceIndex", &R::sentence_index),
              required_field("startOffset", &R::start_offset),
              required_field("endOffset", &R::end_offset),
              required_field("text", &R::text));
}

// The duplicated sentences and ranges found, the number of chunks sent, and the tokens spent.
struct IdentifyDuplicateSegmentsResult {
  std::vector<std::uint32_t> duplicate_sentence_indexes;
  std::vector<AiDuplicateTextRange> duplicate_text_ranges;
  std::uint32_t chunk_count = 0;
  std::uint32_t tokens = 0;
  std::uint32_t input_tokens = 0;
  std::uint32_t output_tokens = 0;
  bool operator==(const IdentifyDuplicateSegmentsResult&) const = default;
};
constexpr auto describe_type(std::type_identity<IdentifyDuplicateSegmentsResult>) {
  using namespace veltra::base;
  using R = IdentifyDuplicateSegmentsResult;
  return record<R>("IdentifyDuplicateSegmentsResult")
      .fields(required_field("duplicateSentenceIndexes", &R::duplicate_sentence_indexes),
              required_field("duplicateTextRanges", &R::duplicate_text_ranges),
              required_field("chunkCount", &R::chunk_count),
              required_field("tokens", &R::tokens),
              required_field("inputTokens", &R::input_tokens),
              required_field("outputTokens", &R::output_tokens));
}

}  // namespace veltra::workflows

// Built once, in src/duplicates/duplicate_detection_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::AiDuplicateSegmentInput)
VELTRA_EXTERN_RECORD(veltra::workflows::IdentifyDuplicateSegmentsRequest)
VELTRA_EXTERN_RECORD(veltra::workflows::AiDuplicateTextRange)
VELTRA_EXTERN_RECORD(veltra::workflows::IdentifyDuplicateSegmentsResult)
