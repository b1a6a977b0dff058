// `info`, `load` and `unload`: validation order, routing by kind and by recogniser family, the single
// model slot.
#include <gtest/gtest.h>

#include "test_fixture.hpp"

namespace tessary::testing {
namespace {

using LoadTest = EngineModelTest;

TEST_F(LoadTest, InfoTellsWhatThisBuildCanDo) {
  EngineProcess engine({"serve"});
  const Json info = engine.call(request("info"))["result"];
  EXPECT_EQ(info["protocol"], 1);
  EXPECT_TRUE(info["protocol"].is_number_integer());
  EXPECT_TRUE(info["binary_f32le"].is_number_integer());
  EXPECT_EQ(info["binary_f32le"], 1);
  EXPECT_EQ(info["backend"], "cpu");
  EXPECT_EQ(info["asr_backends"], "whisper,wav2vec2,hubert,data2vec");
  EXPECT_EQ(info["asr_dflash"], false);
  EXPECT_EQ(info["ctc_logits"], true);
  EXPECT_EQ(info["ffmpeg"], false);
  EXPECT_EQ(info["text_translation"], true);
}

TEST_F(LoadTest, ArgumentsAreCheckedInOrder) {
  EngineProcess engine({"serve"});
  const auto model = whisper_model().string();
  struct Case {
    Json fields;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {{{"kind", "asr"}}, "[json.exception.out_of_range.403] key 'model' not found"},
      {{{"kind", "asr"}, {"model", 5}}, "[json.exception.type_error.302] type must be string, but is number"},
      // A missing file is reported before a bad kind or thread count.
      {{{"kind", "nope"}, {"model", (dir_ / "missing.bin").string()}, {"threads", -1}}, "file_not_found:model"},
      {{{"kind", "asr"}, {"model", dir_.string()}}, "file_not_found:model"},
      {{{"kind", "asr"}, {"model", std::string("a\0b", 3)}}, "file_not_found:model"},
      {{{"model", model}}, "[json.exception.out_of_range.403] key 'kind' not found"},
      {{{"kind", "ASR"}, {"model", model}}, "unknown_model_kind"},
      // A bad thread count is reported before an unknown kind.
      {{{"kind", "ASR"}, {"model", model}, {"threads", 1025}}, "invalid_threads"},
      {{{"kind", "asr"}, {"model", model}, {"threads", -1}}, "invalid_threads"},
      {{{"kind", "asr"}, {"model", model}, {"threads", "4"}}, "[json.exception.type_error.302] type must be number, but is string"},
      {{{"kind", "asr"}, {"model", model}, {"gpu_backend", 1}}, "[json.exception.type_error.302] type must be string, but is number"},
      {{{"kind", "asr"}, {"model", model}, {"use_gpu", "yes"}}, "[json.exception.type_error.302] type must be boolean, but is string"},
      {{{"kind", "wemm"}, {"model", model}}, "[json.exception.out_of_range.403] key 'mmproj' not found"},
      {{{"kind", "lfm25vl"}, {"model", model}, {"mmproj", (dir_ / "none").string()}}, "file_not_found:mmproj"},
  };
  for (const Case& c : cases) {
    Json r = request("load", c.fields);
    EXPECT_EQ(error_detail(engine.call(r)), c.detail) << c.fields.dump();
  }
  // Nothing was loaded by any of them.
  EXPECT_EQ(error_detail(engine.call(request("transcribe", {{"pcm", {0.0}}}))), "model_not_loaded");
}

TEST_F(LoadTest, KindsWithoutALibraryAreRefusedAfterValidation) {
  EngineProcess engine({"serve"});
  const auto model = not_a_model();
  for (const std::string kind : {"clip_text", "image", "face", "speaker", "wespeaker"}) {
    EXPECT_EQ(error_detail(engine.call(load(kind, model))), "backend_not_available:" + kind) << kind;
  }
  EXPECT_EQ(error_detail(engine.call(load("wemm", model, {{"mmproj", model.string()}}))),
            "backend_not_available:wemm");
  // The kinds that llama.cpp serves try the file and find no model in it.
  for (const std::string kind : {"translation", "dense", "reranker", "llm"}) {
    EXPECT_EQ(error_detail(engine.call(load(kind, model))), "model_load_failed") << kind;
  }
  for (const std::string kind : {"lfm25vl", "ocr"}) {
    EXPECT_EQ(error_detail(engine.call(load(kind, model, {{"mmproj", model.string()}}))), "model_load_failed") << kind;
  }
  EXPECT_EQ(error_detail(engine.call(load("face", model, {{"biometric_acknowledged", "yes"}}))),
            "[json.exception.type_error.302] type must be boolean, but is string");
}

TEST_F(LoadTest, RecognisersAreRoutedByBackendAndArchitecture) {
  EngineProcess engine({"serve"});
  struct Case {
    std::filesystem::path model;
    Json backend;  // null: not sent
    std::string detail;
  };
  const std::vector<Case> cases = {
      // The CTC family is the engine's own: a file without the model's tensors does not open.
      {gguf_model("wav2vec2"), nullptr, "model_load_failed"},
      {gguf_model("hubert"), "auto", "model_load_failed"},
      {gguf_model("qwen3-asr"), "", "backend_not_available:qwen3-asr"},
      {gguf_model("whisper"), nullptr, "backend_not_available:whisper-gguf"},
      {whisper_model(), "parakeet", "backend_not_available:parakeet"},
      {whisper_model(), "data2vec", "model_load_failed"},
      {not_a_model(), nullptr, "model_load_failed"},
      {not_a_model(), "whisper", "model_load_failed"},
      {silero_model(), nullptr, "model_load_failed"},
  };
  for (const Case& c : cases) {
    Json fields = Json::object();
    if (!c.backend.is_null()) {
      fields["backend"] = c.backend;
    }
    EXPECT_EQ(error_detail(engine.call(load("asr", c.model, fields))), c.detail) << c.model << " " << c.backend;
  }
  const Json loaded = engine.call(load("asr", whisper_model(), {{"threads", 0}, {"use_gpu", false}}));
  ASSERT_EQ(loaded["ok"], true) << loaded.dump();
  EXPECT_EQ(loaded["result"], Json({{"backend", "whisper"}}));
}

TEST_F(LoadTest, VoiceActivityModelIsRecognisedByItsBytes) {
  EngineProcess engine({"serve"});
  EXPECT_EQ(error_detail(engine.call(load("vad", whisper_model()))), "model_load_failed");
  EXPECT_EQ(error_detail(engine.call(load("vad", not_a_model()))), "model_load_failed");
  EXPECT_EQ(error_detail(engine.call(load("vad", gguf_model("firered_vad")))), "backend_not_available:firered_vad");
  const Json loaded = engine.call(load("vad", silero_model(), {{"threads", 4}}));
  EXPECT_EQ(loaded["result"], Json({{"dimension", 0}})) << loaded.dump();
}

TEST_F(LoadTest, OneModelAtATime) {
  EngineProcess engine({"serve"});
  EXPECT_EQ(engine.call(request("unload"))["result"], nullptr);  // also on an empty engine
  ASSERT_EQ(engine.call(load("vad", silero_model()))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(load("asr", whisper_model()))), "model_already_loaded");
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_load", {{"path", "/tmp"}}))), "model_already_loaded");
  // The first model is still there.
  EXPECT_EQ(engine.call(request("vad", {{"pcm", Json::array({0.0, 0.0})}}))["result"], Json::array());
  EXPECT_EQ(engine.call(request("unload"))["result"], nullptr);
  EXPECT_EQ(error_detail(engine.call(request("vad", {{"pcm", Json::array({0.0})}}))), "model_not_loaded");
  // A failed load leaves the engine empty.
  EXPECT_EQ(error_detail(engine.call(load("asr", not_a_model()))), "model_load_failed");
  EXPECT_EQ(error_detail(engine.call(request("Info"))), "model_not_loaded");
  ASSERT_EQ(engine.call(load("asr", whisper_model()))["ok"], true);
}

}  // namespace
}  // namespace tessary::testing
