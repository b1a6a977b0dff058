// The recogniser of a loaded wav2vec2-family CTC model (wav2vec2, HuBERT, data2vec): frame logits for
// forced alignment, and greedy CTC transcription.
//
// `ctc_logits` gives the model's raw logits, one row per 20 ms frame (the product of the convolution
// strides over 16 kHz), with the model's pad token as the blank. `transcribe` takes the most likely
// token of every frame, merges repeats, drops blanks and special tokens ("<...>") and splits words at
// the word separators "|" and "▁"; the whole audio is one segment, times in hundredths of a second.
// With `return_logits` on, `transcribe` also answers the logits. A CTC model has no hot words and no
// codec model: a non-empty hot-word list fails with "hotwords_not_supported:<family>" (clearing the
// hot words succeeds), and `codec` answers the status kCodecNotSupported.
#pragma once

#include <memory>

#include "speech_recognizer.hpp"
#include "wav2vec2_model.hpp"

namespace tessary {

class CtcRecognizer final : public SpeechRecognizer {
 public:
  // Opens the model at `path`; none when it is not a model of the wav2vec2 layout (the reason goes to
  // standard error).
  static std::unique_ptr<CtcRecognizer> open(const std::filesystem::path& path, const RecognizerOptions& options);

  std::string backend_name() const override { return model_->architecture(); }
  nlohmann::json transcribe(std::span<const float> samples, const std::string& language) override;
  void set_hotwords(const std::string& text, double boost) override;
  void set_return_logits(bool enabled) override { return_logits_ = enabled; }
  int load_codec(const std::filesystem::path& path) override;
  std::optional<CtcLogits> ctc_logits(std::span<const float> samples) override;

 private:
  explicit CtcRecognizer(std::unique_ptr<Wav2vec2Model> model) : model_(std::move(model)) {}

  std::unique_ptr<Wav2vec2Model> model_;
  bool return_logits_ = false;
};

}  // namespace tessary
