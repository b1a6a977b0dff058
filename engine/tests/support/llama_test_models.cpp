// GGUF models for llama.cpp made at test time (see llama_test_models.hpp).
#include "llama_test_models.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

#include <ggml.h>
#include <gguf.h>

namespace tessary::testing {
namespace {

// A GGUF file being built: metadata plus tensors, each tensor in a ggml context of its own that lives
// until the file is written.
class GgufWriter {
 public:
  explicit GgufWriter(std::uint32_t seed) : gguf_(gguf_init_empty()), random_(seed) {}
  ~GgufWriter() {
    for (ggml_context* context : contexts_) {
      ggml_free(context);
    }
    gguf_free(gguf_);
  }
  GgufWriter(const GgufWriter&) = delete;
  GgufWriter& operator=(const GgufWriter&) = delete;

  gguf_context* meta() { return gguf_; }

  // Copies every key of the GGUF file at `path` (a vocabulary file).
  void copy_metadata(const std::filesystem::path& path) {
    gguf_init_params params{};
    params.no_alloc = true;
    params.ctx = nullptr;
    gguf_context* source = gguf_init_from_file(path.c_str(), params);
    if (source == nullptr) {
      throw std::runtime_error("cannot read " + path.string());
    }
    gguf_set_kv(gguf_, source);
    gguf_free(source);
  }

  // Adds a tensor of dims `ne` (ggml order, fastest first) whose i-th value is `value(i)`.
  void tensor(const std::string& name, std::vector<std::int64_t> ne, bool f16, const std::function<float(std::size_t)>& value) {
    std::size_t count = 1;
    for (const auto dim : ne) {
      count *= static_cast<std::size_t>(dim);
    }
    const ggml_type type = f16 ? GGML_TYPE_F16 : GGML_TYPE_F32;
    ggml_init_params params{};
    params.mem_size = ggml_tensor_overhead() + count * ggml_type_size(type) + 64;
    params.no_alloc = false;
    ggml_context* context = ggml_init(params);
    contexts_.push_back(context);
    ggml_tensor* t = ggml_new_tensor(context, type, static_cast<int>(ne.size()), ne.data());
    ggml_set_name(t, name.c_str());
    for (std::size_t i = 0; i < count; ++i) {
      if (f16) {
        static_cast<ggml_fp16_t*>(t->data)[i] = ggml_fp32_to_fp16(value(i));
      } else {
        static_cast<float*>(t->data)[i] = value(i);
      }
    }
    gguf_add_tensor(gguf_, t);
  }

  void constant(const std::string& name, std::vector<std::int64_t> ne, float value) {
    tensor(name, std::move(ne), false, [value](std::size_t) { return value; });
  }

  void normal(const std::string& name, std::vector<std::int64_t> ne, float scale, bool f16 = false) {
    std::normal_distribution<float> draw(0.0F, scale);
    tensor(name, std::move(ne), f16, [&](std::size_t) { return draw(random_); });
  }

  std::mt19937& random() { return random_; }

  void write(const std::filesystem::path& path) {
    if (!gguf_write_to_file(gguf_, path.c_str(), false)) {
      throw std::runtime_error("cannot write " + path.string());
    }
  }

