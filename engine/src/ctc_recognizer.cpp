// The recogniser of a loaded wav2vec2-family CTC model (see ctc_recognizer.hpp).
#include "ctc_recognizer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "engine_error.hpp"

namespace tessary {
namespace {

constexpr double sample_rate = 16000.0;

bool is_special_token(const std::string& token) {
  return token.size() >= 2 && token.front() == '<' && token.back() == '>';
}

bool is_word_separator(const std::string& token) { return token == "|" || token == "\xE2\x96\x81"; }

// One word of a greedy transcription, in frames.
struct WordBuilder {
  std::string text;
  std::int64_t first_frame = 0;
  std::int64_t end_frame = 0;
  double probability_sum = 0.0;
  std::int64_t probability_frames = 0;
};

}  // namespace

std::unique_ptr<CtcRecognizer> CtcRecognizer::open(const std::filesystem::path& path,
                                                   const RecognizerOptions& options) {
  std::string error;
  std::unique_ptr<Wav2vec2Model> model = Wav2vec2Model::open(path, options.threads, error);
  if (!model) {
    std::fprintf(stderr, "tessary-engine: cannot open the CTC model %s: %s\n", path.c_str(), error.c_str());
    std::fflush(stderr);
    return nullptr;
  }
  return std::unique_ptr<CtcRecognizer>(new CtcRecognizer(std::move(model)));
}

std::optional<CtcLogits> CtcRecognizer::ctc_logits(std::span<const float> samples) {
  const auto start = std::chrono::steady_clock::now();
  Wav2vec2Output output = model_->compute(samples);
  const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(stderr, "tessary-engine: ctc timings: %lld samples, %lld frames, total %.2f ms\n",
               static_cast<long long>(samples.size()), static_cast<long long>(output.frames), elapsed);
  std::fflush(stderr);
  if (output.frames < 1) {
    return std::nullopt;
  }
  CtcLogits logits;
  logits.values = std::move(output.logits);
  logits.frames = output.frames;
  logits.vocab = output.vocab;
  logits.blank_id = model_->blank_id();
  logits.frame_duration_seconds = static_cast<double>(model_->samples_per_frame()) / sample_rate;
  return logits;
}

nlohmann::json CtcRecognizer::transcribe(std::span<const float> samples, const std::string& /*language*/) {
  nlohmann::json segments = nlohmann::json::array();
  std::optional<CtcLogits> logits = ctc_logits(samples);
  if (!logits) {
    // Audio shorter than one frame holds no speech.
    return {{"frames", 0}, {"language", nullptr}, {"logits", nullptr}, {"segments", segments}, {"vocab", 0}};
  }
  const std::vector<std::string>& tokens = model_->tokens();
  const double centiseconds_per_frame = logits->frame_duration_seconds * 100.0;
  auto time_of = [&](std::int64_t frame) {
    return static_cast<std::int64_t>(std::llround(static_cast<double>(frame) * centiseconds_per_frame));
  };

  nlohmann::json words = nlohmann::json::array();
  std::string text;
  WordBuilder word;
  auto finish_word = [&] {
    if (!word.text.empty()) {
      words.push_back({{"p", word.probability_sum / static_cast<double>(word.probability_frames)},
                       {"t0", time_of(word.first_frame)},
                       {"t1", time_of(word.end_frame)},
                       {"text", word.text}});
      text += text.empty() ? word.text : " " + word.text;
    }
    word = WordBuilder{};
  };
  std::int64_t previous = -1;
  for (std::int64_t frame = 0; frame < logits->frames; ++frame) {
    const float* row = logits->values.data() + frame * logits->vocab;
    const std::int64_t best = std::max_element(row, row + logits->vocab) - row;
    double total = 0.0;
    for (std::int64_t i = 0; i < logits->vocab; ++i) {
      total += std::exp(static_cast<double>(row[i] - row[best]));
    }
    const double probability = 1.0 / total;
    const bool repeated = best == previous;
    previous = best;
    if (best == logits->blank_id || static_cast<std::size_t>(best) >= tokens.size()) {
      continue;
    }
    const std::string& token = tokens[static_cast<std::size_t>(best)];
    if (is_word_separator(token)) {
      finish_word();
      continue;
    }
    if (is_special_token(token)) {
      continue;
    }
    if (!repeated) {
      if (word.text.empty()) {
        word.first_frame = frame;
      }
      word.text += token;
    }
    word.end_frame = frame + 1;
    word.probability_sum += probability;
    ++word.probability_frames;
  }
  finish_word();
  if (!words.empty()) {
    const std::int64_t t0 = words.front()["t0"];
    const std::int64_t t1 = words.back()["t1"];
    segments.push_back({{"t0", t0}, {"t1", t1}, {"text", text}, {"words", std::move(words)}});
  }

  nlohmann::json values = nullptr;
  if (return_logits_) {
    values = nlohmann::json(logits->values);
  }
  const bool kept = return_logits_;
  return {{"frames", kept ? logits->frames : 0},
          {"language", nullptr},
          {"logits", std::move(values)},
          {"segments", std::move(segments)},
          {"vocab", kept ? logits->vocab : 0}};
}

void CtcRecognizer::set_hotwords(const std::string& text, double /*boost*/) {
  if (text.find_first_not_of(" ,\t\r\n") != std::string::npos) {
    fail("hotwords_not_supported:" + model_->architecture());
  }
}

int CtcRecognizer::load_codec(const std::filesystem::path& /*path*/) { return kCodecNotSupported; }

}  // namespace tessary
