// `embed_text` on "dense" BERT encoders and `rerank` on a ranking one: vector length and unit length,
// reproducibility, the reranker check at load, and scores that do not depend on the other documents.
#include <gtest/gtest.h>

#include <cmath>

#include "llama_fixture.hpp"

namespace tessary::testing {
namespace {

using EmbeddingTest = LlamaModelTest;
using RerankTest = LlamaModelTest;

double length_of(const Json& vector) {
  double sum = 0.0;
  for (const Json& value : vector) {
    sum += value.get<double>() * value.get<double>();
  }
  return std::sqrt(sum);
}

TEST_F(EmbeddingTest, DenseModelsEmbedToUnitVectorsOfTheirWidth) {
  for (const int pooling : {1, 2}) {
    EngineProcess engine({"serve"});
    const Json loaded = engine.call(load("dense", bert_model(pooling), {{"threads", 2}}));
    ASSERT_EQ(loaded["result"], Json({{"dimension", 0}})) << loaded.dump();
    const Json cat = engine.call(request("embed_text", {{"text", "a cat sits on the mat"}}));
    ASSERT_EQ(cat["ok"], true) << cat.dump();
    ASSERT_EQ(cat["result"].size(), 32U);
    EXPECT_NEAR(length_of(cat["result"]), 1.0, 1e-5);
    const Json dog = engine.call(request("embed_text", {{"text", "a dog runs in the park"}}));
    EXPECT_NEAR(length_of(dog["result"]), 1.0, 1e-5);
    EXPECT_NE(dog["result"], cat["result"]);
    // The context is emptied before every text: the same text embeds to the same vector.
    EXPECT_EQ(engine.call(request("embed_text", {{"text", "a cat sits on the mat"}}))["result"], cat["result"]);
  }
}

TEST_F(EmbeddingTest, TextsAreChecked) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("dense", bert_model(1)))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("embed_text"))), "[json.exception.out_of_range.403] key 'text' not found");
  EXPECT_EQ(error_detail(engine.call(request("embed_text", {{"text", ""}}))), "empty_text");
  std::string long_text;
  for (int i = 0; i < 200; ++i) {
    long_text += "word ";
  }
  // 200 words do not fit the encoder's 128 positions.
  EXPECT_EQ(error_detail(engine.call(request("embed_text", {{"text", long_text}}))), "text_too_long");
  EXPECT_EQ(engine.call(request("embed_text", {{"text", "still fine"}}))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("embed_image", {{"image", bert_model(1).string()}}))), "wrong_model_kind");
  EXPECT_EQ(error_detail(engine.call(request("rerank", {{"query", "q"}, {"documents", Json::array()}}))),
            "unsupported_operation");
  EXPECT_EQ(error_detail(engine.call(request("generate", {{"prompt", "q"}}))), "unsupported_operation");
}

TEST_F(RerankTest, OnlyARankingModelLoadsAsReranker) {
  EngineProcess engine({"serve"});
  EXPECT_EQ(error_detail(engine.call(load("reranker", bert_model(1)))), "not_reranker");
  // The refused model was freed: the engine is empty.
  EXPECT_EQ(error_detail(engine.call(request("rerank", {{"query", "q"}, {"documents", {"d"}}}))), "model_not_loaded");
  EXPECT_EQ(error_detail(engine.call(load("reranker", not_a_model()))), "model_load_failed");
  const Json loaded = engine.call(load("reranker", bert_model(4)));
  EXPECT_EQ(loaded["result"], Json({{"dimension", 0}})) << loaded.dump();
  EXPECT_EQ(error_detail(engine.call(request("embed_text", {{"text", "a"}}))), "wrong_model_kind");
}

TEST_F(RerankTest, ScoresFollowTheDocumentsAndDoNotDependOnEachOther) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("reranker", bert_model(4), {{"threads", 2}}))["ok"], true);
  const std::vector<std::string> documents = {"the cat sat on the mat", "stock prices fell sharply",
                                              "a kitten sleeps", "weather forecast for tomorrow"};
  const Json scores = engine.call(request("rerank", {{"query", "where is the cat"}, {"documents", documents}}));
  ASSERT_EQ(scores["ok"], true) << scores.dump();
  ASSERT_EQ(scores["result"].size(), documents.size());
  EXPECT_EQ(engine.call(request("rerank", {{"query", "where is the cat"}, {"documents", documents}}))["result"],
            scores["result"]);
  // Each document scores alone as it does among the others, and in any order.
  for (std::size_t i = 0; i < documents.size(); ++i) {
    const Json alone = engine.call(request("rerank", {{"query", "where is the cat"}, {"documents", {documents[i]}}}));
    EXPECT_EQ(alone["result"], Json::array({scores["result"][i]})) << documents[i];
  }
  const Json reversed = engine.call(request("rerank", {{"query", "where is the cat"},
                                                       {"documents", {documents[3], documents[2], documents[1], documents[0]}}}));
  EXPECT_EQ(reversed["result"], Json::array({scores["result"][3], scores["result"][2], scores["result"][1], scores["result"][0]}));
  // Another query scores differently.
  EXPECT_NE(engine.call(request("rerank", {{"query", "markets"}, {"documents", documents}}))["result"], scores["result"]);
}

TEST_F(RerankTest, ArgumentsAreChecked) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("reranker", bert_model(4)))["ok"], true);
  EXPECT_EQ(engine.call(request("rerank", {{"query", "q"}, {"documents", Json::array()}}))["result"], Json::array());
  EXPECT_EQ(error_detail(engine.call(request("rerank", {{"documents", {"d"}}}))),
            "[json.exception.out_of_range.403] key 'query' not found");
  EXPECT_EQ(error_detail(engine.call(request("rerank", {{"query", "q"}}))),
            "[json.exception.out_of_range.403] key 'documents' not found");
  EXPECT_EQ(error_detail(engine.call(request("rerank", {{"query", "q"}, {"documents", "d"}}))),
            "[json.exception.type_error.302] type must be array, but is string");
  EXPECT_EQ(error_detail(engine.call(request("rerank", {{"query", "q"}, {"documents", {"d", 5}}}))),
            "[json.exception.type_error.302] type must be string, but is number");
}

}  // namespace
}  // namespace tessary::testing
