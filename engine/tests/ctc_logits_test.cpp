// CTC models of the wav2vec2 family: the engine's logits against a torch forward pass of the same
// random-weight model, the framing of `ctc_logits` replies, loading by family and the recogniser's
// other operations on a CTC model.
#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "ctc_models.hpp"
#include "test_audio.hpp"
#include "test_fixture.hpp"
#include "veltra/test_support/test_files.hpp"

namespace tessary::testing {
namespace {

class CtcLogitsTest : public EngineModelTest {
 protected:
  std::filesystem::path ctc_model(const CtcModelOptions& options = {}) {
    const auto path = dir_ / ("ctc-" + options.variant + "-" + options.type + "-" + std::to_string(options.seed) +
                              std::to_string(options.extra.size()) + ".gguf");
    write_ctc_test_model(path, options);
    return path;
  }

  const std::vector<float>& speech() {
    if (speech_.empty()) {
      speech_ = synthesize_speech("Aligning every word of this sentence", dir_);
    }
    return speech_;
  }

  // Sends `ctc_logits` with the samples as a payload; returns the reply and reads the floats behind it.
  static Json ctc_logits(EngineProcess& engine, const std::vector<float>& samples, std::vector<float>& values) {
    const Json reply = engine.call(request("ctc_logits", {{"pcm_f32le_bytes", samples.size() * 4}}), samples);
    values = engine.read_logits(reply);
    return reply;
  }

  // The speech, repeated as often as needed, cut to `count` samples.
  std::vector<float> speech_samples(std::size_t count) {
    std::vector<float> audio;
    while (audio.size() < count) {
      append(audio, speech());
    }
    audio.resize(count);
    return audio;
  }

  std::vector<float> speech_;
};

CtcModelOptions model_options(const std::string& variant, std::uint32_t seed, const std::string& type = "f32",
                              std::vector<std::string> extra = {}) {
  CtcModelOptions options;
  options.variant = variant;
  options.seed = seed;
  options.type = type;
  options.extra = std::move(extra);
  return options;
}

// Largest absolute difference between two equally long lists, and the largest absolute value of `b`.
std::pair<float, float> max_difference(const std::vector<float>& a, const std::vector<float>& b) {
  float difference = 0.0F;
  float magnitude = 0.0F;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    difference = std::max(difference, std::fabs(a[i] - b[i]));
    magnitude = std::max(magnitude, std::fabs(b[i]));
  }
  return {difference, magnitude};
}

TEST_F(CtcLogitsTest, LogitsMatchTheReferenceForwardPass) {
  struct Case {
    CtcModelOptions options;
    std::string backend;
    float tolerance;  // of the largest difference, relative to the largest reference value
  };
  const std::vector<Case> cases = {
      {model_options("wav2vec2-base", 1), "wav2vec2", 1e-4F},
      {model_options("wav2vec2-large", 2), "wav2vec2", 1e-4F},
      {model_options("hubert", 3, "f32", {"--no-normalize", "--no-conv-bias", "--pad-token-id", "4"}), "hubert", 1e-4F},
      {model_options("data2vec", 4), "data2vec", 1e-4F},
      // Half-precision weights: ggml rounds the activations to half precision too.
      {model_options("wav2vec2-base", 5, "f16"), "wav2vec2", 3e-3F},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.options.variant + " " + c.options.type);
    const auto model = ctc_model(c.options);
    EngineProcess engine({"serve"});
    // The client always names the family "wav2vec2"; the reply names the file's own.
    const Json loaded = engine.call(load("asr", model, {{"backend", "wav2vec2"}, {"use_gpu", false}}));
    ASSERT_EQ(loaded["ok"], true) << loaded.dump();
    EXPECT_EQ(loaded["result"], Json({{"backend", c.backend}}));

    std::vector<float> values;
    const Json reply = ctc_logits(engine, speech(), values);
    ASSERT_EQ(reply["ok"], true) << reply.dump();
    const ReferenceLogits reference = reference_ctc_logits(model, speech(), dir_);
    const Json& result = reply["result"];
    EXPECT_EQ(result["frames"], reference.frames);
    EXPECT_EQ(result["vocab"], reference.vocab);
    EXPECT_EQ(result["blank_id"], c.options.extra.empty() ? 0 : 4);
    EXPECT_EQ(result["frame_duration_seconds"], 0.02);
    ASSERT_EQ(values.size(), reference.values.size());
    const auto [difference, magnitude] = max_difference(values, reference.values);
    EXPECT_GT(magnitude, 1.0F);
    EXPECT_LE(difference, c.tolerance * magnitude) << "largest difference " << difference << " of " << magnitude;
  }
}

