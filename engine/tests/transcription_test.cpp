// Speech transcription with whisper.cpp on random-weight models and espeak-ng speech. A random model
// says nothing meaningful, so the engine's segments and words are checked against whisper.cpp's own
// program run on the same model, audio and settings: the same tokens, times and probabilities.
#include <cmath>
#include <fstream>

#include <gtest/gtest.h>

#include "test_audio.hpp"
#include "test_fixture.hpp"

namespace tessary::testing {
namespace {

constexpr int text_token_count = 50257;  // ids from here on are whisper's special tokens

class TranscriptionTest : public EngineModelTest {
 protected:
  std::filesystem::path model(std::uint32_t seed, const std::string& word_prefix = "") {
    WhisperModelShape shape;
    shape.word_prefix = word_prefix;
    const auto path = dir_ / ("whisper-" + std::to_string(seed) + ".bin");
    write_whisper_test_model(path, shape, seed);
    return path;
  }

  const std::vector<float>& speech() {
    if (speech_.empty()) {
      speech_ = synthesize_speech("Hello there, this is a test of the speech recogniser", dir_);
    }
    return speech_;
  }

  // Runs whisper.cpp's own program with its default decoding and returns its full JSON output.
  Json whisper_cli(const std::filesystem::path& model_path, const std::vector<std::string>& extra = {}) {
    const auto wav = dir_ / "speech.wav";
    write_wav_f32(wav, speech());
    std::vector<std::string> args = {"-m", model_path.string(), "-f", wav.string(), "-l", "en", "-t", "4",
                                     "-ojf", "-of", (dir_ / "cli").string(), "-np"};
    args.insert(args.end(), extra.begin(), extra.end());
    EXPECT_EQ(run_program(TESSARY_WHISPER_CLI, args, "/dev/null", dir_ / "cli.log"), 0);
    std::ifstream in(dir_ / "cli.json");
    return Json::parse(in);
  }

  Json transcribe(EngineProcess& engine, Json fields = {{"language", "en"}}) {
    fields["pcm_f32le_bytes"] = speech().size() * 4;
    return engine.call(request("transcribe", fields), speech());
  }

