// Routing of model operations, the recogniser's side operations, and the speaker operations that
// this build validates but cannot serve.
#include <gtest/gtest.h>

#include "test_fixture.hpp"

namespace tessary::testing {
namespace {

using OperationsTest = EngineModelTest;

const Json one_second = Json(std::vector<double>(16000, 0.0));

TEST_F(OperationsTest, OperationsAreRoutedByTheLoadedKind) {
  EngineProcess engine({"serve"});
  EXPECT_EQ(error_detail(engine.call(request("anything"))), "model_not_loaded");
  EXPECT_EQ(error_detail(engine.call(request("ctc_logits", {{"pcm", {0.5}}}))), "ctc_model_not_loaded");

  ASSERT_EQ(engine.call(load("vad", silero_model()))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("transcribe", {{"pcm", {0.5}}}))), "unsupported_operation");
  EXPECT_EQ(error_detail(engine.call(request("rerank", {{"query", "q"}, {"documents", Json::array()}}))),
            "unsupported_operation");
  EXPECT_EQ(error_detail(engine.call(request("ctc_logits", {{"pcm", {0.5}}}))), "ctc_model_not_loaded");
  // The embedders check their text before the kind.
  EXPECT_EQ(error_detail(engine.call(request("embed_text", {{"text", ""}}))), "empty_text");
  EXPECT_EQ(error_detail(engine.call(request("embed_text", {{"text", "hello"}}))), "wrong_model_kind");
  EXPECT_EQ(error_detail(engine.call(request("embed_image", {{"image", "/nonexistent.png"}}))), "file_not_found:image");
  EXPECT_EQ(error_detail(engine.call(request("embed_image", {{"image", silero_model().string()}}))), "wrong_model_kind");
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_match", {{"embedding", {1.0}}, {"threshold", 0.5}}))),
            "unsupported_operation");

  ASSERT_EQ(engine.call(request("unload"))["ok"], true);
  ASSERT_EQ(engine.call(load("asr", whisper_model()))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("vad", {{"pcm", {0.5}}}))), "unsupported_operation");
  // Whisper has no CTC output.
  EXPECT_EQ(error_detail(engine.call(request("ctc_logits", {{"pcm", {0.5}}}))), "ctc_logits_failed");
  EXPECT_EQ(error_detail(engine.call(request("ctc_logits"))), "[json.exception.out_of_range.403] key 'pcm' not found");
}

TEST_F(OperationsTest, AudioArgumentsAreChecked) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("vad", silero_model()))["ok"], true);
  struct Case {
    Json fields;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {Json::object(), "[json.exception.out_of_range.403] key 'pcm' not found"},
      {{{"pcm", "samples"}}, "[json.exception.type_error.302] type must be array, but is string"},
      {{{"pcm", Json::array()}}, "invalid_pcm"},
      {{{"pcm", {0.1, "x"}}}, "[json.exception.type_error.302] type must be number, but is string"},
      {{{"pcm", {0.1, 1e300}}}, "invalid_pcm"},
      {{{"pcm", {0.1}}, {"threshold", 1.5}}, "invalid_vad_options"},
      {{{"pcm", {0.1}}, {"min_speech", -0.1}}, "invalid_vad_options"},
      {{{"pcm", {0.1}}, {"min_silence", 1e12}}, "invalid_vad_options"},
      {{{"pcm", {0.1}}, {"threshold", "high"}}, "[json.exception.type_error.302] type must be number, but is string"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_detail(engine.call(request("vad", c.fields))), c.detail) << c.fields.dump();
  }
}

TEST_F(OperationsTest, RecogniserSideOperationsAnswerFailuresAsFailures) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("asr", whisper_model()))["ok"], true);
  EXPECT_EQ(engine.call(request("hotwords", {{"text", "Veltra, whisper cpp"}, {"boost", 2.0}}))["result"], 0);
  EXPECT_EQ(engine.call(request("hotwords", {{"text", ""}}))["result"], 0);
  EXPECT_EQ(error_detail(engine.call(request("hotwords", {{"boost", 2.0}}))),
            "[json.exception.out_of_range.403] key 'text' not found");
  EXPECT_EQ(error_detail(engine.call(request("hotwords", {{"text", "a"}, {"boost", 0.0}}))), "invalid_hotword_boost");
  EXPECT_EQ(error_detail(engine.call(request("hotwords", {{"text", "a"}, {"boost", nullptr}}))),
            "[json.exception.type_error.302] type must be number, but is null");

  // The recogniser's audio is checked like every other operation's.
  EXPECT_EQ(error_detail(engine.call(request("transcribe"))), "[json.exception.out_of_range.403] key 'pcm' not found");
  EXPECT_EQ(error_detail(engine.call(request("transcribe", {{"pcm", Json::array()}}))), "invalid_pcm");
  EXPECT_EQ(error_detail(engine.call(request("transcribe", {{"pcm", {0.5}}, {"language", 5}}))),
            "[json.exception.type_error.302] type must be string, but is number");

  // Audio too short for whisper.cpp (under 100 ms) has no segments, also when the language is to be
  // detected.
  const Json short_auto = engine.call(request("transcribe", {{"pcm", {0.5, 0.1}}}));
  EXPECT_EQ(short_auto["result"], Json({{"frames", 0}, {"language", nullptr}, {"logits", nullptr},
                                        {"segments", Json::array()}, {"vocab", 0}})) << short_auto.dump();
  EXPECT_EQ(engine.call(request("transcribe", {{"pcm", {0.5}}, {"language", "en"}}))["result"]["language"], "en");

  EXPECT_EQ(engine.call(request("return_logits", {{"enabled", false}}))["result"], 0);
  EXPECT_EQ(engine.call(request("return_logits", {{"enabled", 0}}))["result"], 0);
  EXPECT_EQ(error_detail(engine.call(request("return_logits", {{"enabled", true}}))),
            "return_logits_not_supported:whisper");
  EXPECT_EQ(error_detail(engine.call(request("return_logits", {{"enabled", 2}}))),
            "return_logits_not_supported:whisper");
  EXPECT_EQ(error_detail(engine.call(request("return_logits"))),
            "[json.exception.out_of_range.403] key 'enabled' not found");

  EXPECT_EQ(error_detail(engine.call(request("codec", {{"path", (dir_ / "none.bin").string()}}))),
            "file_not_found:path");
  // Whisper has no codec model: the recogniser's failing status is the answer, not an error.
  const Json codec = engine.call(request("codec", {{"path", whisper_model().string()}}));
  EXPECT_EQ(codec["ok"], true) << codec;
  EXPECT_EQ(codec["result"], -1) << codec;
}

