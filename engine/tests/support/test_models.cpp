// Model files made at test time (see test_models.hpp).
#include "test_models.hpp"

#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

#include <ggml.h>
#include <gguf.h>

namespace tessary::testing {
namespace {

constexpr std::uint32_t ggml_file_magic = 0x67676d6cU;
constexpr int n_mels = 80;
constexpr int n_fft_bins = 201;
constexpr int n_audio_ctx = 1500;
constexpr int n_text_ctx = 448;
constexpr int vocabulary_in_file = 50257;  // the text tokens; whisper.cpp adds the special ones

class ModelWriter {
 public:
  ModelWriter(const std::filesystem::path& path, std::uint32_t seed) : out_(path, std::ios::binary), random_(seed) {
    if (!out_) {
      throw std::runtime_error("cannot write " + path.string());
    }
  }

  void i32(std::int32_t value) { out_.write(reinterpret_cast<const char*>(&value), sizeof value); }

  void bytes(const std::string& text) { out_.write(text.data(), static_cast<std::streamsize>(text.size())); }

  void f32s(const std::vector<float>& values) {
    out_.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(values.size() * 4));
  }

  // One tensor: dims in ggml order (fastest first); `f16` stores it as half floats. Values are drawn
  // from N(mean, scale²).
  void tensor(const std::string& name, std::vector<int> dims, bool f16, float mean, float scale) {
    i32(static_cast<std::int32_t>(dims.size()));
    i32(static_cast<std::int32_t>(name.size()));
    i32(f16 ? 1 : 0);
    std::size_t count = 1;
    for (const int dim : dims) {
      i32(dim);
      count *= static_cast<std::size_t>(dim);
    }
    bytes(name);
    std::normal_distribution<float> normal(mean, scale);
    if (f16) {
      std::vector<ggml_fp16_t> values(count);
      for (auto& value : values) {
        value = ggml_fp32_to_fp16(scale == 0.0F ? mean : normal(random_));
      }
      out_.write(reinterpret_cast<const char*>(values.data()), static_cast<std::streamsize>(count * 2));
    } else {
      std::vector<float> values(count);
      for (auto& value : values) {
        value = scale == 0.0F ? mean : normal(random_);
      }
      f32s(values);
    }
  }

  // One tensor with the given values.
  void tensor_values(const std::string& name, std::vector<int> dims, bool f16, const std::vector<float>& values) {
    i32(static_cast<std::int32_t>(dims.size()));
    i32(static_cast<std::int32_t>(name.size()));
    i32(f16 ? 1 : 0);
    for (const int dim : dims) {
      i32(dim);
    }
    bytes(name);
    if (f16) {
      std::vector<ggml_fp16_t> halves(values.size());
      for (std::size_t i = 0; i < values.size(); ++i) {
        halves[i] = ggml_fp32_to_fp16(values[i]);
      }
      out_.write(reinterpret_cast<const char*>(halves.data()), static_cast<std::streamsize>(halves.size() * 2));
    } else {
      f32s(values);
    }
  }

  std::mt19937& random() { return random_; }

  void check() {
    out_.flush();
    if (!out_) {
      throw std::runtime_error("writing the test model failed");
    }
  }

