// Voice-activity detection with the Silero model through whisper.cpp's detector.
//
// The model file is whisper.cpp's ggml form of Silero (set-up converts the ONNX release to it). The
// detector computes one speech probability per 32 ms window and turns them into regions with the
// threshold, the shortest speech and the shortest silence of the request; regions are reported in
// seconds without extra padding.
#pragma once

#include <filesystem>
#include <memory>
#include <span>
#include <utility>
#include <vector>

struct whisper_vad_context;

namespace tessary {

struct VadOptions {
  double threshold = 0.4;      // speech probability threshold, 0 to 1
  double min_speech = 0.2;     // seconds: shorter speech is dropped
  double min_silence = 0.2;    // seconds: shorter silence does not split a region
};

class VoiceActivityDetector {
 public:
  // Opens the Silero model at `path`; none when whisper.cpp cannot read it.
  static std::unique_ptr<VoiceActivityDetector> open(const std::filesystem::path& path, int threads);
  ~VoiceActivityDetector();
  VoiceActivityDetector(const VoiceActivityDetector&) = delete;
  VoiceActivityDetector& operator=(const VoiceActivityDetector&) = delete;

  // Returns the speech regions of 16 kHz mono samples as (start, end) seconds in time order. Fails with
  // "invalid_vad_options" for a threshold outside 0 to 1 or durations outside 0 to 100,000 s, and
  // with "vad_failed" when the detector fails.
  std::vector<std::pair<double, double>> detect(std::span<const float> samples, const VadOptions& options);

 private:
  explicit VoiceActivityDetector(whisper_vad_context* context) : context_(context) {}
  whisper_vad_context* context_;
};

}  // namespace tessary
