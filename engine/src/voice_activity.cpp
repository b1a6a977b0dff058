// Voice-activity detection with the Silero model (see voice_activity.hpp).
#include "voice_activity.hpp"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include <whisper.h>

#include "engine_error.hpp"

namespace tessary {
namespace {

// The detector computes in whole milliseconds of 16 kHz samples in 32-bit integers; 100,000 s keeps
// every product in range.
constexpr double longest_duration_seconds = 100000.0;

bool valid_duration(double seconds) { return seconds >= 0.0 && seconds <= longest_duration_seconds; }

}  // namespace

std::unique_ptr<VoiceActivityDetector> VoiceActivityDetector::open(const std::filesystem::path& path,
                                                                   int threads) {
  whisper_vad_context_params params = whisper_vad_default_context_params();
  params.n_threads = threads;
  params.use_gpu = false;
  whisper_vad_context* context = whisper_vad_init_from_file_with_params(path.c_str(), params);
  if (context == nullptr) {
    return nullptr;
  }
  return std::unique_ptr<VoiceActivityDetector>(new VoiceActivityDetector(context));
}

VoiceActivityDetector::~VoiceActivityDetector() { whisper_vad_free(context_); }

std::vector<std::pair<double, double>> VoiceActivityDetector::detect(std::span<const float> samples,
                                                                     const VadOptions& options) {
  if (!(options.threshold >= 0.0 && options.threshold <= 1.0) || !valid_duration(options.min_speech) ||
      !valid_duration(options.min_silence)) {
    fail("invalid_vad_options");
  }
  whisper_vad_params params = whisper_vad_default_params();
  params.threshold = static_cast<float>(options.threshold);
  params.min_speech_duration_ms = static_cast<int>(std::lround(options.min_speech * 1000.0));
  params.min_silence_duration_ms = static_cast<int>(std::lround(options.min_silence * 1000.0));
  params.max_speech_duration_s = FLT_MAX;
  params.speech_pad_ms = 0;

  whisper_vad_segments* segments =
      whisper_vad_segments_from_samples(context_, params, samples.data(), static_cast<int>(samples.size()));
  if (segments == nullptr) {
    fail("vad_failed");
  }
  // The detector works in whole windows, so a region that runs to the end of the audio would end up
  // to one window past it; regions are kept inside the audio.
  const double duration = static_cast<double>(samples.size()) / 16000.0;
  std::vector<std::pair<double, double>> regions;
  const int count = whisper_vad_segments_n_segments(segments);
  regions.reserve(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    // The detector reports hundredths of a second.
    const double start = std::min(whisper_vad_segments_get_segment_t0(segments, i) / 100.0, duration);
    const double end = std::min(whisper_vad_segments_get_segment_t1(segments, i) / 100.0, duration);
    if (end > start) {
      regions.emplace_back(start, end);
    }
  }
  whisper_vad_free_segments(segments);
  return regions;
}

}  // namespace tessary
