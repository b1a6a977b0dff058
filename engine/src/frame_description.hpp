// Frame description and OCR with a llama.cpp vision-language model and its projector (kinds "lfm25vl"
// and "ocr"), through llama.cpp's multimodal library.
//
// Frames arrive in the request as arrays of pixel bytes (RGB, or RGBA whose fourth byte is dropped),
// row after row with an optional row stride. `describe` sends all frames of a request as one user turn
// (every frame, then an instruction built around the caller's field list) through the model's chat
// template and generates greedily, constrained by the caller's GBNF grammar when one is given; `read_text`
// does the same for one frame with an instruction to transcribe its text. Each request runs on a fresh
// decoding context sized to its prompt plus its token limit; the model and projector stay loaded.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "llama_models.hpp"
#include "request_args.hpp"

struct mtmd_context;

namespace tessary {

// One frame as the request gives it.
struct Frame {
  std::vector<unsigned char> bytes;  // `stride` × `height` bytes
  std::int32_t width = 0;
  std::int32_t height = 0;
  std::int32_t stride = 0;    // bytes per row, at least width × channels
  std::int32_t channels = 3;  // 3 or 4
};

// Reads `frames` in order. Fails with "invalid_frame" (size or channel count out of range),
// "invalid_frame_size" (stride or data length), "invalid_frame_data" (a byte value outside 0 to 255),
// "invalid_frame_count" (none, or more than 64; checked after every frame passed) or the JSON reader's
// message.
std::vector<Frame> read_frames(const Json& request);

class VisionModel {
 public:
  // Opens the language model at `model` and the projector at `mmproj`; none when either cannot be read
  // or they do not fit together.
  static std::unique_ptr<VisionModel> open(const std::filesystem::path& model, const std::filesystem::path& mmproj,
                                           int threads);
  ~VisionModel();
  VisionModel(const VisionModel&) = delete;
  VisionModel& operator=(const VisionModel&) = delete;

  // The `describe_frames` operation: reads the frames, `fields_yaml`, `grammar` and `max_tokens` and
  // returns the model's answer. Fails with the frame errors, "invalid_max_tokens", "invalid_grammar",
  // "vision_inference_failed" or a generation failure.
  std::string describe(const Json& request);

  // The `ocr` operation: reads exactly one tightly packed frame and returns the text the model reads in
  // it. Fails with the frame errors, "invalid_ocr_frame" or "vision_inference_failed".
  std::string read_text(const Json& request);

 private:
  VisionModel(LlamaModelPtr model, mtmd_context* projector, int threads)
      : model_(std::move(model)), projector_(projector), threads_(threads) {}

  // Runs one user turn of `frames` followed by `instruction` and returns the generated text.
  std::string answer(const std::vector<Frame>& frames, const std::string& instruction, const std::string& grammar,
                     std::int64_t max_tokens);

  LlamaModelPtr model_;
  mtmd_context* projector_;
  int threads_;
};

}  // namespace tessary