TEST_F(OperationsTest, DiarizationIsValidatedThenRefused) {
  EngineProcess engine({"serve"});
  const auto model = not_a_model().string();
  const Json segment = {{"t0", 0.0}, {"t1", 1.0}};
  struct Case {
    Json fields;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {{{"pcm", one_second}, {"segments", {segment}}}, "[json.exception.out_of_range.403] key 'model' not found"},
      {{{"model", (dir_ / "none").string()}, {"pcm", one_second}, {"segments", {segment}}}, "file_not_found:model"},
      {{{"model", model}, {"segments", {segment}}}, "[json.exception.out_of_range.403] key 'pcm' not found"},
      {{{"model", model}, {"pcm", one_second}}, "[json.exception.out_of_range.403] key 'segments' not found"},
      {{{"model", model}, {"pcm", one_second}, {"segments", 3}}, "[json.exception.type_error.302] type must be array, but is number"},
      {{{"model", model}, {"pcm", one_second}, {"segments", {{{"t0", 0.5}}}}}, "[json.exception.out_of_range.403] key 't1' not found"},
      {{{"model", model}, {"pcm", one_second}, {"segments", {{{"t0", -0.1}, {"t1", 1.0}}}}}, "invalid_segment"},
      {{{"model", model}, {"pcm", one_second}, {"segments", {{{"t0", 0.6}, {"t1", 0.5}}}}}, "invalid_segment"},
      // Up to the audio's duration plus one second is accepted; a little more is not.
      {{{"model", model}, {"pcm", one_second}, {"segments", {{{"t0", 0.0}, {"t1", 2.0001}}}}}, "invalid_segment"},
      {{{"model", model}, {"pcm", one_second}, {"segments", {{{"t0", 0.0}, {"t1", 2.0}}}}, {"threads", 0}}, "invalid_threads"},
      {{{"model", model}, {"pcm", one_second}, {"segments", {{{"t0", 0.0}, {"t1", 2.0}}}}, {"threads", 1025}}, "invalid_threads"},
      {{{"model", model}, {"pcm", one_second}, {"segments", {{{"t0", 1.234}, {"t1", 2.0}}}}}, "backend_not_available:diarize"},
  };
  for (const std::string op : {"diarize", "diarize_ruvudir"}) {
    for (const Case& c : cases) {
      EXPECT_EQ(error_detail(engine.call(request(op, c.fields))), c.detail) << op << " " << c.fields.dump();
    }
    // No segments need no library, also with a thread count that would be refused.
    const Json empty = engine.call(request(op, {{"model", model}, {"pcm", one_second}, {"segments", Json::array()}, {"threads", 0}}));
    EXPECT_EQ(empty["result"], Json::array()) << empty.dump();
  }
  // Diarization leaves a loaded model loaded.
  ASSERT_EQ(engine.call(load("vad", silero_model()))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("diarize", {{"model", model}, {"pcm", one_second}, {"segments", {segment}}}))),
            "backend_not_available:diarize");
  EXPECT_EQ(engine.call(request("vad", {{"pcm", one_second}}))["result"], Json::array());
}

TEST_F(OperationsTest, SpeakerDatabaseIsValidatedThenRefused) {
  EngineProcess engine({"serve"});
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_load"))), "[json.exception.out_of_range.403] key 'path' not found");
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_load", {{"path", dir_.string()}}))), "backend_not_available:speaker_db");
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_match", {{"embedding", {1.0}}, {"threshold", 0.5}}))),
            "model_not_loaded");
  const Json embedding = Json(std::vector<double>(192, 0.1));
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_enroll", {{"embedding", Json::array()}, {"path", "db"}, {"name", "Ann"}}))),
            "invalid_embedding");
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_enroll", {{"embedding", std::vector<double>(4097, 0.0)}, {"path", "db"}, {"name", "Ann"}}))),
            "invalid_embedding");
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_enroll", {{"embedding", embedding}, {"path", "db"}}))),
            "[json.exception.out_of_range.403] key 'name' not found");
  EXPECT_EQ(error_detail(engine.call(request("speaker_db_enroll", {{"embedding", embedding}, {"path", "db"}, {"name", "Ann"}}))),
            "backend_not_available:speaker_db");
}

}  // namespace
}  // namespace tessary::testing
