// Shared pieces of the kinds that llama.cpp serves ("llm", "translation", "dense", "reranker",
// "lfm25vl", "ocr"): opening a GGUF model, tokenizing, turning tokens into text, the prompt of one user
// turn, and greedy generation on a context whose prompt is already decoded.
//
// Ownership is by RAII: every llama.cpp object sits in a unique pointer with its library's free call,
// so an early failure never leaks a context, a sampler or a batch. Used from the request loop's thread
// only; llama.cpp's own worker threads run inside its calls.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <llama.h>

namespace tessary {

struct LlamaModelFree {
  void operator()(llama_model* model) const { llama_model_free(model); }
};
struct LlamaContextFree {
  void operator()(llama_context* context) const { llama_free(context); }
};
struct LlamaSamplerFree {
  void operator()(llama_sampler* sampler) const { llama_sampler_free(sampler); }
};
using LlamaModelPtr = std::unique_ptr<llama_model, LlamaModelFree>;
using LlamaContextPtr = std::unique_ptr<llama_context, LlamaContextFree>;
using LlamaSamplerPtr = std::unique_ptr<llama_sampler, LlamaSamplerFree>;

// A token batch that frees itself.
class TokenBatch {
 public:
  explicit TokenBatch(std::int32_t capacity) : batch_(llama_batch_init(capacity, 0, 1)) {}
  ~TokenBatch() { llama_batch_free(batch_); }
  TokenBatch(const TokenBatch&) = delete;
  TokenBatch& operator=(const TokenBatch&) = delete;

  void clear() { batch_.n_tokens = 0; }
  // Appends `token` at `position` of sequence 0; `output` asks for its logits or embedding.
  void add(llama_token token, llama_pos position, bool output);
  const llama_batch& get() const { return batch_; }

 private:
  llama_batch batch_;
};

// Opens the GGUF model at `path` with `gpu_layers` layers on the GPU (negative: all); none when
// llama.cpp cannot read it. Initialises llama.cpp's back-end first and keeps its log to warnings and
// errors on standard error.
LlamaModelPtr open_llama_model(const std::filesystem::path& path, std::int64_t gpu_layers);

// Returns the number of tokens `text` makes (with the model's start tokens and special-token text read
// as special tokens), or -1 when the tokenizer fails.
std::int64_t count_tokens(const llama_vocab* vocab, std::string_view text);

// Returns the tokens of `text` (start tokens added, special-token text read as special tokens); none
// when the tokenizer fails. A doubled start token (one from the text, one added) is kept once.
std::optional<std::vector<llama_token>> tokenize_prompt(const llama_vocab* vocab, std::string_view text);

// Returns the tokens of `text` without start tokens; special-token text stays plain text.
std::vector<llama_token> tokenize_plain(const llama_vocab* vocab, std::string_view text);

// Returns the text of `token` with special tokens rendered. Fails with "token_decode_failed".
std::string token_text(const llama_vocab* vocab, llama_token token);

// Returns the prompt of one user turn holding `content`, with the assistant's turn opened: the model's
// own chat template when llama.cpp knows it, else `content` followed by a line feed.
std::string user_turn_prompt(const llama_model* model, const std::string& content);

// Returns a sampler chain of `grammar` (GBNF with the rule "root"; none when empty) and a greedy
// sampler. Fails with "invalid_grammar" when the grammar does not parse.
LlamaSamplerPtr greedy_sampler(const llama_vocab* vocab, const std::string& grammar = {});

// Continues a context whose prompt of `n_past` positions is decoded with logits on its last token:
// takes the most probable token (as `sampler` allows) up to `max_tokens` times, stopping before an
// end-of-generation token, and returns the joined text of the tokens. Fails with "decode_failed" or
// "token_decode_failed".
std::string continue_greedily(llama_context* context, const llama_vocab* vocab, llama_sampler* sampler,
                              llama_pos n_past, std::int64_t max_tokens);

}  // namespace tessary