 private:
  std::ofstream out_;
  std::mt19937 random_;
};

std::string made_up_word(int index) {
  std::string word;
  do {
    word.push_back(static_cast<char>('a' + index % 26));
    index /= 26;
  } while (index > 0);
  return word;
}

// `output_scale` scales the weights that write into the residual stream.
std::string token_text(int token, const WhisperModelShape& shape) {
  // Printable ASCII characters are tokens of their own, so any ASCII text can be tokenized.
  if (token >= 32 && token < 127) {
    return std::string(1, static_cast<char>(token));
  }
  return (token % 3 == 0 ? " " : "") + shape.word_prefix + made_up_word(token);
}

void write_block(ModelWriter& out, const std::string& prefix, int state, bool cross, float output_scale = 1.0F) {
  const float weight = 1.0F / std::sqrt(static_cast<float>(state));
  auto norm = [&](const std::string& name) {
    out.tensor(prefix + name + ".weight", {state}, false, 1.0F, 0.0F);
    out.tensor(prefix + name + ".bias", {state}, false, 0.0F, 0.0F);
  };
  auto attention = [&](const std::string& name) {
    out.tensor(prefix + name + ".query.weight", {state, state}, true, 0.0F, weight);
    out.tensor(prefix + name + ".query.bias", {state}, false, 0.0F, 0.02F);
    out.tensor(prefix + name + ".key.weight", {state, state}, true, 0.0F, weight);
    out.tensor(prefix + name + ".value.weight", {state, state}, true, 0.0F, weight);
    out.tensor(prefix + name + ".value.bias", {state}, false, 0.0F, 0.02F);
    out.tensor(prefix + name + ".out.weight", {state, state}, true, 0.0F, weight * output_scale);
    out.tensor(prefix + name + ".out.bias", {state}, false, 0.0F, 0.02F);
  };
  norm("mlp_ln");
  out.tensor(prefix + "mlp.0.weight", {state, 4 * state}, true, 0.0F, weight);
  out.tensor(prefix + "mlp.0.bias", {4 * state}, false, 0.0F, 0.02F);
  out.tensor(prefix + "mlp.2.weight", {4 * state, state}, true, 0.0F, weight / 2 * output_scale);
  out.tensor(prefix + "mlp.2.bias", {state}, false, 0.0F, 0.02F);
  norm("attn_ln");
  attention("attn");
  if (cross) {
    norm("cross_attn_ln");
    attention("cross_attn");
  }
}

std::vector<int> scripted_token_ids(int count, std::mt19937& random) {
  // Made-up words (ids from 1000 on), about a third of them starting with a space, never the same
  // token twice in a row.
  std::uniform_int_distribution<int> pick(1000, vocabulary_in_file - 1);
  std::vector<int> ids;
  while (static_cast<int>(ids.size()) < count) {
    const int id = pick(random);
    if (ids.empty() || ids.back() != id) {
      ids.push_back(id);
    }
  }
  return ids;
}

// The decoder's output layer is its token embedding, so a position whose embedding carries three times
// a token's embedding makes the decoder say that token next with near certainty. Positions 0 to 2 hold
// the prompt (start, language, task); the last of them says the first token of the script, and so on
// to the end-of-text token.
std::vector<int> write_scripted_decoder_embeddings(ModelWriter& out, const WhisperModelShape& shape) {
  const int text = shape.text_state;
  std::normal_distribution<float> normal(0.0F, 0.5F);
  std::vector<float> tokens(static_cast<std::size_t>(text) * static_cast<std::size_t>(shape.n_vocab));
  for (auto& value : tokens) {
    value = ggml_fp16_to_fp32(ggml_fp32_to_fp16(normal(out.random())));
  }
  const std::vector<int> words = scripted_token_ids(shape.scripted_tokens, out.random());
  std::vector<int> script = words;
  script.push_back(vocabulary_in_file);  // end of text, the first id after the text tokens
  std::normal_distribution<float> noise(0.0F, 0.02F);
  std::vector<float> positions(static_cast<std::size_t>(text) * n_text_ctx);
  for (int position = 0; position < n_text_ctx; ++position) {
    const int step = position - 2;
    for (int i = 0; i < text; ++i) {
      float value = noise(out.random());
      if (step >= 0 && step < static_cast<int>(script.size())) {
        value += 3.0F * tokens[static_cast<std::size_t>(script[static_cast<std::size_t>(step)]) * text + i];
      }
      positions[static_cast<std::size_t>(position) * text + i] = value;
    }
  }
  out.tensor_values("decoder.positional_embedding", {text, n_text_ctx}, false, positions);
  out.tensor_values("decoder.token_embedding.weight", {text, shape.n_vocab}, true, tokens);
  return words;
}

}  // namespace

WhisperModelShape base_whisper_shape() {
  WhisperModelShape shape;
  shape.audio_state = 512;
  shape.audio_heads = 8;
  shape.audio_layers = 6;
  shape.text_state = 512;
  shape.text_heads = 8;
  shape.text_layers = 6;
  return shape;
}

