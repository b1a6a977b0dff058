// A wav2vec2-family CTC acoustic model on ggml (see wav2vec2_model.hpp).
//
// Layouts inside the graph: the feature extractor and the transformer work on channel-major tensors
// ([channels, frames], channels fastest); the group-normed first convolution and the positional
// convolution work on time-major tensors ([frames, channels], time fastest, as ggml's im2col reads them).
#include "wav2vec2_model.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>

#include <ggml-alloc.h>
#include <ggml-backend.h>
#include <ggml-cpu.h>
#include <ggml.h>
#include <gguf.h>

namespace tessary {
namespace {

constexpr int graph_nodes = 8192;

struct ConvLayer {
  ggml_tensor* weight = nullptr;  // [kernel, in, out]
  ggml_tensor* bias = nullptr;    // [out] or none
  ggml_tensor* norm_weight = nullptr;
  ggml_tensor* norm_bias = nullptr;
  std::int64_t stride = 1;
};

struct PositionalConv {
  ggml_tensor* weight = nullptr;  // [kernel, hidden / groups, hidden]
  ggml_tensor* bias = nullptr;
};

struct Norm {
  ggml_tensor* weight = nullptr;
  ggml_tensor* bias = nullptr;
};

struct Linear {
  ggml_tensor* weight = nullptr;  // [in, out]
  ggml_tensor* bias = nullptr;    // [out]
};

struct Layer {
  Linear q, k, v, out, up, down;
  Norm attn_norm, ffn_norm;
};

struct ContextDeleter {
  void operator()(ggml_context* context) const { ggml_free(context); }
};
struct GgufDeleter {
  void operator()(gguf_context* context) const { gguf_free(context); }
};
struct BufferDeleter {
  void operator()(ggml_backend_buffer* buffer) const { ggml_backend_buffer_free(buffer); }
};
struct BackendDeleter {
  void operator()(ggml_backend* backend) const { ggml_backend_free(backend); }
};
struct AllocatorDeleter {
  void operator()(ggml_gallocr* allocator) const { ggml_gallocr_free(allocator); }
};

// A failure while reading the model file; its text becomes the open error.
struct FormatError {
  std::string text;
};

class ModelReader;

}  // namespace

struct Wav2vec2Model::State {
  std::unique_ptr<ggml_context, ContextDeleter> weights_context;
  std::unique_ptr<ggml_backend_buffer, BufferDeleter> weights_buffer;
  std::unique_ptr<ggml_backend, BackendDeleter> backend;
  std::unique_ptr<ggml_gallocr, AllocatorDeleter> allocator;
  std::vector<std::uint8_t> graph_memory;

  std::string architecture;
  std::vector<std::string> tokens;
  bool layer_norm_convs = false;  // feature extractor: layer norm on every layer, else group norm on the first
  bool pre_norm = false;          // transformer: pre-norm layers and a final norm, else post-norm
  bool normalize_input = true;
  float eps = 1e-5F;
  std::int64_t heads = 0;
  std::int64_t hidden = 0;
  std::int64_t vocab = 0;
  std::int64_t blank_id = 0;
  std::int64_t receptive_field = 1;
  std::int64_t samples_per_frame = 1;

  std::vector<ConvLayer> convs;
  Norm projection_norm;
  Linear projection;
  std::vector<PositionalConv> positional;
  Norm encoder_norm;
  std::vector<Layer> layers;
  Linear head;

  // Reads the keys and finds the tensors of the file; throws FormatError.
  void read(const ModelReader& file);
  ggml_tensor* build(ggml_context* ctx, ggml_tensor* input) const;
  ggml_tensor* attention(ggml_context* ctx, ggml_tensor* x, const Layer& layer, std::int64_t frames) const;
  std::vector<float> run(std::span<const float> samples, std::int64_t frames);
};

namespace {

// --- Reading the file ---------------------------------------------------------------------------------

class ModelReader {
 public:
  ModelReader(gguf_context* gguf, ggml_context* tensors) : gguf_(gguf), tensors_(tensors) {}

  std::int64_t key(const std::string& name) const { return gguf_find_key(gguf_, name.c_str()); }

