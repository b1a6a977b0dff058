// Speech recognition with whisper.cpp (see whisper_recognizer.hpp).
#include "whisper_recognizer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <optional>

#include <whisper.h>

#include "engine_error.hpp"
#include "library_log.hpp"

namespace tessary {
namespace {

constexpr std::size_t minimum_samples = 1600;  // 100 ms at 16 kHz

using Clock = std::chrono::steady_clock;

double milliseconds(Clock::duration duration) {
  return std::chrono::duration<double, std::milli>(duration).count();
}

// What one transcription's callbacks share: the hot-word bias and the clock of its phases. The
// encoder of a 30 s window runs from its begin callback to the first logits of the decoder that
// follows; the decoders call back from several threads at once.
struct RunContext {
  const std::vector<int>* boosted_tokens = nullptr;
  float logit_bias = 0.0F;

  std::mutex mutex;
  Clock::time_point start = Clock::now();
  std::optional<Clock::time_point> first_encoder_start;
  std::optional<Clock::time_point> encoder_start;
  Clock::duration encoding{};

  void end_encoding(Clock::time_point now) {
    if (encoder_start) {
      encoding += now - *encoder_start;
      encoder_start.reset();
    }
  }
};

bool on_encoder_begin(whisper_context* /*context*/, whisper_state* /*state*/, void* user_data) {
  auto& run = *static_cast<RunContext*>(user_data);
  const std::lock_guard lock(run.mutex);
  const auto now = Clock::now();
  if (!run.first_encoder_start) {
    run.first_encoder_start = now;
  }
  run.encoder_start = now;
  return true;
}

void on_logits(whisper_context* /*context*/, whisper_state* /*state*/, const whisper_token_data* /*tokens*/,
               int /*n_tokens*/, float* logits, void* user_data) {
  auto& run = *static_cast<RunContext*>(user_data);
  {
    const std::lock_guard lock(run.mutex);
    run.end_encoding(Clock::now());
  }
  if (run.logit_bias != 0.0F) {
    for (const int token : *run.boosted_tokens) {
      if (std::isfinite(logits[token])) {
        logits[token] += run.logit_bias;
      }
    }
  }
}

// Writes the phases of one transcription to standard error (the benchmark reads this line): preparation
// (mel spectrogram and the signal energy for token times), encoder, decoder with sampling.
void report_timings(RunContext& run) {
  const auto end = Clock::now();
  const std::lock_guard lock(run.mutex);
  run.end_encoding(end);
  const double total = milliseconds(end - run.start);
  const double prepare = run.first_encoder_start ? milliseconds(*run.first_encoder_start - run.start) : total;
  const double encode = milliseconds(run.encoding);
  std::fprintf(stderr, "tessary-engine: whisper timings: prepare %.2f ms, encode %.2f ms, decode %.2f ms, total %.2f ms\n",
               prepare, encode, std::max(0.0, total - prepare - encode), total);
  std::fflush(stderr);
}

// A decoding state of its own for every transcription: whisper.cpp keeps its first decoder's random
// sampler in the state, so a reused state would make a transcription depend on the ones before it.
struct StateDeleter {
  void operator()(whisper_state* state) const { whisper_free_state(state); }
};
using StatePointer = std::unique_ptr<whisper_state, StateDeleter>;

std::vector<std::string> split_hotwords(const std::string& text) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) {
      end = text.size();
    }
    std::string word = text.substr(start, end - start);
    const auto first = word.find_first_not_of(" \t\r\n");
    const auto last = word.find_last_not_of(" \t\r\n");
    if (first != std::string::npos) {
      words.push_back(word.substr(first, last - first + 1));
    }
    start = end + 1;
  }
  return words;
}

// One word of a segment, built from the consecutive text tokens that make it up.
struct WordBuilder {
  std::string text;
  std::int64_t t0 = 0;
  std::int64_t t1 = 0;
  double probability_sum = 0.0;
  int tokens = 0;

  nlohmann::json to_json() const {
    const auto mean = static_cast<float>(probability_sum / tokens);
    return {{"p", mean}, {"t0", t0}, {"t1", t1}, {"text", text}};
  }
};

}  // namespace

void install_library_log_filter() { whisper_log_set(filter_library_log, nullptr); }

std::unique_ptr<WhisperRecognizer> WhisperRecognizer::open(const std::filesystem::path& path,
                                                           const RecognizerOptions& options) {
  whisper_context_params params = whisper_context_default_params();
  params.use_gpu = options.use_gpu;
  params.flash_attn = options.flash_attn != 0;
  whisper_context* context = whisper_init_from_file_with_params_no_state(path.c_str(), params);
  if (context == nullptr) {
    return nullptr;
  }
  return std::unique_ptr<WhisperRecognizer>(new WhisperRecognizer(context, options.threads));
}

WhisperRecognizer::WhisperRecognizer(whisper_context* context, int threads)
    : context_(context), threads_(threads) {}

WhisperRecognizer::~WhisperRecognizer() { whisper_free(context_); }

