// The query side of a video's shot search: checking a request, turning the query text into a vector
// with the text-embedding model, and the texts of its failures.
//
// The text embedder (model inference through the engine) is an interface: the application registers
// one when the build has it; without one, embedding fails with a text that says so. Embedding may take
// seconds on a CPU; callers run it off the command threads.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "veltra/base/errors/result.hpp"

namespace veltra::core {

// The text-embedding model file that indexing and the shot search use.
inline constexpr std::string_view indexing_text_embedding_model = "embeddinggemma-2-Q8_0.gguf";

// Largest number of shots one search may ask for.
inline constexpr std::uint32_t shot_search_max_limit = 200;

// Turns a text into a vector with a text-embedding model file (found in the local model directory).
class TextEmbedder {
 public:
  virtual ~TextEmbedder() = default;
  // The embedding of `text`, or the model's or engine's error text.
  virtual base::Result<std::vector<float>> embed_text(std::string_view model_file, std::string_view text) = 0;
};

// `translate_with_args` of `key` with `error` = `message`.
std::string shot_search_error(std::string_view key, std::string_view message);

// Nothing when the request can run. Errors, localised: "rust.search.shot.error.invalid_video_id" for
// a video id below 1, "rust.search.shot.error.empty_query" for a query that is blank after trimming,
// "rust.search.shot.error.invalid_limit" (with `max` 200) for a limit outside 1..200.
base::Result<void> validate_shot_search_request(std::int64_t video_id, std::string_view query, std::uint32_t limit);

// True when the lower-cased `model_file` begins "embeddinggemma-2-".
bool is_embedding_gemma_model(std::string_view model_file);

// The text sent to the model for `query`: "task: search result | query: " + query for an
// EmbeddingGemma model, the query itself otherwise.
std::string shot_search_query_text(std::string_view model_file, std::string_view query);

// The embedding of `query` through `embedder` (null: no embedder in this build). Errors:
// `shot_search_error` of "rust.search.shot.error.embedding_failed" with the embedder's text, or with
// "text embedding is not available in this build yet" when there is no embedder.
base::Result<std::vector<float>> embed_shot_search_query(TextEmbedder* embedder, std::string_view model_file,
                                                         std::string_view query);

}  // namespace veltra::core
