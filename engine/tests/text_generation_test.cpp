// `generate` and `translate_text` on the counting language model: argument checks, greedy decoding
// that is exactly reproducible, the token limit, the end-of-generation token and special-token text in
// the prompt.
#include <gtest/gtest.h>

#include <algorithm>

#include "llama_fixture.hpp"

namespace tessary::testing {
namespace {

using GenerateTest = LlamaModelTest;
using TranslateTest = LlamaModelTest;

struct Case {
  Json fields;
  std::string detail;
};

// The text the counting model says after token `last`: the pieces of the `count` tokens that follow it.
std::string counted_text(const std::vector<std::string>& vocabulary, std::size_t last, std::size_t count) {
  std::string text;
  for (std::size_t id = last + 1; id <= last + count; ++id) {
    std::string piece = vocabulary.at(id);
    for (auto at = piece.find("\u2581"); at != std::string::npos; at = piece.find("\u2581")) {
      piece.replace(at, 3, " ");
    }
    text += piece;
  }
  return text;
}

std::size_t token_id(const std::vector<std::string>& vocabulary, const std::string& text) {
  return static_cast<std::size_t>(std::find(vocabulary.begin(), vocabulary.end(), text) - vocabulary.begin());
}

TEST_F(GenerateTest, ArgumentsAreChecked) {
  EngineProcess engine({"serve"});
  const Json loaded = engine.call(load("llm", language_model(), {{"threads", 2}, {"gpu_layers", 0}}));
  ASSERT_EQ(loaded["result"], Json({{"dimension", 0}})) << loaded.dump();
  // 1 MiB of words passes the size check and then holds far more than 131,072 tokens.
  std::string mebibyte;
  while (mebibyte.size() < 1048576) {
    mebibyte += "word ";
  }
  mebibyte.resize(1048576);
  const std::vector<Case> cases = {
      {Json::object(), "[json.exception.out_of_range.403] key 'prompt' not found"},
      {{{"prompt", 5}}, "[json.exception.type_error.302] type must be string, but is number"},
      {{{"prompt", ""}}, "invalid_generation_input"},
      {{{"prompt", "Hello"}, {"max_tokens", 0}}, "invalid_generation_input"},
      {{{"prompt", "Hello"}, {"max_tokens", 32769}}, "invalid_generation_input"},
      {{{"prompt", "Hello"}, {"max_tokens", -1}}, "invalid_generation_input"},
      {{{"prompt", "Hello"}, {"max_tokens", "8"}}, "[json.exception.type_error.302] type must be number, but is string"},
      {{{"prompt", mebibyte + "a"}}, "invalid_generation_input"},
      {{{"prompt", mebibyte}, {"max_tokens", 1}}, "invalid_prompt_tokens"},
  };
  for (const Case& c : cases) {
    const std::string shown = c.fields.dump().substr(0, 80);
    EXPECT_EQ(error_detail(engine.call(request("generate", c.fields))), c.detail) << shown;
  }
}

TEST_F(GenerateTest, GreedyDecodingIsReproducibleAndStopsAtTheLimit) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("llm", language_model(), {{"threads", 2}}))["ok"], true);
  const std::vector<std::string> vocabulary = llama_vocabulary("llama-spm");
  const std::size_t hello = token_id(vocabulary, "\u2581Hello");
  ASSERT_LT(hello, vocabulary.size());

  // "Hello" is the start token and "▁Hello"; the model counts on from there.
  const Json eight = engine.call(request("generate", {{"prompt", "Hello"}, {"max_tokens", 8}}));
  ASSERT_EQ(eight["ok"], true) << eight.dump();
  EXPECT_EQ(eight["result"], counted_text(vocabulary, hello, 8));
  // Another prompt in between leaves nothing behind: each request has a context of its own.
  const Json other = engine.call(request("generate", {{"prompt", "The weather today"}, {"max_tokens", 5}}));
  EXPECT_EQ(other["ok"], true);
  EXPECT_NE(other["result"], eight["result"]);
  EXPECT_EQ(engine.call(request("generate", {{"prompt", "Hello"}, {"max_tokens", 8}}))["result"], eight["result"]);

  // Without a limit, 256 tokens come back.
  const Json unlimited = engine.call(request("generate", {{"prompt", "Hello"}}));
  EXPECT_EQ(unlimited["result"], counted_text(vocabulary, hello, 256));
}

TEST_F(GenerateTest, SpecialTokenTextIsReadAsSpecialTokens) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("llm", language_model()))["ok"], true);
  // After the start token "<s>" (1) the model says the end token (2) first: the text is empty, also at
  // the largest limit.
  const Json ended = engine.call(request("generate", {{"prompt", "<s>"}, {"max_tokens", 32768}}));
  EXPECT_EQ(ended["result"], "") << ended.dump();
  EXPECT_EQ(engine.call(request("generate", {{"prompt", "Hello<s>"}, {"max_tokens", 3}}))["result"], "");
  // As plain text, "<s>" would have been characters, and the model would have said something.
  EXPECT_NE(engine.call(request("generate", {{"prompt", "<s"}, {"max_tokens", 3}}))["result"], "");
}

