// A wav2vec2-family CTC acoustic model (wav2vec2, HuBERT, data2vec-audio) computed with ggml on the CPU.
//
// The model file is a GGUF file in the layout of engine/README.md ("wav2vec2 CTC models"): the
// convolutional feature extractor (group norm on its first layer or layer norm on every layer), the
// feature projection, the positional convolution (one weight-normalised grouped convolution, or
// data2vec's stack with plain layer norms), post-norm or pre-norm transformer layers and the CTC head.
// All weights are read into memory when the model opens; each `compute` builds one graph per audio
// window and runs it on the given number of threads. Audio of more than `max_window_frames` frames is
// computed in overlapping windows (see `compute`). Not thread-safe: one caller at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace tessary {

// Longest audio, in frames, computed in one pass (60 s at 20 ms frames); longer audio goes in windows.
constexpr std::int64_t max_window_frames = 3000;
// Frames of context computed on each side of a window's own frames and then dropped.
constexpr std::int64_t window_context_frames = 300;

// The logits of one computation: `frames` rows of `vocab` values.
struct Wav2vec2Output {
  std::vector<float> logits;
  std::int64_t frames = 0;
  std::int64_t vocab = 0;
};

class Wav2vec2Model {
 public:
  // Opens the model at `path` for `threads` CPU threads. On failure returns null and sets `error` to a
  // sentence that names what is wrong with the file.
  static std::unique_ptr<Wav2vec2Model> open(const std::filesystem::path& path, int threads, std::string& error);
  ~Wav2vec2Model();
  Wav2vec2Model(const Wav2vec2Model&) = delete;
  Wav2vec2Model& operator=(const Wav2vec2Model&) = delete;

  // The model family as the file names it: "wav2vec2", "hubert" or "data2vec".
  const std::string& architecture() const;
  // The CTC blank (the model's pad token) and the vocabulary size.
  std::int64_t blank_id() const;
  std::int64_t vocab() const;
  // The tokens of the vocabulary in index order (empty when the file carries none).
  const std::vector<std::string>& tokens() const;
  // Samples between the starts of two frames (the product of the convolution strides).
  std::int64_t samples_per_frame() const;
  // Frames that `samples` samples give (0 when they are fewer than the receptive field).
  std::int64_t frame_count(std::int64_t samples) const;

  // Computes the CTC logits of 16 kHz mono samples. Audio of at most `max_window_frames` frames is
  // computed in one pass; longer audio in windows of `max_window_frames` frames, each contributing its
  // middle frames and computing `window_context_frames` more on each side as context. Returns no frames
  // when the audio is shorter than one frame's receptive field.
  Wav2vec2Output compute(std::span<const float> samples);

 private:
  struct State;
  explicit Wav2vec2Model(std::unique_ptr<State> state);
  std::unique_ptr<State> state_;
};

}  // namespace tessary
