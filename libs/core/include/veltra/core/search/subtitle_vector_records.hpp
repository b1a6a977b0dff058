// The embedding vectors of subtitle texts: one vector per text, with the model file, the vector
// dimension and the time taken.
//
// Invariants: every embedding has `dimension` 32-bit floats; texts keep their input order.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// One text with its embedding vector.
struct SubtitleTextEmbedding {
  std::string text;
  std::vector<float> embedding;
  bool operator==(const SubtitleTextEmbedding&) const = default;
};
constexpr auto describe_type(std::type_identity<SubtitleTextEmbedding>) {
  using namespace veltra::base;
  using R = SubtitleTextEmbedding;
  return record<R>("SubtitleTextEmbedding")
      .fields(required_field("text", &R::text),
              required_field("embedding", &R::embedding));
}

// The embedding vectors of a list of subtitle texts.
struct SubtitleVectorizationResult {
  std::string model_path;
  std::uint32_t dimension = 0;
  std::uint32_t elapsed_ms = 0;
  std::vector<SubtitleTextEmbedding> embeddings;
  bool operator==(const SubtitleVectorizationResult&) const = default;
};
constexpr auto describe_type(std::type_identity<SubtitleVectorizationResult>) {
  using namespace veltra::base;
  using R = SubtitleVectorizationResult;
  return record<R>("SubtitleVectorizationResult")
      .fields(required_field("modelPath", &R::model_path),
              required_field("dimension", &R::dimension),
              required_field("elapsedMs", &R::elapsed_ms),
              required_field("embeddings", &R::embeddings));
}

}  // namespace veltra::core

// Built once, in src/search/subtitle_vector_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::SubtitleTextEmbedding)
VELTRA_EXTERN_RECORD(veltra::core::SubtitleVectorizationResult)