TEST_F(GenerateTest, OtherOperationsOfTheKindAreRefused) {
  EngineProcess engine({"serve"});
  EXPECT_EQ(error_detail(engine.call(request("generate", {{"prompt", "Hello"}}))), "model_not_loaded");
  ASSERT_EQ(engine.call(load("llm", language_model()))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("translate_text", {{"text", "a"}, {"target_language", "de"}}))),
            "unsupported_operation");
  EXPECT_EQ(error_detail(engine.call(request("rerank", {{"query", "q"}, {"documents", Json::array()}}))),
            "unsupported_operation");
  EXPECT_EQ(error_detail(engine.call(request("embed_text", {{"text", "a"}}))), "wrong_model_kind");
  EXPECT_EQ(error_detail(engine.call(request("describe_frames"))), "unsupported_operation");
  ASSERT_EQ(engine.call(request("unload"))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(load("llm", not_a_model()))), "model_load_failed");
  EXPECT_EQ(error_detail(engine.call(request("generate", {{"prompt", "Hello"}}))), "model_not_loaded");
}

TEST_F(TranslateTest, ArgumentsAreChecked) {
  EngineProcess engine({"serve"});
  const Json loaded = engine.call(load("translation", language_model(), {{"backend", "whisper"}, {"use_gpu", false}}));
  ASSERT_EQ(loaded["result"], Json({{"backend", "llama.cpp"}})) << loaded.dump();
  const std::string nul("a\0b", 3);
  std::string words;
  for (int i = 0; i < 5000; ++i) {
    words += "word ";
  }
  const std::vector<Case> cases = {
      {{{"target_language", "de"}}, "[json.exception.out_of_range.403] key 'text' not found"},
      {{{"text", "Hello"}}, "[json.exception.out_of_range.403] key 'target_language' not found"},
      {{{"text", "Hello"}, {"target_language", "auto"}}, "invalid_translation_input"},
      {{{"text", "Hello"}, {"target_language", ""}}, "invalid_translation_input"},
      {{{"text", "Hello"}, {"target_language", "de"}, {"max_tokens", 0}}, "invalid_translation_input"},
      {{{"text", "Hello"}, {"target_language", "de"}, {"max_tokens", 4097}}, "invalid_translation_input"},
      {{{"text", nul}, {"target_language", "de"}}, "invalid_translation_input"},
      {{{"text", "Hello"}, {"source_language", nul}, {"target_language", "de"}}, "invalid_translation_input"},
      {{{"text", "Hello"}, {"target_language", nul}}, "invalid_translation_input"},
      {{{"text", std::string(1048577, 'a')}, {"target_language", "de"}}, "invalid_translation_input"},
      {{{"text", "Hello"}, {"source_language", 1}, {"target_language", "de"}},
       "[json.exception.type_error.302] type must be string, but is number"},
      {{{"text", words}, {"target_language", "de"}, {"max_tokens", 4096}},
       "input plus max_tokens exceeds the 8192-token translation context; split the text"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_detail(engine.call(request("translate_text", c.fields))), c.detail) << c.fields.dump().substr(0, 80);
  }
  EXPECT_EQ(error_detail(engine.call(request("generate", {{"prompt", "Hello"}}))), "unsupported_operation");
}

TEST_F(TranslateTest, TranslatesThroughTheChatTemplate) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("translation", language_model(chatml_template)))["ok"], true);
  const Json first = engine.call(request("translate_text", {{"text", "Good morning"}, {"target_language", "de"}, {"max_tokens", 6}}));
  ASSERT_EQ(first["ok"], true) << first.dump();
  EXPECT_FALSE(first["result"].get<std::string>().empty());
  // Greedy: the same request gives the same text; without `source_language` it is "auto".
  EXPECT_EQ(engine.call(request("translate_text", {{"text", "Good morning"}, {"source_language", "auto"},
                                                   {"target_language", "de"}, {"max_tokens", 6}}))["result"],
            first["result"]);
  const Json named = engine.call(request("translate_text", {{"text", "Good morning"}, {"source_language", "en"},
                                                            {"target_language", "zh-Hant"}, {"max_tokens", 6}}));
  EXPECT_EQ(named["ok"], true) << named.dump();
  // An empty text needs no model.
  EXPECT_EQ(engine.call(request("translate_text", {{"text", " "}, {"target_language", "de"}}))["result"], "");
}

}  // namespace
}  // namespace tessary::testing
