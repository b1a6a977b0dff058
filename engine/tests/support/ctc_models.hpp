// wav2vec2-family CTC models for tests and benchmarks: random-weight models written by the engine's
// generator (engine/tools/make_ctc_model.py) and the logits of the torch reference forward pass
// (engine/tools/ctc_reference.py) on the same model and audio. Both run with /usr/bin/python3 and the
// gguf package of the llama.cpp sources; a failing run throws std::runtime_error with its log.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace tessary::testing {

struct CtcModelOptions {
  std::string variant = "wav2vec2-base";  // wav2vec2-base, wav2vec2-large, hubert, data2vec
  std::string size = "tiny";              // tiny (2 layers of 32) or base (12 layers of 768)
  std::string type = "f32";               // type of the matrices and kernels: f32 or f16
  std::uint32_t seed = 1;
  std::vector<std::string> extra;         // further generator options ("--no-normalize", ...)
};

// Writes a random-weight CTC model to `path`.
void write_ctc_test_model(const std::filesystem::path& path, const CtcModelOptions& options);

// Logits of the torch reference forward pass: `frames` rows of `vocab` values.
struct ReferenceLogits {
  std::vector<float> values;
  std::int64_t frames = 0;
  std::int64_t vocab = 0;
};

// Computes the reference logits of `samples` (16 kHz mono) on the model at `model`; working files go
// to `work_dir`.
ReferenceLogits reference_ctc_logits(const std::filesystem::path& model, const std::vector<float>& samples,
                                     const std::filesystem::path& work_dir);

}  // namespace tessary::testing
