// Text generation and translation with a llama.cpp language model (see text_generation.hpp).
#include "text_generation.hpp"

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include "engine_error.hpp"

namespace tessary {
namespace {

constexpr std::size_t max_prompt_bytes = 1048576;
constexpr std::int64_t max_generate_tokens = 32768;
constexpr std::int64_t max_prompt_tokens = 131072;
constexpr std::int64_t max_translation_tokens = 4096;
constexpr std::int64_t translation_context = 8192;

// A decoding context for one request: `n_ctx` positions, prompts of up to `n_batch` tokens at once.
LlamaContextPtr new_context(llama_model* model, std::int64_t n_ctx, std::int64_t n_batch, int threads) {
  llama_context_params params = llama_context_default_params();
  params.n_ctx = static_cast<std::uint32_t>(n_ctx);
  params.n_batch = static_cast<std::uint32_t>(n_batch);
  params.n_threads = threads;
  params.n_threads_batch = threads;
  params.no_perf = true;
  return LlamaContextPtr(llama_init_from_model(model, params));
}

// Decodes `tokens` in one batch at positions 0 to N-1 with logits on the last one.
void decode_prompt(llama_context* context, const std::vector<llama_token>& tokens) {
  TokenBatch batch(static_cast<std::int32_t>(tokens.size()));
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    batch.add(tokens[i], static_cast<llama_pos>(i), i + 1 == tokens.size());
  }
  if (llama_decode(context, batch.get()) != 0) {
    fail("decode_failed");
  }
}

std::string trim_white_space(const std::string& text) {
  const auto first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

std::string translation_instruction(const std::string& text, const std::string& source, const std::string& target) {
  std::string instruction = "Translate the following ";
  if (source != "auto") {
    instruction += language_display_name(source) + " ";
  }
  instruction += "text into " + language_display_name(target) +
                 ". Answer with the translation only, without notes or explanations.\n\n";
  return instruction + text;
}

}  // namespace

std::string language_display_name(const std::string& tag) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Locale locale = icu::Locale::forLanguageTag(tag, status);
  if (U_FAILURE(status) || locale.isBogus() || std::string(locale.getLanguage()).empty()) {
    return tag;
  }
  icu::UnicodeString language;
  locale.getDisplayLanguage(icu::Locale::getEnglish(), language);
  std::string language_name;
  language.toUTF8String(language_name);
  // A language ICU does not know is "displayed" as its own code.
  if (language_name == locale.getLanguage()) {
    return tag;
  }
  icu::UnicodeString full;
  locale.getDisplayName(icu::Locale::getEnglish(), full);
  std::string name;
  full.toUTF8String(name);
  return name;
}

std::unique_ptr<LanguageModel> LanguageModel::open(const std::filesystem::path& path, std::int64_t gpu_layers,
                                                   int threads) {
  LlamaModelPtr model = open_llama_model(path, gpu_layers);
  if (!model) {
    return nullptr;
  }
  return std::unique_ptr<LanguageModel>(new LanguageModel(std::move(model), threads));
}

std::string LanguageModel::generate(const Json& request) {
  const std::string prompt = required_string(request, "prompt");
  const std::int64_t max_tokens = integer_or(request, "max_tokens", 256);
  if (prompt.empty() || prompt.size() > max_prompt_bytes || max_tokens < 1 || max_tokens > max_generate_tokens) {
    fail("invalid_generation_input");
  }
  const llama_vocab* vocab = llama_model_get_vocab(model_.get());
  const std::int64_t count = count_tokens(vocab, prompt);
  if (count < 1 || count > max_prompt_tokens) {
    fail("invalid_prompt_tokens");
  }
  std::vector<llama_token> tokens(static_cast<std::size_t>(count));
  if (llama_tokenize(vocab, prompt.data(), static_cast<std::int32_t>(prompt.size()), tokens.data(),
                     static_cast<std::int32_t>(count), true, true) < 0) {
    fail("tokenize_failed");
  }
  LlamaContextPtr context = new_context(model_.get(), max_tokens + count, count, threads_);
  if (!context) {
    fail("llm_context_failed");
  }
  const LlamaSamplerPtr sampler = greedy_sampler(vocab);
  decode_prompt(context.get(), tokens);
  return continue_greedily(context.get(), vocab, sampler.get(), static_cast<llama_pos>(count), max_tokens);
}

std::string LanguageModel::translate(const Json& request) {
  const std::string text = required_string(request, "text");
  const std::string source = string_or(request, "source_language", "auto");
  const std::string target = required_string(request, "target_language");
  const std::int64_t max_tokens = integer_or(request, "max_tokens", 1024);
  const auto has_nul = [](const std::string& s) { return s.find('\0') != std::string::npos; };
  if (target.empty() || target == "auto" || text.size() > max_prompt_bytes || max_tokens < 1 ||
      max_tokens > max_translation_tokens || has_nul(text) || has_nul(source) || has_nul(target)) {
    fail("invalid_translation_input");
  }
  if (trim_white_space(text).empty()) {
    return {};
  }
  const llama_vocab* vocab = llama_model_get_vocab(model_.get());
  const std::string prompt = user_turn_prompt(model_.get(), translation_instruction(text, source, target));
  const std::optional<std::vector<llama_token>> tokens = tokenize_prompt(vocab, prompt);
  if (!tokens || tokens->empty()) {
    fail("text_translation_failed");
  }
  const auto count = static_cast<std::int64_t>(tokens->size());
  if (count + max_tokens > translation_context) {
    fail("input plus max_tokens exceeds the 8192-token translation context; split the text");
  }
  try {
    LlamaContextPtr context = new_context(model_.get(), count + max_tokens, count, threads_);
    if (!context) {
      fail("text_translation_failed");
    }
    const LlamaSamplerPtr sampler = greedy_sampler(vocab);
    decode_prompt(context.get(), *tokens);
    return trim_white_space(
        continue_greedily(context.get(), vocab, sampler.get(), static_cast<llama_pos>(count), max_tokens));
  } catch (const EngineError&) {
    fail("text_translation_failed");
  }
}

}  // namespace tessary