 private:
  gguf_context* gguf_;
  std::mt19937 random_;
  std::vector<ggml_context*> contexts_;
};

std::int64_t vocabulary_size(gguf_context* meta) {
  const std::int64_t key = gguf_find_key(meta, "tokenizer.ggml.tokens");
  if (key < 0) {
    throw std::runtime_error("vocabulary file without tokens");
  }
  return static_cast<std::int64_t>(gguf_get_arr_n(meta, key));
}

}  // namespace

std::filesystem::path llama_vocab_file(const std::string& name) {
  return std::filesystem::path(TESSARY_LLAMA_VOCAB_DIR) / ("ggml-vocab-" + name + ".gguf");
}

std::vector<std::string> llama_vocabulary(const std::string& name) {
  gguf_init_params params{};
  params.no_alloc = true;
  params.ctx = nullptr;
  gguf_context* vocab = gguf_init_from_file(llama_vocab_file(name).c_str(), params);
  if (vocab == nullptr) {
    throw std::runtime_error("cannot read the vocabulary " + name);
  }
  const std::int64_t key = gguf_find_key(vocab, "tokenizer.ggml.tokens");
  std::vector<std::string> tokens;
  for (std::size_t i = 0; key >= 0 && i < gguf_get_arr_n(vocab, key); ++i) {
    tokens.emplace_back(gguf_get_arr_str(vocab, key, i));
  }
  gguf_free(vocab);
  return tokens;
}

void write_llama_test_model(const std::filesystem::path& path, const LlamaModelShape& shape, std::uint32_t seed) {
  GgufWriter out(seed);
  out.copy_metadata(llama_vocab_file("llama-spm"));
  gguf_context* meta = out.meta();
  const std::int64_t n_vocab = vocabulary_size(meta);
  const std::int64_t n_embd = shape.n_embd;
  gguf_set_val_str(meta, "general.architecture", "llama");
  gguf_set_val_str(meta, "general.name", "tessary-test-llama");
  gguf_set_val_u32(meta, "general.file_type", 1);
  gguf_set_val_u32(meta, "llama.block_count", static_cast<std::uint32_t>(shape.n_layer));
  gguf_set_val_u32(meta, "llama.context_length", static_cast<std::uint32_t>(shape.n_ctx));
  gguf_set_val_u32(meta, "llama.embedding_length", static_cast<std::uint32_t>(shape.n_embd));
  gguf_set_val_u32(meta, "llama.feed_forward_length", static_cast<std::uint32_t>(shape.n_ff));
  gguf_set_val_u32(meta, "llama.attention.head_count", static_cast<std::uint32_t>(shape.n_head));
  gguf_set_val_u32(meta, "llama.attention.head_count_kv", static_cast<std::uint32_t>(shape.n_head));
  gguf_set_val_u32(meta, "llama.rope.dimension_count", static_cast<std::uint32_t>(shape.n_embd / shape.n_head));
  gguf_set_val_u32(meta, "llama.vocab_size", static_cast<std::uint32_t>(n_vocab));
  if (!shape.chat_template.empty()) {
    gguf_set_val_str(meta, "tokenizer.chat_template", shape.chat_template.c_str());
  }

  // Token embeddings of length sqrt(n_embd): a token's own embedding scores n_embd against itself,
  // far above what any other scores against it.
  std::normal_distribution<float> draw(0.0F, 1.0F);
  std::vector<float> embeddings(static_cast<std::size_t>(n_vocab * n_embd));
  for (std::int64_t t = 0; t < n_vocab; ++t) {
    float* row = embeddings.data() + t * n_embd;
    double sum = 0.0;
    for (std::int64_t i = 0; i < n_embd; ++i) {
      row[i] = draw(out.random());
      sum += static_cast<double>(row[i]) * row[i];
    }
    const auto scale = static_cast<float>(std::sqrt(static_cast<double>(n_embd) / sum));
    for (std::int64_t i = 0; i < n_embd; ++i) {
      row[i] *= scale;
    }
  }
  out.tensor("token_embd.weight", {n_embd, n_vocab}, true, [&](std::size_t i) { return embeddings[i]; });
  out.constant("output_norm.weight", {n_embd}, 1.0F);
  // Row t + 1 of the output layer is the embedding of token t: the row that scores highest against
  // token t's embedding is that of token t + 1.
  std::vector<std::int64_t> previous(static_cast<std::size_t>(n_vocab));
  for (std::int64_t row = 0; row < n_vocab; ++row) {
    previous[static_cast<std::size_t>(row)] = (row + n_vocab - 1) % n_vocab;
  }
  if (shape.ends_after_line_feed) {
    const std::vector<std::string> vocabulary = llama_vocabulary("llama-spm");
    const auto line_feed = static_cast<std::int64_t>(std::find(vocabulary.begin(), vocabulary.end(), "<0x0A>") - vocabulary.begin());
    const std::int64_t end = 2;
    // The end token's row takes the line feed's embedding, and the row after the line feed's takes the
    // start token's (so after the start token comes the token after the line feed).
    previous[static_cast<std::size_t>(line_feed + 1)] = previous[static_cast<std::size_t>(end)];
    previous[static_cast<std::size_t>(end)] = line_feed;
  }
  out.tensor("output.weight", {n_embd, n_vocab}, true, [&](std::size_t i) {
    const auto row = static_cast<std::size_t>(i) / static_cast<std::size_t>(n_embd);
    return embeddings[static_cast<std::size_t>(previous[row] * n_embd) + i % static_cast<std::size_t>(n_embd)];
  });
  const std::int64_t n_ff = shape.n_ff;
  const auto weight = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n_embd)));
  const float residual = 0.001F;  // the layers' writes into the residual stream stay tiny
  for (int layer = 0; layer < shape.n_layer; ++layer) {
    const std::string prefix = "blk." + std::to_string(layer) + ".";
    out.constant(prefix + "attn_norm.weight", {n_embd}, 1.0F);
    out.normal(prefix + "attn_q.weight", {n_embd, n_embd}, weight, true);
    out.normal(prefix + "attn_k.weight", {n_embd, n_embd}, weight, true);
    out.normal(prefix + "attn_v.weight", {n_embd, n_embd}, weight, true);
    out.normal(prefix + "attn_output.weight", {n_embd, n_embd}, weight * residual, true);
    out.constant(prefix + "ffn_norm.weight", {n_embd}, 1.0F);
    out.normal(prefix + "ffn_gate.weight", {n_embd, n_ff}, weight, true);
    out.normal(prefix + "ffn_up.weight", {n_embd, n_ff}, weight, true);
    out.normal(prefix + "ffn_down.weight", {n_ff, n_embd}, weight * residual, true);
  }
  out.write(path);
}

