// A per-test working folder with the llama.cpp models the engine tests load: the counting language
// model, BERT encoders with mean, CLS and rank pooling, and a vision projector that fits the language
// model. Each is written on first use.
#pragma once

#include <filesystem>
#include <string>

#include "llama_test_models.hpp"
#include "test_fixture.hpp"

namespace tessary::testing {

class LlamaModelTest : public EngineModelTest {
 protected:
  std::filesystem::path language_model(const std::string& chat_template = {}) {
    const auto path = dir_ / (chat_template.empty() ? "llama.gguf" : "llama-chat.gguf");
    if (!std::filesystem::exists(path)) {
      LlamaModelShape shape;
      shape.chat_template = chat_template;
      write_llama_test_model(path, shape, 11);
    }
    return path;
  }

  // The counting model that ends its answer after a line feed.
  std::filesystem::path line_ending_language_model() {
    const auto path = dir_ / "llama-line.gguf";
    if (!std::filesystem::exists(path)) {
      LlamaModelShape shape;
      shape.ends_after_line_feed = true;
      write_llama_test_model(path, shape, 11);
    }
    return path;
  }

  // pooling: 1 mean, 2 CLS, 4 rank.
  std::filesystem::path bert_model(int pooling) {
    const auto path = dir_ / ("bert-" + std::to_string(pooling) + ".gguf");
    if (!std::filesystem::exists(path)) {
      BertModelShape shape;
      shape.pooling = pooling;
      write_bert_test_model(path, shape, 13);
    }
    return path;
  }

  std::filesystem::path projector() {
    const auto path = dir_ / "mmproj.gguf";
    if (!std::filesystem::exists(path)) {
      write_vision_projector(path, ProjectorShape{}, 17);
    }
    return path;
  }

  // The `load` request of a vision kind with `model` and the projector.
  Json load_vision(const std::string& kind, const std::filesystem::path& model) {
    return load(kind, model, {{"mmproj", projector().string()}});
  }
};

// ChatML, a template that llama.cpp recognises.
inline const char* const chatml_template =
    "{% for message in messages %}{{'<|im_start|>' + message['role'] + '\\n' + message['content'] + "
    "'<|im_end|>' + '\\n'}}{% endfor %}{% if add_generation_prompt %}{{ '<|im_start|>assistant\\n' }}{% endif %}";

}  // namespace tessary::testing