TEST_F(CtcLogitsTest, LongAudioIsComputedInOverlappingWindows) {
  // 70 s are 3499 frames, more than one pass takes: two windows, each with context on the other's side.
  const auto model = ctc_model(model_options("wav2vec2-base", 6));
  std::vector<float> audio;
  while (audio.size() < 70 * 16000) {
    append(audio, speech());
    append(audio, silence(0.5));
  }
  audio.resize(70 * 16000);
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("asr", model, {{"threads", 4}}))["ok"], true);
  std::vector<float> values;
  const Json reply = ctc_logits(engine, audio, values);
  ASSERT_EQ(reply["ok"], true) << reply.dump();
  EXPECT_EQ(reply["result"]["frames"], 3499);
  const ReferenceLogits reference = reference_ctc_logits(model, audio, dir_);
  ASSERT_EQ(values.size(), reference.values.size());
  const auto [difference, magnitude] = max_difference(values, reference.values);
  EXPECT_LE(difference, 1e-4F * magnitude) << "largest difference " << difference << " of " << magnitude;
}

TEST_F(CtcLogitsTest, RepliesCarryExactlyTheAnnouncedLogits) {
  const auto model = ctc_model();
  EngineProcess engine({"serve"});
  EXPECT_EQ(error_detail(engine.call(request("ctc_logits", {{"pcm", {0.5}}}))), "ctc_model_not_loaded");
  ASSERT_EQ(engine.call(load("asr", model))["ok"], true);

  // A frame covers 400 samples and starts every 320: frames = (samples - 400) / 320 + 1.
  struct Case {
    std::size_t samples;
    std::int64_t frames;
  };
  for (const Case& c : std::vector<Case>{{400, 1}, {719, 1}, {720, 2}, {16000, 49}, {48000, 149}}) {
    const std::vector<float> audio = speech_samples(c.samples);
    std::vector<float> values;
    const Json reply = ctc_logits(engine, audio, values);
    ASSERT_EQ(reply["ok"], true) << c.samples << " " << reply.dump();
    const Json& result = reply["result"];
    EXPECT_EQ(result["frames"], c.frames) << c.samples;
    EXPECT_EQ(result["vocab"], 32);
    EXPECT_EQ(result["logits_f32le_bytes"], c.frames * 32 * 4);
    EXPECT_EQ(values.size(), static_cast<std::size_t>(c.frames * 32));
    EXPECT_TRUE(std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }));
    // The next reply is a clean line: no stale floats in between.
    EXPECT_EQ(engine.call(request("info"))["ok"], true);
  }

  // Samples as a JSON array give the same logits as the payload.
  const std::vector<float> second = speech_samples(16000);
  std::vector<float> from_payload;
  ctc_logits(engine, second, from_payload);
  const Json from_array = engine.call(request("ctc_logits", {{"pcm", second}}));
  ASSERT_EQ(from_array["ok"], true) << from_array.dump();
  EXPECT_EQ(engine.read_floats(from_payload.size()), from_payload);

  struct Failure {
    Json fields;
    std::string detail;
  };
  const std::vector<Failure> failures = {
      {{{"pcm", std::vector<float>(399, 0.1F)}}, "ctc_logits_failed"},  // shorter than one frame
      {{{"pcm", Json::array()}}, "invalid_pcm"},
      {Json::object(), "[json.exception.out_of_range.403] key 'pcm' not found"},
      {{{"pcm", {0.1, "x"}}}, "[json.exception.type_error.302] type must be number, but is string"},
  };
  for (const Failure& f : failures) {
    EXPECT_EQ(error_detail(engine.call(request("ctc_logits", f.fields))), f.detail) << f.fields.dump();
    // A failure is followed by no bytes: the next reply reads cleanly.
    EXPECT_EQ(engine.call(request("info"))["ok"], true);
  }

  // Another kind in the slot: the CTC operation is not available.
  ASSERT_EQ(engine.call(request("unload"))["ok"], true);
  ASSERT_EQ(engine.call(load("vad", silero_model()))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("ctc_logits", {{"pcm", second}}))), "ctc_model_not_loaded");
}

