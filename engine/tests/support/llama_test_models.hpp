// GGUF models for llama.cpp made at test time: a tiny language model, tiny BERT encoders (mean, CLS or
// rank pooling) and a tiny vision projector, all with random weights drawn from a fixed seed.
//
// The tokenizers are real: the vocabularies come from llama.cpp's vocabulary-only test files
// (SentencePiece "llama-spm" for the language model, WordPiece "bert-bge" for the encoders), which the
// dependency cache holds. The language model's layers barely touch its residual stream and its output
// layer holds, for every token t + 1, the embedding of token t, so greedy decoding counts upwards:
// after token t it says token t + 1 (and after the start token 1, the end token 2).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessary::testing {

// Path of one of llama.cpp's vocabulary files ("llama-spm", "bert-bge").
std::filesystem::path llama_vocab_file(const std::string& name);

// The token texts of one of llama.cpp's vocabulary files, indexed by token id.
std::vector<std::string> llama_vocabulary(const std::string& name);

struct LlamaModelShape {
  int n_embd = 64;
  int n_layer = 2;
  int n_head = 4;
  int n_ff = 128;
  int n_ctx = 4096;
  std::string chat_template;  // tokenizer.chat_template; none when empty
  // After a line feed the model says the end token, so an answer to a prompt that ends in a line feed
  // is empty at once.
  bool ends_after_line_feed = false;
};

// Writes the counting language model of `shape` to `path`.
void write_llama_test_model(const std::filesystem::path& path, const LlamaModelShape& shape, std::uint32_t seed);

struct BertModelShape {
  int n_embd = 32;
  int n_layer = 2;
  int n_head = 4;
  int n_ff = 64;
  int n_ctx = 128;
  int pooling = 1;  // llama.cpp's pooling type: 1 mean, 2 CLS, 4 rank (adds a classification head)
};

// Writes a random BERT encoder of `shape` to `path`.
void write_bert_test_model(const std::filesystem::path& path, const BertModelShape& shape, std::uint32_t seed);

struct ProjectorShape {
  int image_size = 32;
  int patch_size = 8;
  int n_embd = 32;
  int n_layer = 2;
  int n_head = 4;
  int n_ff = 64;
  int text_embd = 64;  // the language model's embedding width
};

// Writes a random LLaVA-style vision projector (a small ViT and a two-layer MLP) to `path`.
void write_vision_projector(const std::filesystem::path& path, const ProjectorShape& shape, std::uint32_t seed);

}  // namespace tessary::testing
