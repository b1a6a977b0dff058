// Text generation and translation with a llama.cpp language model (kinds "llm" and "translation").
//
// `generate` continues the client's prompt as written: no chat template, no stop strings, greedy
// decoding until the model's end-of-generation token or `max_tokens`. `translate` builds a prompt of
// its own (one user turn through the model's chat template, naming the languages in English) and
// generates the same way inside a context of at most 8192 tokens. Both build and free a decoding
// context per request, so nothing but the model survives between requests.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "llama_models.hpp"
#include "request_args.hpp"

namespace tessary {

class LanguageModel {
 public:
  // Opens the GGUF model at `path`; none when llama.cpp cannot read it.
  static std::unique_ptr<LanguageModel> open(const std::filesystem::path& path, std::int64_t gpu_layers, int threads);

  // The `generate` operation: reads `prompt` and `max_tokens` and returns the generated text. Fails with
  // "invalid_generation_input", "invalid_prompt_tokens", "tokenize_failed", "llm_context_failed",
  // "decode_failed" or "token_decode_failed".
  std::string generate(const Json& request);

  // The `translate_text` operation: reads `text`, `source_language`, `target_language` and
  // `max_tokens` and returns the translation with surrounding white space removed (an empty text
  // translates to the empty text without running the model). Fails with "invalid_translation_input",
  // with a message naming the 8192-token limit when the prompt and `max_tokens` do not fit, and with
  // "text_translation_failed" when generation fails.
  std::string translate(const Json& request);

 private:
  LanguageModel(LlamaModelPtr model, int threads) : model_(std::move(model)), threads_(threads) {}

  LlamaModelPtr model_;
  int threads_;
};

// The English name of a language given as a BCP 47 tag ("zh" -> "Chinese", "pt-BR" -> "Portuguese
// (Brazil)"); the tag itself when it names no language that ICU knows.
std::string language_display_name(const std::string& tag);

}  // namespace tessary
