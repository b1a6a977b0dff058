// Shared pieces of the llama.cpp kinds (see llama_models.hpp).
#include "llama_models.hpp"

#include <algorithm>
#include <limits>

#include "engine_error.hpp"
#include "library_log.hpp"

namespace tessary {
namespace {

std::int32_t tokenize_into(const llama_vocab* vocab, std::string_view text, llama_token* tokens,
                           std::int32_t capacity, bool add_special, bool parse_special) {
  return llama_tokenize(vocab, text.data(), static_cast<std::int32_t>(text.size()), tokens, capacity, add_special,
                        parse_special);
}

}  // namespace

void TokenBatch::add(llama_token token, llama_pos position, bool output) {
  const std::int32_t i = batch_.n_tokens;
  batch_.token[i] = token;
  batch_.pos[i] = position;
  batch_.n_seq_id[i] = 1;
  batch_.seq_id[i][0] = 0;
  batch_.logits[i] = output ? 1 : 0;
  batch_.n_tokens = i + 1;
}

LlamaModelPtr open_llama_model(const std::filesystem::path& path, std::int64_t gpu_layers) {
  llama_log_set(filter_library_log, nullptr);
  llama_backend_init();
  llama_model_params params = llama_model_default_params();
  params.n_gpu_layers = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(gpu_layers, -1, std::numeric_limits<std::int32_t>::max()));
  return LlamaModelPtr(llama_model_load_from_file(path.c_str(), params));
}

std::int64_t count_tokens(const llama_vocab* vocab, std::string_view text) {
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    return -1;
  }
  const std::int32_t result = tokenize_into(vocab, text, nullptr, 0, true, true);
  if (result == std::numeric_limits<std::int32_t>::min()) {
    return -1;
  }
  // With no room for tokens the tokenizer answers the count it needs as a negative number.
  return result < 0 ? -static_cast<std::int64_t>(result) : result;
}

std::optional<std::vector<llama_token>> tokenize_prompt(const llama_vocab* vocab, std::string_view text) {
  const std::int64_t count = count_tokens(vocab, text);
  if (count < 0) {
    return std::nullopt;
  }
  std::vector<llama_token> tokens(static_cast<std::size_t>(count));
  const std::int32_t written = tokenize_into(vocab, text, tokens.data(), static_cast<std::int32_t>(count), true, true);
  if (written < 0) {
    return std::nullopt;
  }
  tokens.resize(static_cast<std::size_t>(written));
  const llama_token bos = llama_vocab_bos(vocab);
  if (tokens.size() >= 2 && bos != LLAMA_TOKEN_NULL && tokens[0] == bos && tokens[1] == bos) {
    tokens.erase(tokens.begin());
  }
  return tokens;
}

std::vector<llama_token> tokenize_plain(const llama_vocab* vocab, std::string_view text) {
  std::vector<llama_token> tokens(text.size() + 8);
  std::int32_t written = tokenize_into(vocab, text, tokens.data(), static_cast<std::int32_t>(tokens.size()), false, false);
  if (written < 0 && written != std::numeric_limits<std::int32_t>::min()) {
    tokens.resize(static_cast<std::size_t>(-written));
    written = tokenize_into(vocab, text, tokens.data(), static_cast<std::int32_t>(tokens.size()), false, false);
  }
  if (written < 0) {
    fail("tokenize_failed");
  }
  tokens.resize(static_cast<std::size_t>(written));
  return tokens;
}

std::string token_text(const llama_vocab* vocab, llama_token token) {
  std::string piece(256, '\0');
  std::int32_t length = llama_token_to_piece(vocab, token, piece.data(), static_cast<std::int32_t>(piece.size()), 0, true);
  if (length < 0) {
    piece.resize(static_cast<std::size_t>(-static_cast<std::int64_t>(length)));
    length = llama_token_to_piece(vocab, token, piece.data(), static_cast<std::int32_t>(piece.size()), 0, true);
    if (length < 0) {
      fail("token_decode_failed");
    }
  }
  piece.resize(static_cast<std::size_t>(length));
  return piece;
}

std::string user_turn_prompt(const llama_model* model, const std::string& content) {
  const char* chat_template = llama_model_chat_template(model, nullptr);
  if (chat_template != nullptr) {
    const llama_chat_message message{"user", content.c_str()};
    std::string prompt(content.size() * 2 + 256, '\0');
    std::int32_t length =
        llama_chat_apply_template(chat_template, &message, 1, true, prompt.data(), static_cast<std::int32_t>(prompt.size()));
    if (length > static_cast<std::int32_t>(prompt.size())) {
      prompt.resize(static_cast<std::size_t>(length));
      length = llama_chat_apply_template(chat_template, &message, 1, true, prompt.data(),
                                         static_cast<std::int32_t>(prompt.size()));
    }
    // A template that llama.cpp does not know answers a negative length: the plain prompt is used.
    if (length >= 0) {
      prompt.resize(static_cast<std::size_t>(length));
      return prompt;
    }
  }
  return content + "\n";
}

LlamaSamplerPtr greedy_sampler(const llama_vocab* vocab, const std::string& grammar) {
  LlamaSamplerPtr chain(llama_sampler_chain_init(llama_sampler_chain_default_params()));
  if (!grammar.empty()) {
    llama_sampler* constraint = llama_sampler_init_grammar(vocab, grammar.c_str(), "root");
    if (constraint == nullptr) {
      fail("invalid_grammar");
    }
    llama_sampler_chain_add(chain.get(), constraint);
  }
  llama_sampler_chain_add(chain.get(), llama_sampler_init_greedy());
  return chain;
}

std::string continue_greedily(llama_context* context, const llama_vocab* vocab, llama_sampler* sampler,
                              llama_pos n_past, std::int64_t max_tokens) {
  std::string text;
  TokenBatch batch(1);
  for (std::int64_t step = 0; step < max_tokens; ++step) {
    const llama_token token = llama_sampler_sample(sampler, context, -1);
    if (llama_vocab_is_eog(vocab, token)) {
      break;
    }
    text += token_text(vocab, token);
    if (step + 1 == max_tokens) {
      break;  // the last token needs no decoding: nothing follows it
    }
    batch.clear();
    batch.add(token, n_past++, true);
    if (llama_decode(context, batch.get()) != 0) {
      fail("decode_failed");
    }
  }
  return text;
}

}  // namespace tessary
