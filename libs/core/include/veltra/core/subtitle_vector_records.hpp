// The embedding vectors of subtitle texts and the model that made them, as returned to the front end.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::core {

// One text with its embedding vector.
struct SubtitleTextEmbedding {
  std::string text;
  std::vector<float> embedding;
};
constexpr auto describe_type(std::type_identity<SubtitleTextEmbedding>) {
  return record<SubtitleTextEmbedding>("SubtitleTextEmbedding")
      .fields(required_field("text", &SubtitleTextEmbedding::text),
              required_field("embedding", &SubtitleTextEmbedding::embedding));
}

// The embedding vectors of a list of subtitle texts, with the model file, the vector dimension and the time taken.
struct SubtitleVectorizationResult {
  std::string model_path;
  std::uint32_t dimension = 0;
  std::uint32_t elapsed_ms = 0;
  std::vector<SubtitleTextEmbedding> embeddings;
};
constexpr auto describe_type(std::type_identity<SubtitleVectorizationResult>) {
  return record<SubtitleVectorizationResult>("SubtitleVectorizationResult")
      .fields(required_field("modelPath", &SubtitleVectorizationResult::model_path),
              required_field("dimension", &SubtitleVectorizationResult::dimension),
              required_field("elapsedMs", &SubtitleVectorizationResult::elapsed_ms),
              required_field("embeddings", &SubtitleVectorizationResult::embeddings));
}

}  // namespace veltra::core