nlohmann::json WhisperRecognizer::transcribe(std::span<const float> samples, const std::string& language) {
  const bool multilingual = whisper_is_multilingual(context_) != 0;
  std::string chosen = language;
  if (chosen.empty() || chosen == "auto") {
    // An English-only model cannot detect a language: English is the only one it knows.
    chosen = multilingual ? "auto" : "en";
  } else if (whisper_lang_id(chosen.c_str()) < 0 || (!multilingual && chosen != "en")) {
    fail("unsupported_language:" + chosen);
  }

  // whisper.cpp transcribes nothing shorter than 100 ms, and its language detection fails on less
  // than one spectrogram frame: such audio has no segments, whatever the language.
  if (samples.size() < minimum_samples) {
    return {{"frames", 0}, {"language", language.empty() || language == "auto" ? nlohmann::json() : nlohmann::json(chosen)},
            {"logits", nullptr}, {"segments", nlohmann::json::array()}, {"vocab", 0}};
  }
  const StatePointer state(whisper_init_state(context_));
  if (!state) {
    fail("transcription_failed");
  }
  RunContext run;
  run.boosted_tokens = &boosted_tokens_;
  run.logit_bias = boosted_tokens_.empty() ? 0.0F : logit_bias_;

  // whisper.cpp's own defaults, as its command-line program uses them: beam search of 5, best-of 5
  // for the temperature fallback.
  whisper_full_params params = whisper_full_default_params(WHISPER_SAMPLING_GREEDY);
  params.strategy = WHISPER_SAMPLING_BEAM_SEARCH;
  params.beam_search.beam_size = whisper_full_default_params(WHISPER_SAMPLING_BEAM_SEARCH).beam_search.beam_size;
  params.n_threads = threads_;
  params.print_progress = false;
  params.print_realtime = false;
  params.print_timestamps = false;
  params.token_timestamps = true;
  params.language = chosen.c_str();
  params.initial_prompt = prompt_.empty() ? nullptr : prompt_.c_str();
  params.encoder_begin_callback = on_encoder_begin;
  params.encoder_begin_callback_user_data = &run;
  params.logits_filter_callback = on_logits;
  params.logits_filter_callback_user_data = &run;

  const int status =
      whisper_full_with_state(context_, state.get(), params, samples.data(), static_cast<int>(samples.size()));
  report_timings(run);
  if (status != 0) {
    fail("transcription_failed");
  }

  const whisper_token end_of_text = whisper_token_eot(context_);
  nlohmann::json segments = nlohmann::json::array();
  const int segment_count = whisper_full_n_segments_from_state(state.get());
  for (int segment = 0; segment < segment_count; ++segment) {
    nlohmann::json words = nlohmann::json::array();
    WordBuilder word;
    const int token_count = whisper_full_n_tokens_from_state(state.get(), segment);
    for (int token = 0; token < token_count; ++token) {
      const whisper_token_data data = whisper_full_get_token_data_from_state(state.get(), segment, token);
      if (data.id >= end_of_text) {
        continue;  // timestamps and other special tokens carry no text
      }
      const std::string text = whisper_full_get_token_text_from_state(context_, state.get(), segment, token);
      if (word.tokens > 0 && text.starts_with(' ')) {
        words.push_back(word.to_json());
        word = WordBuilder{};
      }
      if (word.tokens == 0) {
        word.t0 = data.t0;
      }
      word.text += text;
      word.t1 = data.t1;
      word.probability_sum += data.p;
      ++word.tokens;
    }
    if (word.tokens > 0) {
      words.push_back(word.to_json());
    }
    segments.push_back({{"t0", whisper_full_get_segment_t0_from_state(state.get(), segment)},
                        {"t1", whisper_full_get_segment_t1_from_state(state.get(), segment)},
                        {"text", whisper_full_get_segment_text_from_state(state.get(), segment)},
                        {"words", std::move(words)}});
  }

  nlohmann::json detected = nullptr;
  const char* code = whisper_lang_str(whisper_full_lang_id_from_state(state.get()));
  if (code != nullptr) {
    const std::string text(code);
    if (!text.empty() && text.size() <= 63) {
      detected = text;
    }
  }
  // Whisper keeps no frame logits: `frames` and `vocab` are 0 and `logits` is null.
  return {{"frames", 0}, {"language", detected}, {"logits", nullptr}, {"segments", std::move(segments)},
          {"vocab", 0}};
}

void WhisperRecognizer::set_hotwords(const std::string& text, double boost) {
  if (!(boost > 0.0) || !std::isfinite(boost)) {
    fail("invalid_hotword_boost");
  }
  const std::vector<std::string> words = split_hotwords(text);
  std::string prompt;
  std::vector<int> tokens;
  for (const std::string& word : words) {
    prompt += prompt.empty() ? word : ", " + word;
    const std::string spaced = " " + word;
    // A text never has more tokens than bytes.
    std::vector<whisper_token> word_tokens(spaced.size());
    const int count = whisper_tokenize(context_, spaced.c_str(), word_tokens.data(), static_cast<int>(word_tokens.size()));
    if (count <= 0) {
      fail("hotwords_failed");
    }
    tokens.insert(tokens.end(), word_tokens.begin(), word_tokens.begin() + count);
  }
  std::sort(tokens.begin(), tokens.end());
  tokens.erase(std::unique(tokens.begin(), tokens.end()), tokens.end());
  prompt_ = std::move(prompt);
  boosted_tokens_ = std::move(tokens);
  logit_bias_ = static_cast<float>(std::log(boost));
}

void WhisperRecognizer::set_return_logits(bool enabled) {
  if (enabled) {
    fail("return_logits_not_supported:whisper");
  }
}

int WhisperRecognizer::load_codec(const std::filesystem::path& /*path*/) { return kCodecNotSupported; }

std::optional<CtcLogits> WhisperRecognizer::ctc_logits(std::span<const float> /*samples*/) {
  return std::nullopt;
}

}  // namespace tessary