void write_bert_test_model(const std::filesystem::path& path, const BertModelShape& shape, std::uint32_t seed) {
  GgufWriter out(seed);
  out.copy_metadata(llama_vocab_file("bert-bge"));
  gguf_context* meta = out.meta();
  const std::int64_t n_vocab = vocabulary_size(meta);
  const std::int64_t n_embd = shape.n_embd;
  const std::int64_t n_ff = shape.n_ff;
  gguf_set_val_str(meta, "general.architecture", "bert");
  gguf_set_val_str(meta, "general.name", "tessary-test-bert");
  gguf_set_val_u32(meta, "general.file_type", 0);
  gguf_set_val_u32(meta, "bert.block_count", static_cast<std::uint32_t>(shape.n_layer));
  gguf_set_val_u32(meta, "bert.context_length", static_cast<std::uint32_t>(shape.n_ctx));
  gguf_set_val_u32(meta, "bert.embedding_length", static_cast<std::uint32_t>(shape.n_embd));
  gguf_set_val_u32(meta, "bert.feed_forward_length", static_cast<std::uint32_t>(shape.n_ff));
  gguf_set_val_u32(meta, "bert.attention.head_count", static_cast<std::uint32_t>(shape.n_head));
  gguf_set_val_u32(meta, "bert.pooling_type", static_cast<std::uint32_t>(shape.pooling));

  const auto weight = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n_embd)));
  out.normal("token_embd.weight", {n_embd, n_vocab}, 1.0F, true);
  out.normal("token_types.weight", {n_embd, 2}, 0.1F);
  out.normal("position_embd.weight", {n_embd, shape.n_ctx}, 0.1F);
  out.constant("token_embd_norm.weight", {n_embd}, 1.0F);
  out.constant("token_embd_norm.bias", {n_embd}, 0.0F);
  for (int layer = 0; layer < shape.n_layer; ++layer) {
    const std::string prefix = "blk." + std::to_string(layer) + ".";
    for (const char* name : {"attn_q", "attn_k", "attn_v", "attn_output"}) {
      out.normal(prefix + name + ".weight", {n_embd, n_embd}, weight);
      out.normal(prefix + name + ".bias", {n_embd}, 0.02F);
    }
    out.constant(prefix + "attn_output_norm.weight", {n_embd}, 1.0F);
    out.constant(prefix + "attn_output_norm.bias", {n_embd}, 0.0F);
    out.normal(prefix + "ffn_up.weight", {n_embd, n_ff}, weight);
    out.normal(prefix + "ffn_up.bias", {n_ff}, 0.02F);
    out.normal(prefix + "ffn_down.weight", {n_ff, n_embd}, weight);
    out.normal(prefix + "ffn_down.bias", {n_embd}, 0.02F);
    out.constant(prefix + "layer_output_norm.weight", {n_embd}, 1.0F);
    out.constant(prefix + "layer_output_norm.bias", {n_embd}, 0.0F);
  }
  if (shape.pooling == 4) {
    const char* labels[] = {"relevance"};
    gguf_set_arr_str(meta, "bert.classifier.output_labels", labels, 1);
    out.normal("cls.weight", {n_embd, n_embd}, weight);
    out.normal("cls.bias", {n_embd}, 0.02F);
    out.normal("cls.output.weight", {n_embd, 1}, weight);
    out.constant("cls.output.bias", {1}, 0.0F);
  }
  out.write(path);
}

