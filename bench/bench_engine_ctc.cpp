// Benchmark of tessary-engine's CTC logits (`ctc_logits`), run against the real binary over pipes: a
// base-sized random wav2vec2 model (12 layers of 768, 3072 FFN, 12 heads, 7 convolutions of 512
// channels, half-precision matrices) on 10 minutes of espeak-ng speech with pauses, 16 threads.
// Ten minutes are 29,999 frames, so the engine computes them in 13 overlapping windows of at most
// 3,000 frames (2,400 frames of its own and up to 300 frames of context on each side).
// Prints the model load time, the time of each run (median of 3) and the real-time factor (compute
// time ÷ audio time); nothing here passes or fails on a time.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "ctc_models.hpp"
#include "engine_process.hpp"
#include "test_audio.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace tessary::testing;

}  // namespace

int main() {
  const veltra::base::TempDirectory temp;
  const std::filesystem::path& dir = temp.path();
  constexpr int runs = 3;
  constexpr int threads = 16;
  try {
    const auto model = dir / "wav2vec2-base-random-f16.gguf";
    CtcModelOptions options;
    options.size = "base";
    options.type = "f16";
    write_ctc_test_model(model, options);

    const std::vector<float> phrase =
        synthesize_speech("The quick brown fox jumps over the lazy dog while the band plays on", dir);
    std::vector<float> audio;
    while (audio.size() < static_cast<std::size_t>(600 * sample_rate)) {
      append(audio, phrase);
      append(audio, silence(0.7));
    }
    audio.resize(static_cast<std::size_t>(600 * sample_rate));
    const double audio_seconds = static_cast<double>(audio.size()) / sample_rate;

    EngineProcess engine({"serve"}, dir / "engine.log");
    auto start = Clock::now();
    const Json loaded = engine.call(request("load", {{"kind", "asr"}, {"model", model.string()}, {"threads", threads},
                                                     {"backend", "wav2vec2"}, {"use_gpu", false}}));
    const double load_seconds = seconds_since(start);
    if (loaded["ok"] != true) {
      std::fprintf(stderr, "load failed: %s\n", loaded.dump().c_str());
      return 1;
    }

    std::printf("CTC logits (random wav2vec2 base, f16 matrices, %d threads, %.0f s of speech with pauses)\n",
                threads, audio_seconds);
    std::printf("  model load                 %8.2f s\n", load_seconds);
    std::vector<double> times;
    std::int64_t frames = 0;
    for (int run = 0; run < runs; ++run) {
      start = Clock::now();
      const Json reply = engine.call(request("ctc_logits", {{"pcm_f32le_bytes", audio.size() * 4}}), audio);
      if (reply["ok"] != true) {
        std::fprintf(stderr, "ctc_logits failed: %s\n", reply.dump().c_str());
        return 1;
      }
      frames = reply["result"]["frames"];
      engine.read_logits(reply);
      times.push_back(seconds_since(start));
      std::printf("  run %d                      %8.2f s  (real-time factor %.4f)\n", run + 1, times.back(),
                  times.back() / audio_seconds);
    }
    const double middle = median(times);
    std::printf("  frames                     %8lld\n", static_cast<long long>(frames));
    std::printf("  median                     %8.2f s  (real-time factor %.4f, %.0fx real time)\n", middle,
                middle / audio_seconds, audio_seconds / middle);
    engine.close_input();
    engine.wait();
  } catch (const std::exception& error) {
    std::fprintf(stderr, "bench_engine_ctc: %s\n", error.what());
    return 1;
  }
  return 0;
}
