// Frame description and OCR through llama.cpp's multimodal library (see frame_description.hpp).
#include "frame_description.hpp"

#include <algorithm>

#include <mtmd-helper.h>
#include <mtmd.h>

#include "engine_error.hpp"
#include "library_log.hpp"

namespace tessary {
namespace {

constexpr std::int64_t max_frame_side = 32768;
constexpr std::size_t max_frames = 64;
constexpr std::int64_t max_answer_tokens = 32768;
// An OCR request names no limit: a page of dense text fits in this many tokens.
constexpr std::int64_t ocr_answer_tokens = 4096;
constexpr std::int32_t prompt_batch = 1024;

struct BitmapFree {
  void operator()(mtmd_bitmap* bitmap) const { mtmd_bitmap_free(bitmap); }
};
struct ChunksFree {
  void operator()(mtmd_input_chunks* chunks) const { mtmd_input_chunks_free(chunks); }
};

std::int64_t required_integer(const Json& object, const char* key) {
  (void)object.at(key);  // the reader's message when it is missing
  return integer_or(object, key, 0);
}

Frame read_frame(const Json& value) {
  const std::int64_t width = required_integer(value, "width");
  const std::int64_t height = required_integer(value, "height");
  const std::int64_t channels = integer_or(value, "channels", 3);
  std::int64_t stride = integer_or(value, "stride", 0);
  if (width < 1 || width > max_frame_side || height < 1 || height > max_frame_side || (channels != 3 && channels != 4)) {
    fail("invalid_frame");
  }
  if (stride == 0) {
    stride = width * channels;
  }
  const Json& data = value.at("data");
  if (!data.is_array()) {
    (void)data.get<std::vector<Json>>();  // throws the reader's "type must be array" error
  }
  Frame frame;
  frame.bytes.reserve(data.size());
  for (const Json& number : data) {
    const double byte = number.get<double>();
    if (!(byte >= 0.0 && byte <= 255.0)) {
      fail("invalid_frame_data");
    }
    frame.bytes.push_back(static_cast<unsigned char>(byte));
  }
  // The byte count is compared by division, so no product of request values can overflow.
  const auto count = static_cast<std::int64_t>(frame.bytes.size());
  if (stride < width * channels || count % height != 0 || count / height != stride) {
    fail("invalid_frame_size");
  }
  frame.width = static_cast<std::int32_t>(width);
  frame.height = static_cast<std::int32_t>(height);
  frame.stride = static_cast<std::int32_t>(stride);
  frame.channels = static_cast<std::int32_t>(channels);
  return frame;
}

// The frame as packed RGB rows, the form the multimodal library reads.
std::unique_ptr<mtmd_bitmap, BitmapFree> frame_bitmap(const Frame& frame) {
  const auto width = static_cast<std::size_t>(frame.width);
  std::vector<unsigned char> rgb(width * static_cast<std::size_t>(frame.height) * 3);
  unsigned char* out = rgb.data();
  for (std::size_t y = 0; y < static_cast<std::size_t>(frame.height); ++y) {
    const unsigned char* row = frame.bytes.data() + y * static_cast<std::size_t>(frame.stride);
    for (std::size_t x = 0; x < width; ++x) {
      const unsigned char* pixel = row + x * static_cast<std::size_t>(frame.channels);
      *out++ = pixel[0];
      *out++ = pixel[1];
      *out++ = pixel[2];
    }
  }
  return std::unique_ptr<mtmd_bitmap, BitmapFree>(
      mtmd_bitmap_init(static_cast<std::uint32_t>(frame.width), static_cast<std::uint32_t>(frame.height), rgb.data()));
}

std::string description_instruction(std::size_t frames, const std::string& fields_yaml) {
  std::string instruction = frames == 1 ? "This is one frame of a video."
                                        : "These are " + std::to_string(frames) + " frames of one video, in time order.";
  instruction +=
      " Describe what they show by filling in the fields below. Answer with one JSON object that has exactly "
      "these keys, in this order; the text after each key says what its value holds. State only what is "
      "visible.\n\n";
  return instruction + fields_yaml;
}

const char* const ocr_instruction =
    "Read all the text in this image, in reading order, one line of the image per line. Answer with the text "
    "only; answer nothing when the image holds no text.";

}  // namespace

std::vector<Frame> read_frames(const Json& request) {
  const Json& values = request.at("frames");
  if (!values.is_array()) {
    (void)values.get<std::vector<Json>>();  // throws the reader's "type must be array" error
  }
  std::vector<Frame> frames;
  for (const Json& value : values) {
    frames.push_back(read_frame(value));
  }
  if (frames.empty() || frames.size() > max_frames) {
    fail("invalid_frame_count");
  }
  return frames;
}

std::unique_ptr<VisionModel> VisionModel::open(const std::filesystem::path& model, const std::filesystem::path& mmproj,
                                               int threads) {
  LlamaModelPtr language = open_llama_model(model, -1);
  if (!language) {
    return nullptr;
  }
  mtmd_helper_log_set(filter_library_log, nullptr);
  mtmd_context_params params = mtmd_context_params_default();
  params.use_gpu = false;
  params.n_threads = threads;
  params.print_timings = false;
  params.warmup = false;
  mtmd_context* projector = mtmd_init_from_file(mmproj.c_str(), language.get(), params);
  if (projector == nullptr || !mtmd_support_vision(projector)) {
    if (projector != nullptr) {
      mtmd_free(projector);
    }
    return nullptr;
  }
  return std::unique_ptr<VisionModel>(new VisionModel(std::move(language), projector, threads));
}

VisionModel::~VisionModel() { mtmd_free(projector_); }

std::string VisionModel::describe(const Json& request) {
  const std::vector<Frame> frames = read_frames(request);
  const std::string fields_yaml = required_string(request, "fields_yaml");
  const std::string grammar = string_or(request, "grammar", "");
  const std::int64_t max_tokens = integer_or(request, "max_tokens", 1024);
  if (max_tokens < 1 || max_tokens > max_answer_tokens) {
    fail("invalid_max_tokens");
  }
  return answer(frames, description_instruction(frames.size(), fields_yaml), grammar, max_tokens);
}

std::string VisionModel::read_text(const Json& request) {
  const std::vector<Frame> frames = read_frames(request);
  if (frames.size() != 1 || frames[0].stride != frames[0].width * frames[0].channels) {
    fail("invalid_ocr_frame");
  }
  return answer(frames, ocr_instruction, "", ocr_answer_tokens);
}

std::string VisionModel::answer(const std::vector<Frame>& frames, const std::string& instruction,
                                const std::string& grammar, std::int64_t max_tokens) {
  const llama_vocab* vocab = llama_model_get_vocab(model_.get());
  // The grammar is checked before any frame is encoded.
  const LlamaSamplerPtr sampler = greedy_sampler(vocab, grammar);

  // Every frame stands at a marker of the prompt; the marker is one that the instruction does not hold,
  // so the caller's text can never be taken for a frame.
  std::string marker = "<__frame__>";
  while (instruction.find(marker) != std::string::npos) {
    marker.insert(3, "_");
  }
  std::string content;
  for (std::size_t i = 0; i < frames.size(); ++i) {
    content += marker + "\n";
  }
  const std::string prompt = user_turn_prompt(model_.get(), content + instruction);

  std::vector<std::unique_ptr<mtmd_bitmap, BitmapFree>> bitmaps;
  std::vector<std::string> texts;
  std::vector<mtmd_input_text> text_parts;
  std::vector<mtmd_input_part> parts;
  std::size_t start = 0;
  // Texts first, so their addresses stay put while the parts point at them.
  texts.reserve(frames.size() + 1);
  for (std::size_t at = prompt.find(marker); at != std::string::npos; at = prompt.find(marker, start)) {
    texts.push_back(prompt.substr(start, at - start));
    start = at + marker.size();
  }
  texts.push_back(prompt.substr(start));
  if (texts.size() != frames.size() + 1) {
    fail("vision_inference_failed");
  }
  text_parts.reserve(texts.size());
  for (const std::string& text : texts) {
    text_parts.push_back({text.c_str(), text.size(), true, true});
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    if (!texts[i].empty()) {
      parts.push_back({&text_parts[i], nullptr});
    }
    if (i < frames.size()) {
      bitmaps.push_back(frame_bitmap(frames[i]));
      if (!bitmaps.back()) {
        fail("vision_inference_failed");
      }
      parts.push_back({nullptr, bitmaps.back().get()});
    }
  }
  std::vector<const mtmd_input_part*> part_pointers;
  for (const mtmd_input_part& part : parts) {
    part_pointers.push_back(&part);
  }
  const std::unique_ptr<mtmd_input_chunks, ChunksFree> chunks(mtmd_input_chunks_init());
  if (mtmd_tokenize_from_parts(projector_, chunks.get(), part_pointers.data(), part_pointers.size(), true) != 0) {
    fail("vision_inference_failed");
  }

  const llama_pos n_prompt = mtmd_helper_get_n_pos(chunks.get());
  llama_context_params params = llama_context_default_params();
  params.n_ctx = static_cast<std::uint32_t>(n_prompt + max_tokens);
  params.n_batch = static_cast<std::uint32_t>(std::min<std::int64_t>(prompt_batch, n_prompt + max_tokens));
  params.n_ubatch = params.n_batch;
  params.n_threads = threads_;
  params.n_threads_batch = threads_;
  params.no_perf = true;
  const LlamaContextPtr context(llama_init_from_model(model_.get(), params));
  if (!context) {
    fail("llm_context_failed");
  }
  llama_pos n_past = 0;
  if (mtmd_helper_eval_chunks(projector_, context.get(), chunks.get(), 0, 0, static_cast<std::int32_t>(params.n_batch),
                              true, &n_past) != 0) {
    fail("vision_inference_failed");
  }
  return continue_greedily(context.get(), vocab, sampler.get(), n_past, max_tokens);
}

}  // namespace tessary