  std::vector<float> speech_;
};

// Checks the shape of a `transcribe` result: its keys and their types.
void expect_well_formed(const Json& result) {
  ASSERT_TRUE(result.is_object()) << result.dump();
  EXPECT_EQ(result["frames"], 0);
  EXPECT_EQ(result["vocab"], 0);
  EXPECT_TRUE(result["logits"].is_null());
  ASSERT_TRUE(result["segments"].is_array());
  for (const Json& segment : result["segments"]) {
    EXPECT_TRUE(segment["t0"].is_number_integer());
    EXPECT_TRUE(segment["t1"].is_number_integer());
    EXPECT_LE(segment["t0"].get<std::int64_t>(), segment["t1"].get<std::int64_t>());
    EXPECT_TRUE(segment["text"].is_string());
    ASSERT_TRUE(segment["words"].is_array());
    for (const Json& word : segment["words"]) {
      EXPECT_EQ(word.size(), 4U) << word.dump();
      EXPECT_TRUE(word["t0"].is_number_integer());
      EXPECT_TRUE(word["t1"].is_number_integer());
      EXPECT_TRUE(word["text"].is_string());
      ASSERT_TRUE(word["p"].is_number());
      EXPECT_GE(word["p"].get<double>(), 0.0);
      EXPECT_LE(word["p"].get<double>(), 1.0);
    }
  }
}

// Builds the words the engine should report from whisper-cli's tokens: text tokens only, a token with
// a leading space starts a new word, a word's probability is the mean of its tokens'.
Json expected_words(const Json& cli_segment) {
  Json words = Json::array();
  std::string text;
  std::int64_t t0 = 0;
  std::int64_t t1 = 0;
  double sum = 0.0;
  int count = 0;
  auto flush = [&] {
    if (count > 0) {
      words.push_back({{"text", text}, {"t0", t0}, {"t1", t1}, {"p", sum / count}});
    }
    text.clear();
    sum = 0.0;
    count = 0;
  };
  for (const Json& token : cli_segment["tokens"]) {
    if (token["id"].get<int>() >= text_token_count) {
      continue;
    }
    const std::string piece = token["text"];
    if (count > 0 && piece.starts_with(' ')) {
      flush();
    }
    if (count == 0) {
      t0 = token["offsets"]["from"].get<std::int64_t>() / 10;
    }
    t1 = token["offsets"]["to"].get<std::int64_t>() / 10;
    text += piece;
    sum += token["p"].get<double>();
    ++count;
  }
  flush();
  return words;
}

void expect_same_as_whisper_cli(const Json& result, const Json& cli) {
  const Json& segments = result["segments"];
  const Json& expected = cli["transcription"];
  ASSERT_EQ(segments.size(), expected.size());
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const Json& segment = segments[i];
    EXPECT_EQ(segment["text"], expected[i]["text"]) << "segment " << i;
    EXPECT_EQ(segment["t0"].get<std::int64_t>() * 10, expected[i]["offsets"]["from"]) << "segment " << i;
    EXPECT_EQ(segment["t1"].get<std::int64_t>() * 10, expected[i]["offsets"]["to"]) << "segment " << i;
    const Json words = expected_words(expected[i]);
    ASSERT_EQ(segment["words"].size(), words.size()) << "segment " << i;
    for (std::size_t j = 0; j < words.size(); ++j) {
      const Json& word = segment["words"][j];
      EXPECT_EQ(word["text"], words[j]["text"]) << "word " << j;
      EXPECT_EQ(word["t0"], words[j]["t0"]) << "word " << j;
      EXPECT_EQ(word["t1"], words[j]["t1"]) << "word " << j;
      // whisper-cli prints probabilities with six significant digits.
      EXPECT_NEAR(word["p"].get<double>(), words[j]["p"].get<double>(), 2e-6) << "word " << j;
    }
  }
  EXPECT_EQ(result["language"], cli["result"]["language"]);
}

TEST_F(TranscriptionTest, SegmentsAndWordsAreWhisperCppsOwn) {
  // Two models: one that says a run of one-token words, one that says a single many-token word.
  for (const std::uint32_t seed : {13U, 10U}) {
    const auto path = model(seed);
    EngineProcess engine({"serve"}, dir_ / "engine.log");
    ASSERT_EQ(engine.call(load("asr", path, {{"threads", 4}}))["result"]["backend"], "whisper");
    const Json reply = transcribe(engine);
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    expect_well_formed(reply["result"]);
    ASSERT_FALSE(reply["result"]["segments"].empty()) << "seed " << seed << " said nothing";
    expect_same_as_whisper_cli(reply["result"], whisper_cli(path));
  }
}

TEST_F(TranscriptionTest, ScriptedModelSaysItsScript) {
  // This model's decoder is built to say twelve made-up tokens whatever it hears.
  WhisperModelShape shape;
  shape.scripted_tokens = 12;
  const auto path = dir_ / "scripted.bin";
  const std::vector<std::string> script = write_whisper_test_model(path, shape, 3);
  std::string said;
  for (const std::string& token : script) {
    said += token;
  }
  EngineProcess engine({"serve"}, dir_ / "engine.log");
  ASSERT_EQ(engine.call(load("asr", path, {{"threads", 4}}))["ok"], true);
  const Json reply = transcribe(engine);
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  expect_well_formed(reply["result"]);
  std::string text;
  std::string words;
  for (const Json& segment : reply["result"]["segments"]) {
    text += segment["text"].get<std::string>();
    for (const Json& word : segment["words"]) {
      words += word["text"].get<std::string>();
      // Every word but the first starts with a space; the decoder is sure of every token.
      EXPECT_TRUE(words.size() == word["text"].get<std::string>().size() || word["text"].get<std::string>().starts_with(' '));
      EXPECT_GT(word["p"].get<double>(), 0.9);
    }
  }
  EXPECT_EQ(text, said);
  EXPECT_EQ(words, said);
  expect_same_as_whisper_cli(reply["result"], whisper_cli(path));
}

TEST_F(TranscriptionTest, HotwordsBecomeTheDecoderPrompt) {
  const auto path = model(13);
  EngineProcess engine({"serve"}, dir_ / "engine.log");
  ASSERT_EQ(engine.call(load("asr", path, {{"threads", 4}}))["ok"], true);
  ASSERT_EQ(engine.call(request("hotwords", {{"text", " nlob ,hcrb"}}))["result"], 0);
  const Json prompted = transcribe(engine);
  ASSERT_EQ(prompted["ok"], true) << prompted.dump();
  expect_same_as_whisper_cli(prompted["result"], whisper_cli(path, {"--prompt", "nlob, hcrb"}));
  // A boost biases the decoder towards the hot words' tokens; clearing them restores plain decoding.
  const Json boosted = engine.call(request("hotwords", {{"text", "nlob"}, {"boost", 1e12}}));
  ASSERT_EQ(boosted["result"], 0);
  const Json biased = transcribe(engine);
  ASSERT_EQ(biased["ok"], true);
  expect_well_formed(biased["result"]);
  EXPECT_NE(biased["result"]["segments"][0]["text"].get<std::string>().find("nlob"), std::string::npos)
      << biased.dump();
  ASSERT_EQ(engine.call(request("hotwords", {{"text", ""}}))["result"], 0);
  expect_same_as_whisper_cli(transcribe(engine)["result"], whisper_cli(path));
}

TEST_F(TranscriptionTest, LanguageIsChosenOrDetected) {
  EngineProcess engine({"serve"}, dir_ / "engine.log");
  ASSERT_EQ(engine.call(load("asr", model(13), {{"threads", 4}}))["ok"], true);
  const Json detected = transcribe(engine, Json::object());
  ASSERT_EQ(detected["ok"], true) << detected.dump();
  ASSERT_TRUE(detected["result"]["language"].is_string());
  const std::string code = detected["result"]["language"];
  EXPECT_FALSE(code.empty());
  EXPECT_LE(code.size(), 63U);
  EXPECT_EQ(transcribe(engine, {{"language", "de"}})["result"]["language"], "de");
  EXPECT_EQ(error_detail(transcribe(engine, {{"language", "xx"}})), "unsupported_language:xx");
  // The same audio as a JSON array gives the same result as the payload.
  const Json inline_reply = engine.call(request("transcribe", {{"language", "en"}, {"pcm", speech()}}));
  EXPECT_EQ(inline_reply["result"], transcribe(engine)["result"]);
}

TEST_F(TranscriptionTest, InvalidUtf8InResultsIsReplaced) {
  // Every made-up word of this model's vocabulary starts with a byte that is never valid UTF-8.
  const auto path = model(13, "\xff");
  EngineProcess engine({"serve"}, dir_ / "engine.log");
  ASSERT_EQ(engine.call(load("asr", path, {{"threads", 4}}))["ok"], true);
  Json fields = {{"language", "en"}, {"pcm_f32le_bytes", speech().size() * 4}};
  ASSERT_TRUE(engine.send(request("transcribe", fields), speech()));
  const std::string line = engine.read_line().value_or("");
  const Json reply = Json::parse(line);  // parsing checks that the line is valid UTF-8
  ASSERT_EQ(reply["ok"], true) << line;
  EXPECT_NE(line.find("\xEF\xBF\xBD"), std::string::npos) << line;
}

}  // namespace
}  // namespace tessary::testing