  std::uint32_t u32(const std::string& name) const {
    const std::int64_t id = key(name);
    if (id < 0) {
      throw FormatError{"key " + name + " is missing"};
    }
    if (gguf_get_kv_type(gguf_, id) != GGUF_TYPE_UINT32) {
      throw FormatError{"key " + name + " is not a UINT32"};
    }
    return gguf_get_val_u32(gguf_, id);
  }

  bool boolean(const std::string& name, bool fallback) const {
    const std::int64_t id = key(name);
    if (id < 0) {
      return fallback;
    }
    if (gguf_get_kv_type(gguf_, id) != GGUF_TYPE_BOOL) {
      throw FormatError{"key " + name + " is not a BOOL"};
    }
    return gguf_get_val_bool(gguf_, id);
  }

  std::string string(const std::string& name) const {
    const std::int64_t id = key(name);
    if (id < 0) {
      throw FormatError{"key " + name + " is missing"};
    }
    if (gguf_get_kv_type(gguf_, id) != GGUF_TYPE_STRING) {
      throw FormatError{"key " + name + " is not a STRING"};
    }
    return gguf_get_val_str(gguf_, id);
  }

  float f32(const std::string& name, float fallback) const {
    const std::int64_t id = key(name);
    if (id < 0) {
      return fallback;
    }
    if (gguf_get_kv_type(gguf_, id) != GGUF_TYPE_FLOAT32) {
      throw FormatError{"key " + name + " is not a FLOAT32"};
    }
    return gguf_get_val_f32(gguf_, id);
  }

  std::vector<std::string> strings(const std::string& name) const {
    std::vector<std::string> values;
    const std::int64_t id = key(name);
    if (id < 0) {
      return values;
    }
    if (gguf_get_kv_type(gguf_, id) != GGUF_TYPE_ARRAY || gguf_get_arr_type(gguf_, id) != GGUF_TYPE_STRING) {
      throw FormatError{"key " + name + " is not an array of strings"};
    }
    const std::size_t count = gguf_get_arr_n(gguf_, id);
    for (std::size_t i = 0; i < count; ++i) {
      values.emplace_back(gguf_get_arr_str(gguf_, id, i));
    }
    return values;
  }

  ggml_tensor* find(const std::string& name) const { return ggml_get_tensor(tensors_, name.c_str()); }

  // The tensor `name` with the dimensions `dims` (ggml order; -1 accepts any size).
  ggml_tensor* tensor(const std::string& name, std::initializer_list<std::int64_t> dims) const {
    ggml_tensor* t = find(name);
    if (t == nullptr) {
      throw FormatError{"tensor " + name + " is missing"};
    }
    int axis = 0;
    for (const std::int64_t dim : dims) {
      if (dim >= 0 && t->ne[axis] != dim) {
        throw FormatError{"tensor " + name + " has dimension " + std::to_string(axis) + " of " +
                          std::to_string(t->ne[axis]) + ", expected " + std::to_string(dim)};
      }
      ++axis;
    }
    for (; axis < GGML_MAX_DIMS; ++axis) {
      if (t->ne[axis] != 1) {
        throw FormatError{"tensor " + name + " has more than " + std::to_string(dims.size()) + " dimensions"};
      }
    }
    return t;
  }

  // A vector of `size` 32-bit floats (norm weights, biases).
  ggml_tensor* vector(const std::string& name, std::int64_t size) const {
    ggml_tensor* t = tensor(name, {size});
    if (t->type != GGML_TYPE_F32) {
      throw FormatError{"tensor " + name + " must be F32, is " + ggml_type_name(t->type)};
    }
    return t;
  }

  ggml_tensor* optional_vector(const std::string& name, std::int64_t size) const {
    return find(name) == nullptr ? nullptr : vector(name, size);
  }

  Norm norm(const std::string& prefix, std::int64_t size) const {
    return {vector(prefix + ".weight", size), vector(prefix + ".bias", size)};
  }

  // A convolution kernel: F32 or F16, which ggml's im2col reads.
  ggml_tensor* kernel(const std::string& name, std::int64_t in, std::int64_t out) const {
    ggml_tensor* t = tensor(name, {-1, in, out});
    if (t->type != GGML_TYPE_F32 && t->type != GGML_TYPE_F16) {
      throw FormatError{"tensor " + name + " must be F32 or F16, is " + ggml_type_name(t->type)};
    }
    return t;
  }

