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

void write_block(ModelWriter& out, const std::string& prefix, int state, bool cross) {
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
    out.tensor(prefix + name + ".out.weight", {state, state}, true, 0.0F, weight);
    out.tensor(prefix + name + ".out.bias", {state}, false, 0.0F, 0.02F);
  };
  norm("mlp_ln");
  out.tensor(prefix + "mlp.0.weight", {state, 4 * state}, true, 0.0F, weight);
  out.tensor(prefix + "mlp.0.bias", {4 * state}, false, 0.0F, 0.02F);
  out.tensor(prefix + "mlp.2.weight", {4 * state, state}, true, 0.0F, weight / 2);
  out.tensor(prefix + "mlp.2.bias", {state}, false, 0.0F, 0.02F);
  norm("attn_ln");
  attention("attn");
  if (cross) {
    norm("cross_attn_ln");
    attention("cross_attn");
  }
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

void write_whisper_test_model(const std::filesystem::path& path, const WhisperModelShape& shape,
                              std::uint32_t seed) {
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
    // Printable ASCII characters are tokens of their own, so any ASCII text can be tokenized.
    const bool printable = token >= 32 && token < 127;
    std::string text = printable ? std::string(1, static_cast<char>(token))
                                 : (token % 3 == 0 ? " " : "") + shape.word_prefix + made_up_word(token);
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
  out.tensor("decoder.positional_embedding", {text, n_text_ctx}, false, 0.0F, 0.02F);
  out.tensor("decoder.token_embedding.weight", {text, shape.n_vocab}, true, 0.0F, 0.5F);
  out.tensor("decoder.ln.weight", {text}, false, 1.0F, 0.0F);
  out.tensor("decoder.ln.bias", {text}, false, 0.0F, 0.0F);
  for (int layer = 0; layer < shape.text_layers; ++layer) {
    write_block(out, "decoder.blocks." + std::to_string(layer) + ".", text, true);
  }
  out.check();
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