void write_vision_projector(const std::filesystem::path& path, const ProjectorShape& shape, std::uint32_t seed) {
  GgufWriter out(seed);
  gguf_context* meta = out.meta();
  const std::int64_t n_embd = shape.n_embd;
  const std::int64_t n_ff = shape.n_ff;
  const std::int64_t text = shape.text_embd;
  const std::int64_t patch = shape.patch_size;
  const std::int64_t side = shape.image_size / shape.patch_size;
  gguf_set_val_str(meta, "general.architecture", "clip");
  gguf_set_val_str(meta, "general.name", "tessary-test-projector");
  gguf_set_val_u32(meta, "general.file_type", 0);
  gguf_set_val_bool(meta, "clip.has_vision_encoder", true);
  gguf_set_val_str(meta, "clip.projector_type", "mlp");
  gguf_set_val_bool(meta, "clip.use_gelu", true);
  gguf_set_val_u32(meta, "clip.vision.embedding_length", static_cast<std::uint32_t>(n_embd));
  gguf_set_val_u32(meta, "clip.vision.feed_forward_length", static_cast<std::uint32_t>(n_ff));
  gguf_set_val_u32(meta, "clip.vision.block_count", static_cast<std::uint32_t>(shape.n_layer));
  gguf_set_val_u32(meta, "clip.vision.projection_dim", static_cast<std::uint32_t>(text));
  gguf_set_val_u32(meta, "clip.vision.attention.head_count", static_cast<std::uint32_t>(shape.n_head));
  gguf_set_val_f32(meta, "clip.vision.attention.layer_norm_epsilon", 1e-6F);
  gguf_set_val_u32(meta, "clip.vision.image_size", static_cast<std::uint32_t>(shape.image_size));
  gguf_set_val_u32(meta, "clip.vision.patch_size", static_cast<std::uint32_t>(shape.patch_size));
  const float mean[] = {0.5F, 0.5F, 0.5F};
  const float deviation[] = {0.5F, 0.5F, 0.5F};
  gguf_set_arr_data(meta, "clip.vision.image_mean", GGUF_TYPE_FLOAT32, mean, 3);
  gguf_set_arr_data(meta, "clip.vision.image_std", GGUF_TYPE_FLOAT32, deviation, 3);

  const auto weight = static_cast<float>(1.0 / std::sqrt(static_cast<double>(n_embd)));
  out.normal("v.class_embd", {n_embd}, 0.1F);
  out.normal("v.patch_embd.weight", {patch, patch, 3, n_embd}, 0.1F, true);
  out.normal("v.position_embd.weight", {n_embd, side * side + 1}, 0.1F);
  out.constant("v.pre_ln.weight", {n_embd}, 1.0F);
  out.constant("v.pre_ln.bias", {n_embd}, 0.0F);
  for (int layer = 0; layer < shape.n_layer; ++layer) {
    const std::string prefix = "v.blk." + std::to_string(layer) + ".";
    for (const char* name : {"attn_q", "attn_k", "attn_v", "attn_out"}) {
      out.normal(prefix + name + ".weight", {n_embd, n_embd}, weight, true);
      out.normal(prefix + name + ".bias", {n_embd}, 0.02F);
    }
    for (const char* name : {"ln1", "ln2"}) {
      out.constant(prefix + name + ".weight", {n_embd}, 1.0F);
      out.constant(prefix + name + ".bias", {n_embd}, 0.0F);
    }
    out.normal(prefix + "ffn_up.weight", {n_embd, n_ff}, weight, true);
    out.normal(prefix + "ffn_up.bias", {n_ff}, 0.02F);
    out.normal(prefix + "ffn_down.weight", {n_ff, n_embd}, weight, true);
    out.normal(prefix + "ffn_down.bias", {n_embd}, 0.02F);
  }
  out.normal("mm.0.weight", {n_embd, text}, weight, true);
  out.normal("mm.0.bias", {text}, 0.02F);
  out.normal("mm.2.weight", {text, text}, static_cast<float>(1.0 / std::sqrt(static_cast<double>(text))), true);
  out.normal("mm.2.bias", {text}, 0.02F);
  out.write(path);
}

}  // namespace tessary::testing
