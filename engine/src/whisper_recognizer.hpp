// Speech recognition with whisper.cpp: a whisper model file in whisper.cpp's ggml format, decoded with
// whisper.cpp's own default settings (beam search of 5, best-of 5, temperature fallback), with
// token-level timestamps from which the words and their probabilities are built.
//
// Hot words become the decoder's initial prompt and, with a boost other than 1, a bias of ln(boost)
// on the logits of their tokens at every decoding step. Whisper has neither frame logits nor a codec
// model: `return_logits` true fails with "return_logits_not_supported:whisper", and `codec` answers
// the status kCodecNotSupported. Every transcription runs on a decoding state of its own, so it does
// not depend on the ones before it, and ends with one line on standard error that gives the time of its
// phases (preparation, encoder, decoder).
#pragma once

#include <memory>

#include "speech_recognizer.hpp"

struct whisper_context;

namespace tessary {

class WhisperRecognizer final : public SpeechRecognizer {
 public:
  // Opens the whisper model at `path`; none when whisper.cpp cannot read it.
  static std::unique_ptr<WhisperRecognizer> open(const std::filesystem::path& path,
                                                 const RecognizerOptions& options);
  ~WhisperRecognizer() override;
  WhisperRecognizer(const WhisperRecognizer&) = delete;
  WhisperRecognizer& operator=(const WhisperRecognizer&) = delete;

  std::string backend_name() const override { return "whisper"; }
  nlohmann::json transcribe(std::span<const float> samples, const std::string& language) override;
  void set_hotwords(const std::string& text, double boost) override;
  void set_return_logits(bool enabled) override;
  int load_codec(const std::filesystem::path& path) override;
  std::optional<CtcLogits> ctc_logits(std::span<const float> samples) override;

 private:
  WhisperRecognizer(whisper_context* context, int threads);

  whisper_context* context_;
  int threads_;
  std::string prompt_;                // the hot words as the decoder's initial prompt
  std::vector<int> boosted_tokens_;   // tokens of the hot words, sorted, unique
  float logit_bias_ = 0.0F;           // ln(boost), added to the logits of `boosted_tokens_`
};

// Routes whisper.cpp's and ggml's log lines to standard error, keeping warnings and errors only.
void install_library_log_filter();

}  // namespace tessary
