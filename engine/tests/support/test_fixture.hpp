// A per-test working folder with the model files the engine tests load: a tiny random whisper model,
// the Silero voice-activity model of the dependency cache, GGUF files of other families and a file
// that is no model at all.
#pragma once

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine_process.hpp"
#include "test_models.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace tessary::testing {

class EngineModelTest : public ::testing::Test {
 protected:
  // A tiny multilingual whisper model (made on first use).
  std::filesystem::path whisper_model() {
    const auto path = dir_ / "whisper-tiny-random.bin";
    if (!std::filesystem::exists(path)) {
      write_whisper_test_model(path, WhisperModelShape{}, 7);
    }
    return path;
  }

  static std::filesystem::path silero_model() { return TESSARY_SILERO_VAD_MODEL; }

  std::filesystem::path gguf_model(const std::string& architecture) {
    const auto path = dir_ / (architecture + ".gguf");
    write_gguf_test_model(path, architecture);
    return path;
  }

  std::filesystem::path not_a_model() {
    const auto path = dir_ / "notes.txt";
    std::ofstream(path) << "not a model\n";
    return path;
  }

  static Json load(const std::string& kind, const std::filesystem::path& model, Json fields = Json::object()) {
    fields["kind"] = kind;
    fields["model"] = model.string();
    return request("load", std::move(fields));
  }

  veltra::base::TempDirectory temp_;
  std::filesystem::path dir_ = temp_.path();
};

}  // namespace tessary::testing
