// The recogniser behind a loaded "asr" model: one open model of one back-end library.
//
// The engine holds at most one recogniser, uses it from the request loop's thread only and frees it
// with the slot. Failures throw EngineError with the failure's detail word; a library that cannot do
// what an operation asks (a codec model for a back-end that has none) fails the same way rather than
// answering with a status.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace tessary {

// Options of a recogniser session, as `load` reads them.
struct RecognizerOptions {
  int threads = 4;
  bool use_gpu = true;
  std::int64_t flash_attn = 1;
  std::int64_t gpu_layers = -1;
};

// Frame-by-frame CTC logits of one piece of audio.
struct CtcLogits {
  std::vector<float> values;  // frames × vocab, frame after frame
  std::int64_t frames = 0;
  std::int64_t vocab = 0;
  std::int64_t blank_id = 0;
  double frame_duration_seconds = 0.0;
};

class SpeechRecognizer {
 public:
  virtual ~SpeechRecognizer() = default;

  // The library's name of the back-end that runs the model ("whisper").
  virtual std::string backend_name() const = 0;

  // Transcribes 16 kHz mono samples; an empty `language` lets the recogniser decide. Returns the
  // `transcribe` result object (frames, language, logits, segments, vocab).
  virtual nlohmann::json transcribe(std::span<const float> samples, const std::string& language) = 0;

  // Sets the comma-separated hot words (empty clears them) and their weight.
  virtual void set_hotwords(const std::string& text, double boost) = 0;

  // The status of `load_codec` on a family that has no codec model.
  static constexpr int kCodecNotSupported = -1;

  // Switches whether following transcriptions keep their logits.
  virtual void set_return_logits(bool enabled) = 0;

  // Loads the auxiliary codec model at `path` into the session; the recogniser's status: 0 on success,
  // negative on failure (kCodecNotSupported for a family without codec models). Never throws for a
  // failing load: the status is the answer.
  virtual int load_codec(const std::filesystem::path& path) = 0;

  // Computes CTC logits, or none when the model has no CTC output.
  virtual std::optional<CtcLogits> ctc_logits(std::span<const float> samples) = 0;
};

}  // namespace tessary
