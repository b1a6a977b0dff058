// Text embeddings and reranking with a llama.cpp model (kinds "dense" and "reranker").
//
// A "dense" model embeds one text into one vector with the pooling its file names (mean, CLS or last
// token; mean when it names none), scaled to unit length. A "reranker" is a model whose file names
// rank pooling (a classification head over the pooled input): each document is scored against the
// query in one sequence, in the model's own rerank prompt when it has one, else as query and document
// between the model's start, end and separator tokens; the score is the head's first output, unscaled.
// One context per loaded model, sized to the model's training context (at most 8192 tokens), is
// emptied before every input, so no input depends on the ones before it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "llama_models.hpp"

namespace tessary {

class TextEmbedder {
 public:
  enum class Role { dense, reranker };

  // Opens the model at `path` for `role`; none when llama.cpp cannot read it or no context can be made
  // for it. Fails with "not_reranker" when a reranker is asked for and the model does not rank (the
  // opened model is freed).
  static std::unique_ptr<TextEmbedder> open(const std::filesystem::path& path, int threads, Role role);

  // Returns the unit-length embedding of `text`. Fails with "text_too_long" when its tokens do not fit
  // the context, "inference_failed" when the model gives no vector.
  std::vector<float> embed(const std::string& text);

  // Returns one score per document, in the documents' order. Fails like `embed`.
  std::vector<float> rerank(const std::string& query, const std::vector<std::string>& documents);

 private:
  TextEmbedder(LlamaModelPtr model, LlamaContextPtr context, std::size_t max_tokens)
      : model_(std::move(model)), context_(std::move(context)), max_tokens_(max_tokens) {}

  // Runs one sequence and returns its pooled output of `width` numbers.
  std::vector<float> pooled_output(const std::vector<llama_token>& tokens, std::int32_t width);

  LlamaModelPtr model_;
  LlamaContextPtr context_;
  std::size_t max_tokens_;  // the longest input: the training context, at most 8192 tokens
};

}  // namespace tessary
