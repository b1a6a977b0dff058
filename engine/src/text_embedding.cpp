// Text embeddings and reranking with a llama.cpp model (see text_embedding.hpp).
#include "text_embedding.hpp"

#include <algorithm>
#include <cmath>

#include "engine_error.hpp"

namespace tessary {
namespace {

constexpr std::int32_t max_context = 8192;

// The longest input of the model: its training context (learned positions end there), at most 8192.
std::int32_t input_limit(const llama_model* model) {
  const std::int32_t trained = llama_model_n_ctx_train(model);
  return std::clamp(trained > 0 ? trained : 512, 1, max_context);
}

LlamaContextPtr embedding_context(llama_model* model, int threads, enum llama_pooling_type pooling) {
  const std::int32_t n_ctx = input_limit(model);
  llama_context_params params = llama_context_default_params();
  params.embeddings = true;
  params.pooling_type = pooling;
  params.n_ctx = static_cast<std::uint32_t>(n_ctx);
  // A bidirectional encoder sees a whole sequence in one step.
  params.n_batch = static_cast<std::uint32_t>(n_ctx);
  params.n_ubatch = static_cast<std::uint32_t>(n_ctx);
  params.n_seq_max = 1;
  params.n_threads = threads;
  params.n_threads_batch = threads;
  params.no_perf = true;
  return LlamaContextPtr(llama_init_from_model(model, params));
}

void append(std::vector<llama_token>& tokens, const std::vector<llama_token>& more) {
  tokens.insert(tokens.end(), more.begin(), more.end());
}

void replace_all(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

// The tokens of one query-document pair.
std::vector<llama_token> rerank_pair(const llama_model* model, const llama_vocab* vocab, const std::string& query,
                                     const std::string& document) {
  if (const char* rerank_prompt = llama_model_chat_template(model, "rerank")) {
    // The model's own pair prompt, with its special tokens; the inputs are substituted as text.
    std::string prompt = rerank_prompt;
    replace_all(prompt, "{query}", query);
    replace_all(prompt, "{document}", document);
    const auto tokens = tokenize_prompt(vocab, prompt);
    if (!tokens) {
      fail("tokenize_failed");
    }
    return *tokens;
  }
  llama_token end = llama_vocab_eos(vocab);
  if (end == LLAMA_TOKEN_NULL) {
    end = llama_vocab_sep(vocab);
  }
  std::vector<llama_token> tokens;
  if (llama_vocab_get_add_bos(vocab)) {
    tokens.push_back(llama_vocab_bos(vocab));
  }
  append(tokens, tokenize_plain(vocab, query));
  if (llama_vocab_get_add_eos(vocab)) {
    tokens.push_back(end);
  }
  if (llama_vocab_get_add_sep(vocab)) {
    tokens.push_back(llama_vocab_sep(vocab));
  }
  append(tokens, tokenize_plain(vocab, document));
  if (llama_vocab_get_add_eos(vocab)) {
    tokens.push_back(end);
  }
  return tokens;
}

}  // namespace

std::unique_ptr<TextEmbedder> TextEmbedder::open(const std::filesystem::path& path, int threads, Role role) {
  LlamaModelPtr model = open_llama_model(path, -1);
  if (!model) {
    return nullptr;
  }
  // The model's own pooling decides: a context that takes it tells which it is.
  LlamaContextPtr context = embedding_context(model.get(), threads, LLAMA_POOLING_TYPE_UNSPECIFIED);
  if (!context) {
    return nullptr;
  }
  const enum llama_pooling_type pooling = llama_pooling_type(context.get());
  if (role == Role::reranker) {
    if (pooling != LLAMA_POOLING_TYPE_RANK || llama_model_n_cls_out(model.get()) < 1) {
      fail("not_reranker");
    }
  } else if (pooling != LLAMA_POOLING_TYPE_MEAN && pooling != LLAMA_POOLING_TYPE_CLS &&
             pooling != LLAMA_POOLING_TYPE_LAST) {
    context.reset();
    context = embedding_context(model.get(), threads, LLAMA_POOLING_TYPE_MEAN);
    if (!context) {
      return nullptr;
    }
  }
  const auto limit = static_cast<std::size_t>(input_limit(model.get()));
  return std::unique_ptr<TextEmbedder>(new TextEmbedder(std::move(model), std::move(context), limit));
}

std::vector<float> TextEmbedder::pooled_output(const std::vector<llama_token>& tokens, std::int32_t width) {
  // The context may be padded beyond the training context; the input stays within both.
  if (tokens.empty() || tokens.size() > std::min<std::size_t>(max_tokens_, llama_n_ctx(context_.get()))) {
    fail(tokens.empty() ? "inference_failed" : "text_too_long");
  }
  if (llama_memory_t memory = llama_get_memory(context_.get())) {
    llama_memory_clear(memory, true);
  }
  TokenBatch batch(static_cast<std::int32_t>(tokens.size()));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    batch.add(tokens[i], static_cast<llama_pos>(i), true);
  }
  if (llama_decode(context_.get(), batch.get()) != 0) {
    fail("inference_failed");
  }
  const float* values = llama_get_embeddings_seq(context_.get(), 0);
  if (values == nullptr || width < 1) {
    fail("inference_failed");
  }
  return {values, values + width};
}

std::vector<float> TextEmbedder::embed(const std::string& text) {
  const llama_vocab* vocab = llama_model_get_vocab(model_.get());
  std::vector<llama_token> tokens(text.size() + 8);
  const std::int32_t written = llama_tokenize(vocab, text.data(), static_cast<std::int32_t>(text.size()), tokens.data(),
                                              static_cast<std::int32_t>(tokens.size()), true, false);
  if (written < 0) {
    fail("tokenize_failed");
  }
  tokens.resize(static_cast<std::size_t>(written));
  std::vector<float> vector = pooled_output(tokens, llama_model_n_embd_out(model_.get()));
  double sum = 0.0;
  for (const float value : vector) {
    sum += static_cast<double>(value) * value;
  }
  if (sum > 0.0 && std::isfinite(sum)) {
    const double scale = 1.0 / std::sqrt(sum);
    for (float& value : vector) {
      value = static_cast<float>(value * scale);
    }
  }
  return vector;
}

std::vector<float> TextEmbedder::rerank(const std::string& query, const std::vector<std::string>& documents) {
  const llama_vocab* vocab = llama_model_get_vocab(model_.get());
  const auto width = static_cast<std::int32_t>(llama_model_n_cls_out(model_.get()));
  std::vector<float> scores;
  scores.reserve(documents.size());
  for (const std::string& document : documents) {
    scores.push_back(pooled_output(rerank_pair(model_.get(), vocab, query, document), width).front());
  }
  return scores;
}

}  // namespace tessary