std::vector<std::string> write_whisper_test_model(const std::filesystem::path& path,
                                                  const WhisperModelShape& shape, std::uint32_t seed) {
  ModelWriter out(path, seed);
  out.i32(static_cast<std::int32_t>(ggml_file_magic));
  for (const int value : {shape.n_vocab, n_audio_ctx, shape.audio_state, shape.audio_heads, shape.audio_layers,
                          n_text_ctx, shape.text_state, shape.text_heads, shape.text_layers, n_mels}) {
    out.i32(value);
  }
  out.i32(1);  // f16 weights

  // Triangular mel filters spread evenly over the spectrum.
  out.i32(n_mels);
  out.i32(n_fft_bins);
  std::vector<float> filters(static_cast<std::size_t>(n_mels * n_fft_bins), 0.0F);
  const float step = static_cast<float>(n_fft_bins - 1) / static_cast<float>(n_mels + 1);
  for (int mel = 0; mel < n_mels; ++mel) {
    const float centre = step * static_cast<float>(mel + 1);
    for (int bin = 0; bin < n_fft_bins; ++bin) {
      const float distance = std::fabs(static_cast<float>(bin) - centre) / step;
      filters[static_cast<std::size_t>(mel * n_fft_bins + bin)] = std::max(0.0F, 1.0F - distance);
    }
  }
  out.f32s(filters);

  out.i32(vocabulary_in_file);
  for (int token = 0; token < vocabulary_in_file; ++token) {
    const std::string text = token_text(token, shape);
    out.i32(static_cast<std::int32_t>(text.size()));
    out.bytes(text);
  }

  const int audio = shape.audio_state;
  out.tensor("encoder.positional_embedding", {audio, n_audio_ctx}, false, 0.0F, 0.02F);
  out.tensor("encoder.conv1.weight", {3, n_mels, audio}, true, 0.0F, 0.1F);
  out.tensor("encoder.conv1.bias", {1, audio}, false, 0.0F, 0.02F);
  out.tensor("encoder.conv2.weight", {3, audio, audio}, true, 0.0F, 1.0F / std::sqrt(3.0F * static_cast<float>(audio)));
  out.tensor("encoder.conv2.bias", {1, audio}, false, 0.0F, 0.02F);
  out.tensor("encoder.ln_post.weight", {audio}, false, 1.0F, 0.0F);
  out.tensor("encoder.ln_post.bias", {audio}, false, 0.0F, 0.0F);
  for (int layer = 0; layer < shape.audio_layers; ++layer) {
    write_block(out, "encoder.blocks." + std::to_string(layer) + ".", audio, false);
  }

  const int text = shape.text_state;
  std::vector<std::string> script;
  if (shape.scripted_tokens == 0) {
    out.tensor("decoder.positional_embedding", {text, n_text_ctx}, false, 0.0F, 0.02F);
    out.tensor("decoder.token_embedding.weight", {text, shape.n_vocab}, true, 0.0F, 0.5F);
  } else {
    for (const int token : write_scripted_decoder_embeddings(out, shape)) {
      script.push_back(token_text(token, shape));
    }
  }
  out.tensor("decoder.ln.weight", {text}, false, 1.0F, 0.0F);
  out.tensor("decoder.ln.bias", {text}, false, 0.0F, 0.0F);
  // A scripted decoder's blocks barely touch the residual stream, so the script comes through.
  const float output_scale = shape.scripted_tokens == 0 ? 1.0F : 0.001F;
  for (int layer = 0; layer < shape.text_layers; ++layer) {
    write_block(out, "decoder.blocks." + std::to_string(layer) + ".", text, true, output_scale);
  }
  out.check();
  return script;
}

void write_gguf_test_model(const std::filesystem::path& path, const std::string& architecture) {
  gguf_context* context = gguf_init_empty();
  gguf_set_val_str(context, "general.architecture", architecture.c_str());
  const bool written = gguf_write_to_file(context, path.c_str(), false);
  gguf_free(context);
  if (!written) {
    throw std::runtime_error("cannot write " + path.string());
  }
}

}  // namespace tessary::testing
