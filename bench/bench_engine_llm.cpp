// Benchmarks of tessary-engine's llama.cpp kinds, run against the real binary over pipes, each beside
// llama.cpp's own example program on the same model and thread count:
//   - text generation: tokens per second of `generate` (128 greedy tokens, the whole request) on a
//     random 4-layer, 512-wide language model, beside llama-simple's own decoding speed;
//   - text embeddings: embeddings per second of `embed_text` (one request per sentence) on a random
//     6-layer, 384-wide BERT encoder, beside llama-embedding given the same sentences in one run.
// Figures are printed; nothing here passes or fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_support.hpp"
#include "engine_process.hpp"
#include "llama_test_models.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"


namespace {

using namespace tessary::testing;

constexpr int threads = 4;
constexpr int generated_tokens = 128;
constexpr int sentences = 200;

std::string sentence(int i) {
  static const char* const words[] = {"the", "quick", "model", "reads", "a", "short", "line", "of",
                                      "text", "about", "video", "frames", "and", "speech", "today", "again"};
  std::string text;
  for (int w = 0; w < 16; ++w) {
    text += std::string(w == 0 ? "" : " ") + words[(i * 7 + w * 3) % 16];
  }
  return text;
}

void bench_generation(const std::filesystem::path& dir) {
  LlamaModelShape shape;
  shape.n_embd = 512;
  shape.n_layer = 4;
  shape.n_head = 8;
  shape.n_ff = 1536;
  const auto model = dir / "llama-512x4.gguf";
  write_llama_test_model(model, shape, 5);

  std::vector<double> engine_rates;
  std::vector<double> decoding_rates;
  {
    EngineProcess engine({"serve"});
    engine.call(request("load", {{"kind", "llm"}, {"model", model.string()}, {"threads", threads}}));
    const auto timed_generate = [&](int tokens) {
      const auto start = Clock::now();
      const Json reply = engine.call(request("generate", {{"prompt", "Hello"}, {"max_tokens", tokens}}));
      return reply["ok"] == true ? seconds_since(start) : -1.0;
    };
    for (int run = 0; run < 5; ++run) {
      // A one-token request is the request's fixed part (context, prompt); the rest is decoding.
      const double one = timed_generate(1);
      const double all = timed_generate(generated_tokens);
      if (one < 0.0 || all < 0.0) {
        std::printf("generate failed\n");
        return;
      }
      engine_rates.push_back(generated_tokens / all);
      decoding_rates.push_back((generated_tokens - 1) / std::max(all - one, 1e-6));
    }
  }
  std::vector<double> simple_rates;
  for (int run = 0; run < 5; ++run) {
    const auto log = dir / "simple.log";
    run_program(TESSARY_LLAMA_BIN_DIR "/llama-simple", {"-m", model.string(), "-n", std::to_string(generated_tokens), "Hello"},
                "/dev/null", log);
    simple_rates.push_back(number_after(read_file_text(log), "speed: "));
  }
  std::printf("generate (%d tokens, %d threads, 512x4 random model): engine %.1f tokens/s for the whole request, "
              "%.1f tokens/s decoding alone; llama-simple %.1f tokens/s (its decoding loop); medians of 5\n",
              generated_tokens, threads, median(engine_rates), median(decoding_rates), median(simple_rates));
}

void bench_embeddings(const std::filesystem::path& dir) {
  BertModelShape shape;
  shape.n_embd = 384;
  shape.n_layer = 6;
  shape.n_head = 12;
  shape.n_ff = 1536;
  shape.n_ctx = 512;
  shape.pooling = 1;
  const auto model = dir / "bert-384x6.gguf";
  write_bert_test_model(model, shape, 5);

  std::vector<double> engine_rates;
  {
    EngineProcess engine({"serve"});
    engine.call(request("load", {{"kind", "dense"}, {"model", model.string()}, {"threads", threads}}));
    for (int run = 0; run < 3; ++run) {
      const auto start = Clock::now();
      for (int i = 0; i < sentences; ++i) {
        const Json reply = engine.call(request("embed_text", {{"text", sentence(i)}}));
        if (reply["ok"] != true) {
          std::printf("embed_text failed: %s\n", reply.dump().c_str());
          return;
        }
      }
      engine_rates.push_back(sentences / seconds_since(start));
    }
  }
  // llama-embedding embeds all sentences of one run (one per line); its start-up is taken out by
  // timing a run of one sentence as well.
  std::string all;
  for (int i = 0; i < sentences; ++i) {
    all += (i == 0 ? "" : "\n") + sentence(i);
  }
  const auto run_embedding = [&](const std::string& prompt) {
    const auto start = Clock::now();
    run_program(TESSARY_LLAMA_BIN_DIR "/llama-embedding",
                {"-m", model.string(), "-t", std::to_string(threads), "--pooling", "mean", "-p", prompt},
                "/dev/null", "/dev/null");
    return seconds_since(start);
  };
  std::vector<double> tool_rates;
  for (int run = 0; run < 3; ++run) {
    const double one = run_embedding(sentence(0));
    const double many = run_embedding(all);
    tool_rates.push_back((sentences - 1) / std::max(many - one, 1e-6));
  }
  std::printf("embed_text (%d sentences of 16 words, %d threads, 384x6 random BERT): engine %.1f embeddings/s "
              "(one request each), llama-embedding %.1f embeddings/s (all in one run); medians of 3\n",
              sentences, threads, median(engine_rates), median(tool_rates));
}

}  // namespace

int main() {
  const veltra::base::TempDirectory dir;
  bench_generation(dir.path());
  bench_embeddings(dir.path());
  return 0;
}