TEST_F(CtcLogitsTest, ModelsAreRoutedByFamilyAndCheckedWhenOpened) {
  EngineProcess engine({"serve"});
  const Json info = engine.call(request("info"))["result"];
  EXPECT_EQ(info["ctc_logits"], true);
  EXPECT_EQ(info["asr_backends"], "whisper,wav2vec2,hubert,data2vec");

  const auto data2vec = ctc_model(model_options("data2vec", 1));
  struct Case {
    std::filesystem::path model;
    Json backend;  // null: not sent
    std::string detail;  // "" for a successful load; then the reply's backend is `family`
    std::string family;
  };
  const std::vector<Case> cases = {
      {data2vec, nullptr, "", "data2vec"},
      {data2vec, "auto", "", "data2vec"},
      {data2vec, "hubert", "", "data2vec"},
      {data2vec, "whisper", "model_load_failed", ""},
      {data2vec, "parakeet", "backend_not_available:parakeet", ""},
      // A CTC family name with a file that is not a CTC model.
      {whisper_model(), "wav2vec2", "model_load_failed", ""},
      {gguf_model("qwen3-asr"), "wav2vec2", "model_load_failed", ""},
      // The family's name on a file without the model's tensors.
      {gguf_model("wav2vec2"), nullptr, "model_load_failed", ""},
  };
  for (const Case& c : cases) {
    Json fields = Json::object();
    if (!c.backend.is_null()) {
      fields["backend"] = c.backend;
    }
    const Json reply = engine.call(load("asr", c.model, fields));
    if (c.detail.empty()) {
      EXPECT_EQ(reply["result"], Json({{"backend", c.family}})) << c.model << " " << c.backend << reply.dump();
      ASSERT_EQ(engine.call(request("unload"))["ok"], true);
    } else {
      EXPECT_EQ(error_detail(reply), c.detail) << c.model << " " << c.backend;
    }
  }

  // Files that break the layout are refused with the reason on standard error.
  const auto log = dir_ / "engine.log";
  EngineProcess logged({"serve"}, log);
  const auto cut = dir_ / "cut.gguf";
  std::filesystem::copy_file(ctc_model(), cut);
  std::filesystem::resize_file(cut, std::filesystem::file_size(cut) - 64);
  EXPECT_EQ(error_detail(logged.call(load("asr", cut))), "model_load_failed");
  logged.close_input();
  EXPECT_EQ(logged.wait(), 0);
  const std::string text = read_file_text(log);
  EXPECT_NE(text.find("cannot open the CTC model"), std::string::npos) << text;
}

TEST_F(CtcLogitsTest, RecogniserOperationsOnACtcModel) {
  const auto model = ctc_model();
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load("asr", model))["ok"], true);
  const std::vector<float>& audio = speech();
  const Json payload = {{"pcm_f32le_bytes", audio.size() * 4}};

  // Without logit retention a transcription keeps no logits.
  Json fields = payload;
  const Json plain = engine.call(request("transcribe", fields), audio);
  ASSERT_EQ(plain["ok"], true) << plain.dump();
  EXPECT_EQ(plain["result"]["frames"], 0);
  EXPECT_EQ(plain["result"]["vocab"], 0);
  EXPECT_TRUE(plain["result"]["logits"].is_null());
  EXPECT_TRUE(plain["result"]["language"].is_null());
  const std::int64_t duration = static_cast<std::int64_t>(audio.size()) * 100 / 16000;
  for (const Json& segment : plain["result"]["segments"]) {
    std::string joined;
    for (const Json& word : segment["words"]) {
      EXPECT_LT(word["t0"].get<std::int64_t>(), word["t1"].get<std::int64_t>());
      EXPECT_LE(word["t1"].get<std::int64_t>(), duration);
      EXPECT_GT(word["p"].get<double>(), 0.0);
      EXPECT_LE(word["p"].get<double>(), 1.0);
      const std::string text = word["text"];
      EXPECT_EQ(text.find_first_of("|<> "), std::string::npos) << text;
      joined += joined.empty() ? text : " " + text;
    }
    EXPECT_EQ(segment["text"], joined);
  }

  // The switch the alignment client sends before every inference.
  EXPECT_EQ(engine.call(request("return_logits", {{"enabled", true}}))["result"], 0);
  const Json kept = engine.call(request("transcribe", payload), audio);
  ASSERT_EQ(kept["ok"], true);
  std::vector<float> values;
  ctc_logits(engine, audio, values);
  EXPECT_EQ(kept["result"]["frames"], static_cast<std::int64_t>(values.size() / 32));
  EXPECT_EQ(kept["result"]["vocab"], 32);
  EXPECT_EQ(kept["result"]["logits"].get<std::vector<float>>(), values);
  EXPECT_EQ(kept["result"]["segments"], plain["result"]["segments"]);
  EXPECT_EQ(engine.call(request("return_logits", {{"enabled", 0}}))["result"], 0);
  EXPECT_TRUE(engine.call(request("transcribe", payload), audio)["result"]["logits"].is_null());

  EXPECT_EQ(engine.call(request("hotwords", {{"text", ""}}))["result"], 0);
  EXPECT_EQ(error_detail(engine.call(request("hotwords", {{"text", "hello"}}))), "hotwords_not_supported:wav2vec2");
  EXPECT_EQ(engine.call(request("codec", {{"path", model.string()}}))["result"], -1);
  EXPECT_EQ(error_detail(engine.call(request("codec", {{"path", (dir_ / "none").string()}}))), "file_not_found:path");
}

}  // namespace
}  // namespace tessary::testing