  // A linear layer from `in` to `out` values; the matrix may be of any ggml type.
  Linear linear(const std::string& prefix, std::int64_t in, std::int64_t out) const {
    return {tensor(prefix + ".weight", {in, out}), vector(prefix + ".bias", out)};
  }

 private:
  gguf_context* gguf_;
  ggml_context* tensors_;
};

}  // namespace

void Wav2vec2Model::State::read(const ModelReader& file) {
  State& model = *this;
  model.architecture = file.string("general.architecture");
  if (model.architecture != "wav2vec2" && model.architecture != "hubert" && model.architecture != "data2vec") {
    throw FormatError{"general.architecture is \"" + model.architecture +
                      "\", expected \"wav2vec2\", \"hubert\" or \"data2vec\""};
  }
  const std::string p = "wav2vec2.";
  const std::uint32_t conv_count = file.u32(p + "num_feat_extract_layers");
  if (conv_count < 1 || conv_count > 16) {
    throw FormatError{"wav2vec2.num_feat_extract_layers is " + std::to_string(conv_count) + ", expected 1 to 16"};
  }
  const std::string conv_norm = file.string(p + "feat_extract_norm");
  if (conv_norm != "group" && conv_norm != "layer") {
    throw FormatError{"wav2vec2.feat_extract_norm is \"" + conv_norm + "\", expected \"group\" or \"layer\""};
  }
  model.layer_norm_convs = conv_norm == "layer";
  model.pre_norm = file.boolean(p + "do_stable_layer_norm", false);
  model.normalize_input = file.boolean(p + "do_normalize", true);
  model.eps = file.f32(p + "attention.layer_norm_epsilon", 1e-5F);
  if (!(model.eps > 0.0F) || !std::isfinite(model.eps)) {
    throw FormatError{"wav2vec2.attention.layer_norm_epsilon must be a positive number"};
  }

  std::int64_t channels = 1;
  model.receptive_field = 1;
  model.samples_per_frame = 1;
  for (std::uint32_t i = 0; i < conv_count; ++i) {
    const std::string n = std::to_string(i);
    ConvLayer conv;
    conv.stride = file.u32(p + "conv_stride_" + n);
    if (conv.stride < 1 || conv.stride > 64) {
      throw FormatError{"wav2vec2.conv_stride_" + n + " must be 1 to 64"};
    }
    conv.weight = file.kernel("feature_extractor.conv." + n + ".weight", channels, -1);
    const std::int64_t out = conv.weight->ne[2];
    conv.bias = file.optional_vector("feature_extractor.conv." + n + ".bias", out);
    if (model.layer_norm_convs || i == 0) {
      const Norm norm = file.norm("feature_extractor.norm." + n, out);
      conv.norm_weight = norm.weight;
      conv.norm_bias = norm.bias;
    }
    model.receptive_field += (conv.weight->ne[0] - 1) * model.samples_per_frame;
    model.samples_per_frame *= conv.stride;
    model.convs.push_back(conv);
    channels = out;
  }

  if (file.find("feature_projection.norm.weight") != nullptr) {
    model.projection_norm = file.norm("feature_projection.norm", channels);
  }
  model.projection = file.linear("feature_projection", channels, -1);
  model.hidden = model.projection.weight->ne[1];
  const std::int64_t width = model.hidden;
  model.projection.bias = file.vector("feature_projection.bias", width);

  model.heads = file.u32(p + "attention.head_count");
  if (model.heads < 1 || width % model.heads != 0) {
    throw FormatError{"wav2vec2.attention.head_count must divide the hidden size " + std::to_string(width)};
  }
  for (int j = 0; file.find("encoder.pos_conv." + std::to_string(j) + ".weight") != nullptr; ++j) {
    const std::string name = "encoder.pos_conv." + std::to_string(j);
    PositionalConv conv;
    conv.weight = file.kernel(name + ".weight", -1, width);
    if (conv.weight->ne[1] < 1 || width % conv.weight->ne[1] != 0) {
      throw FormatError{"tensor " + name + ".weight does not split the hidden size into groups"};
    }
    conv.bias = file.vector(name + ".bias", width);
    model.positional.push_back(conv);
  }
  if (model.positional.empty()) {
    throw FormatError{"tensor encoder.pos_conv.0.weight is missing"};
  }
  model.encoder_norm = file.norm("encoder.norm", width);

  const std::uint32_t layer_count = file.u32(p + "block_count");
  for (std::uint32_t l = 0; l < layer_count; ++l) {
    const std::string n = "encoder.layers." + std::to_string(l) + ".";
    Layer layer;
    layer.q = file.linear(n + "attn.q", width, width);
    layer.k = file.linear(n + "attn.k", width, width);
    layer.v = file.linear(n + "attn.v", width, width);
    layer.out = file.linear(n + "attn.out", width, width);
    layer.attn_norm = file.norm(n + "attn_norm", width);
    layer.up = file.linear(n + "ffn.up", width, -1);
    layer.up.bias = file.vector(n + "ffn.up.bias", layer.up.weight->ne[1]);
    layer.down = file.linear(n + "ffn.down", layer.up.weight->ne[1], width);
    layer.ffn_norm = file.norm(n + "ffn_norm", width);
    model.layers.push_back(layer);
  }
  model.head = file.linear("ctc_head", width, -1);
  model.vocab = model.head.weight->ne[1];
  model.head.bias = file.vector("ctc_head.bias", model.vocab);

  model.blank_id = file.u32(p + "pad_token_id");
  if (model.blank_id >= model.vocab) {
    throw FormatError{"wav2vec2.pad_token_id " + std::to_string(model.blank_id) + " is not below the vocabulary size " +
                      std::to_string(model.vocab)};
  }
  model.tokens = file.strings("tokenizer.ggml.tokens");
  if (!model.tokens.empty() && static_cast<std::int64_t>(model.tokens.size()) != model.vocab) {
    throw FormatError{"tokenizer.ggml.tokens has " + std::to_string(model.tokens.size()) +
                      " tokens, the CTC head " + std::to_string(model.vocab)};
  }
}

namespace {

// Reads every tensor's bytes from the file into the weights' backend buffer.
void read_tensor_data(const std::filesystem::path& path, gguf_context* gguf, ggml_context* tensors) {
  std::ifstream in(path, std::ios::binary);
  const std::size_t data_offset = gguf_get_data_offset(gguf);
  const std::int64_t count = gguf_get_n_tensors(gguf);
  for (std::int64_t i = 0; i < count; ++i) {
    ggml_tensor* t = ggml_get_tensor(tensors, gguf_get_tensor_name(gguf, i));
    in.seekg(static_cast<std::streamoff>(data_offset + gguf_get_tensor_offset(gguf, i)));
    if (!in.read(static_cast<char*>(t->data), static_cast<std::streamsize>(ggml_nbytes(t)))) {
      throw FormatError{std::string("the data of tensor ") + ggml_get_name(t) + " is cut short"};
    }
  }
}

// --- Graph pieces -------------------------------------------------------------------------------------

// Layer norm over dimension 0 with a per-element weight and bias (none: plain normalisation).
ggml_tensor* layer_norm(ggml_context* ctx, ggml_tensor* x, const Norm& norm, float eps) {
  x = ggml_norm(ctx, x, eps);
  if (norm.weight != nullptr) {
    x = ggml_add(ctx, ggml_mul(ctx, x, norm.weight), norm.bias);
  }
  return x;
}

ggml_tensor* linear(ggml_context* ctx, ggml_tensor* x, const Linear& layer) {
  return ggml_add(ctx, ggml_mul_mat(ctx, layer.weight, x), layer.bias);
}

ggml_tensor* transpose(ggml_context* ctx, ggml_tensor* x) { return ggml_cont(ctx, ggml_transpose(ctx, x)); }

// A convolution of time-major input [length, in × groups] with `kernel` [k, in, out × groups]; the
// result is time-major [out_length, out × groups]. Each group sees its own slice of the channels.
ggml_tensor* convolve(ggml_context* ctx, ggml_tensor* kernel, ggml_tensor* x, int stride, int padding,
                      std::int64_t groups) {
  const std::int64_t k = kernel->ne[0];
  const std::int64_t in = kernel->ne[1];
  const std::int64_t out = kernel->ne[2] / groups;
  const ggml_type type = kernel->type == GGML_TYPE_F16 ? GGML_TYPE_F16 : GGML_TYPE_F32;
  ggml_tensor* grouped = ggml_reshape_3d(ctx, x, x->ne[0], in, groups);
  ggml_tensor* columns = ggml_im2col(ctx, kernel, grouped, stride, 0, padding, 0, 1, 0, false, type);
  ggml_tensor* weights = ggml_reshape_3d(ctx, kernel, k * in, out, groups);
  // Weights first, as in a linear layer: ggml keeps the small kernel rows and streams the columns, which
  // measured about 10% faster on the feature extractor than the other order.
  ggml_tensor* result = ggml_mul_mat(ctx, weights, columns);                      // [out, out_length, groups]
  result = ggml_cont(ctx, ggml_permute(ctx, result, 1, 0, 2, 3));                 // [out_length, out, groups]
  return ggml_reshape_2d(ctx, result, result->ne[0], out * groups);
}

// A convolution without padding of time-major input [length, in] with `kernel` [k, in, out]; the result
// is time-major [out_length, out], the columns' order of the product giving it without a transpose.
// ggml's fast matrix product needs a multiple of 8 values per column: a single-channel kernel is padded
// with zero taps up to that (and the input with as many zero samples, which only those taps read).
ggml_tensor* convolve_time_major(ggml_context* ctx, ggml_tensor* kernel, ggml_tensor* x, int stride) {
  const std::int64_t k = kernel->ne[0];
  const std::int64_t in = kernel->ne[1];
  const std::int64_t out = kernel->ne[2];
  if (in == 1 && k % 8 != 0) {
    const int extra = static_cast<int>(8 - k % 8);
    ggml_tensor* weights = ggml_reshape_2d(ctx, kernel, k, out);
    if (weights->type != GGML_TYPE_F32) {
      weights = ggml_cast(ctx, weights, GGML_TYPE_F32);
    }
    weights = ggml_pad(ctx, weights, extra, 0, 0, 0);  // [k + extra, out]
    ggml_tensor* padded = ggml_pad(ctx, x, extra, 0, 0, 0);
    ggml_tensor* shape = ggml_reshape_3d(ctx, weights, k + extra, 1, out);
    ggml_tensor* columns = ggml_im2col(ctx, shape, padded, stride, 0, 0, 0, 1, 0, false, GGML_TYPE_F32);
    return ggml_mul_mat(ctx, columns, weights);
  }
  const ggml_type type = kernel->type == GGML_TYPE_F16 ? GGML_TYPE_F16 : GGML_TYPE_F32;
  ggml_tensor* columns = ggml_im2col(ctx, kernel, x, stride, 0, 0, 0, 1, 0, false, type);  // [k·in, out_length]
  return ggml_mul_mat(ctx, columns, ggml_reshape_2d(ctx, kernel, k * in, out));
}

// A strided convolution of channel-major input [in, length] with `kernel` [k, in, out], without padding;
// the result is channel-major [out, out_length]. Frame t reads input frames stride·t to stride·t + k - 1,
// which are one contiguous run of k·in values in channel-major memory, so the convolution is a matrix
// product over strided views of the input itself: no im2col copy and no transposes. A view may span at
// most `stride` frames (ggml bounds a view by its source's size), so the taps go in blocks of `stride`,
// one product each, summed. The kernel is reordered to [in, k, out] to match the views.
ggml_tensor* convolve_strided(ggml_context* ctx, ggml_tensor* kernel, ggml_tensor* x, std::int64_t stride) {
  const std::int64_t k = kernel->ne[0];
  const std::int64_t in = kernel->ne[1];
  const std::int64_t out = kernel->ne[2];
  const std::int64_t out_length = (x->ne[1] - k) / stride + 1;
  ggml_tensor* weights = in == 1 ? kernel : ggml_cont(ctx, ggml_permute(ctx, kernel, 1, 0, 2, 3));  // [in, k, out]
  ggml_tensor* result = nullptr;
  for (std::int64_t tap = 0; tap < k; tap += stride) {
    const std::int64_t taps = std::min(stride, k - tap);
    ggml_tensor* block = ggml_view_2d(ctx, weights, in * taps, out, weights->nb[2],
                                      static_cast<std::size_t>(tap * in) * weights->nb[0]);
    ggml_tensor* frames = ggml_view_2d(ctx, x, in * taps, out_length, static_cast<std::size_t>(stride) * x->nb[1],
                                       static_cast<std::size_t>(tap) * x->nb[1]);
    ggml_tensor* product = ggml_mul_mat(ctx, block, frames);  // [out, out_length]
    result = result == nullptr ? product : ggml_add(ctx, result, product);
  }
  return result;
}

// Adds a per-channel bias to a time-major tensor.
ggml_tensor* add_channel_bias(ggml_context* ctx, ggml_tensor* x, ggml_tensor* bias) {
  return ggml_add(ctx, x, ggml_reshape_2d(ctx, bias, 1, bias->ne[0]));
}

}  // namespace

ggml_tensor* Wav2vec2Model::State::attention(ggml_context* ctx, ggml_tensor* x, const Layer& layer,
                                            std::int64_t frames) const {
  const std::int64_t head_size = hidden / heads;
  auto split = [&](const Linear& weights) {
    return ggml_reshape_3d(ctx, linear(ctx, x, weights), head_size, heads, frames);  // [d, heads, frames]
  };
  ggml_tensor* q = ggml_cont(ctx, ggml_permute(ctx, split(layer.q), 0, 2, 1, 3));  // [d, frames, heads]
  ggml_tensor* k = ggml_cont(ctx, ggml_permute(ctx, split(layer.k), 0, 2, 1, 3));
  ggml_tensor* v = ggml_cont(ctx, ggml_permute(ctx, split(layer.v), 1, 2, 0, 3));  // [frames, d, heads]
  ggml_tensor* scores = ggml_mul_mat(ctx, k, q);                                    // [frames_k, frames_q, heads]
  scores = ggml_soft_max_ext(ctx, scores, nullptr, 1.0F / std::sqrt(static_cast<float>(head_size)), 0.0F);
  ggml_tensor* mixed = ggml_mul_mat(ctx, v, scores);                                 // [d, frames_q, heads]
  mixed = ggml_cont(ctx, ggml_permute(ctx, mixed, 0, 2, 1, 3));                      // [d, heads, frames]
  return linear(ctx, ggml_reshape_2d(ctx, mixed, hidden, frames), layer.out);
}

ggml_tensor* Wav2vec2Model::State::build(ggml_context* ctx, ggml_tensor* input) const {
  // Feature extractor. With group norm, the first layer is computed time-major (its norm runs over
  // time) and transposed once; every other layer works channel-major ([channels, frames]).
  ggml_tensor* x = layer_norm_convs ? ggml_reshape_2d(ctx, input, 1, input->ne[0]) : input;
  for (std::size_t i = 0; i < convs.size(); ++i) {
    const ConvLayer& conv = convs[i];
    if (!layer_norm_convs && i == 0) {
      // Group norm with one group per channel: each channel normalised over time.
      x = convolve_time_major(ctx, conv.weight, x, static_cast<int>(conv.stride));  // [frames, channels]
      if (conv.bias != nullptr) {
        x = add_channel_bias(ctx, x, conv.bias);
      }
      x = ggml_norm(ctx, x, eps);
      x = add_channel_bias(ctx, ggml_mul(ctx, x, ggml_reshape_2d(ctx, conv.norm_weight, 1, conv.norm_weight->ne[0])),
                           conv.norm_bias);
      x = transpose(ctx, ggml_gelu_erf(ctx, x));
      continue;
    }
    x = convolve_strided(ctx, conv.weight, x, conv.stride);
    if (conv.bias != nullptr) {
      x = ggml_add(ctx, x, conv.bias);
    }
    if (layer_norm_convs) {
      x = layer_norm(ctx, x, {conv.norm_weight, conv.norm_bias}, eps);
    }
    x = ggml_gelu_erf(ctx, x);
  }
  const std::int64_t frames = x->ne[1];

  // Feature projection, channel-major from here on.
  if (projection_norm.weight != nullptr) {
    x = layer_norm(ctx, x, projection_norm, eps);
  }
  ggml_tensor* h = linear(ctx, x, projection);

  // Positional convolution: "same" padding, an even kernel's extra last frame dropped.
  ggml_tensor* position = transpose(ctx, h);  // [frames, hidden]
  for (const PositionalConv& conv : positional) {
    const std::int64_t kernel = conv.weight->ne[0];
    const std::int64_t groups = hidden / conv.weight->ne[1];
    position = convolve(ctx, conv.weight, position, 1, static_cast<int>(kernel / 2), groups);
    if (position->ne[0] != frames) {
      position = ggml_cont(ctx, ggml_view_2d(ctx, position, frames, hidden, position->nb[1], 0));
    }
    position = add_channel_bias(ctx, position, conv.bias);
    if (architecture == "data2vec") {
      position = transpose(ctx, ggml_norm(ctx, transpose(ctx, position), eps));
    }
    position = ggml_gelu_erf(ctx, position);
  }
  h = ggml_add(ctx, h, transpose(ctx, position));
  if (!pre_norm) {
    h = layer_norm(ctx, h, encoder_norm, eps);
  }

  for (const Layer& layer : layers) {
    if (pre_norm) {
      h = ggml_add(ctx, h, attention(ctx, layer_norm(ctx, h, layer.attn_norm, eps), layer, frames));
      ggml_tensor* inner = ggml_gelu_erf(ctx, linear(ctx, layer_norm(ctx, h, layer.ffn_norm, eps), layer.up));
      h = ggml_add(ctx, h, linear(ctx, inner, layer.down));
    } else {
      h = layer_norm(ctx, ggml_add(ctx, h, attention(ctx, h, layer, frames)), layer.attn_norm, eps);
      ggml_tensor* inner = ggml_gelu_erf(ctx, linear(ctx, h, layer.up));
      h = layer_norm(ctx, ggml_add(ctx, h, linear(ctx, inner, layer.down)), layer.ffn_norm, eps);
    }
  }
  if (pre_norm) {
    h = layer_norm(ctx, h, encoder_norm, eps);
  }
  return linear(ctx, h, head);  // [vocab, frames]
}

std::vector<float> Wav2vec2Model::State::run(std::span<const float> samples, std::int64_t frames) {
  ggml_init_params params{};
  params.mem_size = graph_memory.size();
  params.mem_buffer = graph_memory.data();
  params.no_alloc = true;
  const std::unique_ptr<ggml_context, ContextDeleter> ctx(ggml_init(params));
  ggml_cgraph* graph = ggml_new_graph_custom(ctx.get(), graph_nodes, false);
  ggml_tensor* input = ggml_new_tensor_2d(ctx.get(), GGML_TYPE_F32, static_cast<std::int64_t>(samples.size()), 1);
  ggml_set_input(input);
  ggml_tensor* logits = build(ctx.get(), input);
  ggml_set_output(logits);
  ggml_build_forward_expand(graph, logits);
  if (logits->ne[1] != frames || !ggml_gallocr_alloc_graph(allocator.get(), graph)) {
    return {};
  }
  ggml_backend_tensor_set(input, samples.data(), 0, samples.size() * sizeof(float));
  if (ggml_backend_graph_compute(backend.get(), graph) != GGML_STATUS_SUCCESS) {
    return {};
  }
  std::vector<float> values(static_cast<std::size_t>(frames * vocab));
  ggml_backend_tensor_get(logits, values.data(), 0, values.size() * sizeof(float));
  return values;
}

std::unique_ptr<Wav2vec2Model> Wav2vec2Model::open(const std::filesystem::path& path, int threads,
                                                  std::string& error) {
  auto state = std::make_unique<State>();
  ggml_context* tensors = nullptr;
  gguf_init_params params{};
  params.no_alloc = true;
  params.ctx = &tensors;
  const std::unique_ptr<gguf_context, GgufDeleter> gguf(gguf_init_from_file(path.c_str(), params));
  if (!gguf) {
    error = "not a readable GGUF file";
    return nullptr;
  }
  state->weights_context.reset(tensors);
  try {
    state->weights_buffer.reset(ggml_backend_alloc_ctx_tensors_from_buft(tensors, ggml_backend_cpu_buffer_type()));
    if (!state->weights_buffer) {
      throw FormatError{"no memory for the weights"};
    }
    state->read(ModelReader(gguf.get(), tensors));
    read_tensor_data(path, gguf.get(), tensors);
  } catch (const FormatError& failure) {
    error = failure.text;
    return nullptr;
  }
  state->backend.reset(ggml_backend_cpu_init());
  if (!state->backend) {
    error = "the CPU back-end could not start";
    return nullptr;
  }
  ggml_backend_cpu_set_n_threads(state->backend.get(), threads);
  state->allocator.reset(ggml_gallocr_new(ggml_backend_cpu_buffer_type()));
  state->graph_memory.resize(ggml_tensor_overhead() * graph_nodes + ggml_graph_overhead_custom(graph_nodes, false));
  return std::unique_ptr<Wav2vec2Model>(new Wav2vec2Model(std::move(state)));
}

Wav2vec2Model::Wav2vec2Model(std::unique_ptr<State> state) : state_(std::move(state)) {}

Wav2vec2Model::~Wav2vec2Model() = default;

const std::string& Wav2vec2Model::architecture() const { return state_->architecture; }
std::int64_t Wav2vec2Model::blank_id() const { return state_->blank_id; }
std::int64_t Wav2vec2Model::vocab() const { return state_->vocab; }
const std::vector<std::string>& Wav2vec2Model::tokens() const { return state_->tokens; }
std::int64_t Wav2vec2Model::samples_per_frame() const { return state_->samples_per_frame; }

std::int64_t Wav2vec2Model::frame_count(std::int64_t samples) const {
  for (const ConvLayer& conv : state_->convs) {
    if (samples < conv.weight->ne[0]) {
      return 0;
    }
    samples = (samples - conv.weight->ne[0]) / conv.stride + 1;
  }
  return samples;
}

Wav2vec2Output Wav2vec2Model::compute(std::span<const float> samples) {
  Wav2vec2Output output;
  output.vocab = state_->vocab;
  const std::int64_t total = frame_count(static_cast<std::int64_t>(samples.size()));
  if (total < 1) {
    return output;
  }
  // Zero mean and unit variance over the whole input, as the model was trained on.
  std::vector<float> audio(samples.begin(), samples.end());
  if (state_->normalize_input) {
    double sum = 0.0;
    for (const float sample : audio) {
      sum += sample;
    }
    const double mean = sum / static_cast<double>(audio.size());
    double squares = 0.0;
    for (const float sample : audio) {
      squares += (sample - mean) * (sample - mean);
    }
    const double scale = 1.0 / std::sqrt(squares / static_cast<double>(audio.size()) + 1e-7);
    for (float& sample : audio) {
      sample = static_cast<float>((sample - mean) * scale);
    }
  }

  const std::int64_t vocab = state_->vocab;
  output.logits.reserve(static_cast<std::size_t>(total * vocab));
  const std::int64_t core = total <= max_window_frames ? total : max_window_frames - 2 * window_context_frames;
  for (std::int64_t start = 0; start < total; start += core) {
    const std::int64_t end = std::min(total, start + core);
    const std::int64_t first = total <= max_window_frames ? 0 : std::max<std::int64_t>(0, start - window_context_frames);
    const std::int64_t last = total <= max_window_frames ? total : std::min(total, end + window_context_frames);
    const std::int64_t begin_sample = first * state_->samples_per_frame;
    // The last window runs to the end of the audio, so a single pass sees exactly the whole input.
    const std::int64_t end_sample = last == total ? static_cast<std::int64_t>(audio.size())
                                                  : (last - 1) * state_->samples_per_frame + state_->receptive_field;
    const std::span<const float> window(audio.data() + begin_sample, static_cast<std::size_t>(end_sample - begin_sample));
    const std::vector<float> values = state_->run(window, last - first);
    if (values.empty()) {
      return {};
    }
    output.logits.insert(output.logits.end(), values.begin() + (start - first) * vocab,
                         values.begin() + (end - first) * vocab);
  }
  output.frames = total;
  return output;
}

}  // namespace tessary
