// Benchmarks of tessary-engine, run against the real binary over pipes:
//   - start-to-ready: from starting the process to the answer of its first request, and to a loaded model;
//   - voice activity: real-time factor of the Silero detector on ten minutes of espeak-ng speech;
//   - speech recognition: encoder and decoder time of a base-sized random whisper model on 16 threads,
//     beside whisper.cpp's own program on the same model, audio and settings.
// Figures are printed; nothing here passes or fails on a time.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "engine_process.hpp"
#include "test_audio.hpp"
#include "test_models.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"


namespace {

using namespace tessary::testing;

void bench_start_to_ready(const std::filesystem::path& dir, const std::filesystem::path& whisper_model) {
  const std::string parent = std::to_string(::getpid());
  std::vector<double> ready;
  std::vector<double> vad_loaded;
  std::vector<double> whisper_loaded;
  for (int run = 0; run < 15; ++run) {
    {
      const auto start = Clock::now();
      EngineProcess engine({"serve", "--parent-pid", parent});
      engine.call(request("info"));
      ready.push_back(1000.0 * seconds_since(start));
    }
    {
      const auto start = Clock::now();
      EngineProcess engine({"serve", "--parent-pid", parent});
      engine.call(request("info"));
      engine.call(request("load", {{"kind", "vad"}, {"model", TESSARY_SILERO_VAD_MODEL}, {"threads", 4}}));
      vad_loaded.push_back(1000.0 * seconds_since(start));
    }
    if (run < 5) {
      const auto start = Clock::now();
      EngineProcess engine({"serve", "--parent-pid", parent}, dir / "load.log");
      engine.call(request("info"));
      engine.call(request("load", {{"kind", "asr"}, {"model", whisper_model.string()}, {"threads", 16}}));
      whisper_loaded.push_back(1000.0 * seconds_since(start));
    }
  }
  std::printf("start-to-ready (median)\n");
  std::printf("  start to `info` answered              %8.2f ms  (%zu runs)\n", median(ready), ready.size());
  std::printf("  start to Silero VAD loaded            %8.2f ms  (%zu runs)\n", median(vad_loaded), vad_loaded.size());
  std::printf("  start to base whisper (148 MB) loaded %8.2f ms  (%zu runs)\n", median(whisper_loaded),
              whisper_loaded.size());
}

void bench_voice_activity(const std::filesystem::path& dir) {
  const std::vector<std::string> sentences = {
      "The committee will meet again on Thursday to discuss the budget",
      "Please remember to bring the signed forms",
      "Rain is expected in the northern districts later this evening",
      "We have moved the archive to the new server"};
  std::vector<float> cycle;
  for (const std::string& sentence : sentences) {
    append(cycle, synthesize_speech(sentence, dir));
    append(cycle, silence(1.5));
  }
  std::vector<float> audio;
  const std::size_t target = static_cast<std::size_t>(600 * sample_rate);
  while (audio.size() < target) {
    append(audio, cycle);
  }
  audio.resize(target);

  EngineProcess engine({"serve"});
  engine.call(request("load", {{"kind", "vad"}, {"model", TESSARY_SILERO_VAD_MODEL}, {"threads", 4}}));
  std::vector<double> times;
  std::size_t regions = 0;
  for (int run = 0; run < 3; ++run) {
    const auto start = Clock::now();
    const Json reply = engine.call(request("vad", {{"pcm_f32le_bytes", audio.size() * 4}}), audio);
    times.push_back(1000.0 * seconds_since(start));
    regions = reply["result"].size();
  }
  const double seconds = median(times) / 1000.0;
  std::printf("voice activity (Silero, 4 threads, 10 min of speech with pauses, median of 3)\n");
  std::printf("  %.3f s per request, real-time factor %.5f (%.0fx real time), %zu regions\n", seconds,
              seconds / 600.0, 600.0 / seconds, regions);
}

struct WhisperTimes {
  double prepare = 0.0;
  double encode = 0.0;
  double decode = 0.0;
  double total = 0.0;
};

void bench_whisper(const std::filesystem::path& dir, const std::filesystem::path& model) {
  std::vector<float> audio;
  while (audio.size() < static_cast<std::size_t>(30 * sample_rate)) {
    append(audio, synthesize_speech("This is a long sentence that keeps the recogniser busy for a while", dir));
    append(audio, silence(0.5));
  }
  audio.resize(static_cast<std::size_t>(30 * sample_rate));
  const auto wav = dir / "speech-30s.wav";
  write_wav_f32(wav, audio);
  constexpr int runs = 3;

  // The engine and whisper-cli take turns, so that both see the same load on the machine.
  const auto engine_log = dir / "engine-whisper.log";
  EngineProcess engine({"serve"}, engine_log);
  engine.call(request("load", {{"kind", "asr"}, {"model", model.string()}, {"threads", 16}}));
  std::vector<WhisperTimes> engine_times;
  std::vector<WhisperTimes> cli_times;
  for (int run = 0; run < runs; ++run) {
    engine.call(request("transcribe", {{"language", "en"}, {"pcm_f32le_bytes", audio.size() * 4}}), audio);
    const std::string engine_text = read_file_text(engine_log);
    engine_times.push_back({number_after(engine_text, "whisper timings: prepare "), number_after(engine_text, ", encode "),
                            number_after(engine_text, ", decode "), number_after(engine_text, ", total ")});

    const auto log = dir / "whisper-cli.log";
    run_program(TESSARY_WHISPER_CLI, {"-m", model.string(), "-f", wav.string(), "-l", "en", "-t", "16"},
                "/dev/null", log);
    const std::string text = read_file_text(log);
    const double decode = number_after(text, "sample time =") + number_after(text, "decode time =") +
                          number_after(text, "batchd time =") + number_after(text, "prompt time =");
    cli_times.push_back({number_after(text, "mel time ="), number_after(text, "encode time ="), decode,
                         number_after(text, "total time =")});
    std::printf("  run %d: engine encoder %.1f ms, decoder %.1f ms; whisper-cli encoder %.1f ms, decoder %.1f ms\n",
                run + 1, engine_times.back().encode, engine_times.back().decode, cli_times.back().encode,
                cli_times.back().decode);
  }
  auto pick = [](const std::vector<WhisperTimes>& times, double WhisperTimes::*field) {
    std::vector<double> values;
    for (const WhisperTimes& t : times) {
      values.push_back(t.*field);
    }
    return median(values);
  };
  std::printf("speech recognition (random base-sized whisper, 6+6 layers of 512, 30 s of speech, 100 tokens,\n"
              "  beam search 5, 16 threads, median of %d)\n", runs);
  std::printf("  %-28s %10s %10s %10s %10s\n", "", "prep ms", "encoder ms", "decoder ms", "total ms");
  std::printf("  %-28s %10.1f %10.1f %10.1f %10.1f\n", "tessary-engine", pick(engine_times, &WhisperTimes::prepare),
              pick(engine_times, &WhisperTimes::encode), pick(engine_times, &WhisperTimes::decode),
              pick(engine_times, &WhisperTimes::total));
  std::printf("  %-28s %10.1f %10.1f %10.1f %10.1f\n", "whisper-cli (whisper.cpp)", pick(cli_times, &WhisperTimes::prepare),
              pick(cli_times, &WhisperTimes::encode), pick(cli_times, &WhisperTimes::decode),
              pick(cli_times, &WhisperTimes::total));
  std::printf("  (prep: the engine counts the mel spectrogram and the signal energy for token times, whisper-cli\n"
              "   the mel spectrogram only; the engine's encoder time runs to the decoder's first logits and so\n"
              "   includes the prompt; whisper-cli's total includes loading the model)\n");
}

}  // namespace

int main() {
  const veltra::base::TempDirectory temp;
  const std::filesystem::path& dir = temp.path();
  WhisperModelShape shape = base_whisper_shape();
  shape.scripted_tokens = 100;
  const auto model = dir / "whisper-base-random.bin";
  write_whisper_test_model(model, shape, 7);

  bench_start_to_ready(dir, model);
  bench_voice_activity(dir);
  bench_whisper(dir, model);
  return 0;
}
