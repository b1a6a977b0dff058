// The engine protocol over real pipes: envelopes and their key order, the float format, ids, JSON
// errors, payload framing and what happens when a request leaves its payload unread.
#include <signal.h>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine_process.hpp"
#include "veltra/base/text/unicode.hpp"

namespace tessary::testing {
namespace {

std::string raw_call(EngineProcess& engine, const std::string& bytes) {
  EXPECT_TRUE(engine.write_bytes(bytes));
  return engine.read_line().value_or("<end of output>");
}

TEST(ProtocolTest, RepliesAreCompactWithKeysInByteOrder) {
  EngineProcess engine({"serve"});
  EXPECT_EQ(raw_call(engine, R"({"op":"unload","id":{"b":1,"a":[true,null]},"version":1})" "\n"),
            R"({"id":{"a":[true,null],"b":1},"ok":true,"result":null,"version":1})");
  EXPECT_EQ(raw_call(engine, R"({"op":"model_op","id":"x","version":1})" "\n"),
            R"({"error":{"code":"engine_error","detail":"model_not_loaded"},"id":"x","ok":false,"version":1})");
  EXPECT_EQ(raw_call(engine, R"({"version":1,"id":3,"op":"info"})" "\n"),
            R"({"id":3,"ok":true,"result":{"asr_backends":"whisper,wav2vec2,hubert,data2vec","asr_dflash":false,"asr_language_tags":true,)"
            R"("backend":"cpu","binary_f32le":1,"ctc_logits":true,"ffmpeg":false,"protocol":1,"text_translation":true},"version":1})");
  // A carriage return before the line feed is JSON white space.
  EXPECT_EQ(raw_call(engine, "{\"version\":1,\"id\":4,\"op\":\"unload\"}\r\n"),
            R"({"id":4,"ok":true,"result":null,"version":1})");
}

TEST(ProtocolTest, EnvelopeErrorsKeepTheIdAsFarAsItWasRead) {
  EngineProcess engine({"serve"});
  struct Case {
    std::string line;
    std::string detail_prefix;
    Json id;
  };
  const std::vector<Case> cases = {
      {"", "[json.exception.parse_error.101]", nullptr},
      {"{\"version\":1,", "[json.exception.parse_error.101]", nullptr},
      {"[]", "invalid_request", nullptr},
      {"42", "invalid_request", nullptr},
      {R"({"version":2,"id":7,"op":"info"})", "protocol_version", 7},
      {R"({"id":8,"op":"info"})", "protocol_version", 8},
      {R"({"version":"1","id":9,"op":"info"})", "[json.exception.type_error.302] type must be number, but is string", 9},
      {R"({"version":1,"id":"a"})", "[json.exception.out_of_range.403] key 'op' not found", "a"},
      {R"({"version":1,"id":[1],"op":5})", "[json.exception.type_error.302] type must be string, but is number", Json::array({1})},
      {R"({"version":1,"op":"Info"})", "model_not_loaded", nullptr},
  };
  for (const Case& c : cases) {
    const Json reply = Json::parse(raw_call(engine, c.line + "\n"));
    EXPECT_EQ(reply["ok"], false) << c.line;
    EXPECT_EQ(reply["version"], 1) << c.line;
    EXPECT_EQ(reply["error"]["code"], "engine_error") << c.line;
    EXPECT_TRUE(error_detail(reply).starts_with(c.detail_prefix)) << c.line << " -> " << error_detail(reply);
    EXPECT_EQ(reply["id"], c.id) << c.line;
  }
  // The loop went on after every one of them.
  EXPECT_EQ(engine.call(request("info"))["ok"], true);
}

TEST(ProtocolTest, RepliesToGarbledLinesAreValidUtf8Json) {
  EngineProcess engine({"serve"});
  // Ill-formed UTF-8 where a value, a key or a bare word stands; the parser's message quotes the
  // bytes it last read, which the reply carries replaced by U+FFFD.
  const std::vector<std::string> lines = {
      "\xff garbage",
      "{\"op\":\"\xff\xfe\"}",
      "{\"version\":1,\"id\":\"\xc3\x28\",\"op\":\"info\"}",
      "{\"version\":1,\"\xe2\x82\":1,\"op\":\"info\"}",
      "{\"op\":\"x\xff\"",
      "\xc0\xaf",
      "{\"version\":1,\"op\":\"\xed\xa0\x80\"}",
      "{\"version\":1,\"id\":\"\\udc00\",\"op\":\"info\"}",
  };
  for (const std::string& line : lines) {
    const std::string reply = raw_call(engine, line + "\n");
    EXPECT_TRUE(veltra::base::is_valid_utf8(reply)) << reply;
    const Json parsed = Json::parse(reply, nullptr, false);
    ASSERT_FALSE(parsed.is_discarded()) << reply;
    EXPECT_EQ(parsed["ok"], false) << reply;
  }
  EXPECT_EQ(engine.call(request("info"))["ok"], true);
}

TEST(ProtocolTest, LastLineWithoutLineFeedIsAnswered) {
  EngineProcess engine({"serve"});
  ASSERT_TRUE(engine.write_bytes(R"({"version":1,"id":5,"op":"unload"})"));
  engine.close_input();
  EXPECT_EQ(engine.read_line(), R"({"id":5,"ok":true,"result":null,"version":1})");
  EXPECT_FALSE(engine.read_line().has_value());
  EXPECT_EQ(engine.wait(), 0);
}

TEST(ProtocolTest, NumbersKeepTheirFormat) {
  EngineProcess engine({"serve"});
  // Ids come back exactly as sent: integers as integers, doubles in their shortest round-trip text.
  EXPECT_EQ(raw_call(engine, R"({"version":1,"id":0.1,"op":"unload"})" "\n"),
            R"({"id":0.1,"ok":true,"result":null,"version":1})");
  EXPECT_EQ(raw_call(engine, R"({"version":1,"id":1e300,"op":"unload"})" "\n"),
            R"({"id":1e+300,"ok":true,"result":null,"version":1})");
  EXPECT_EQ(raw_call(engine, R"({"version":1,"id":18446744073709551615,"op":"unload"})" "\n"),
            R"({"id":18446744073709551615,"ok":true,"result":null,"version":1})");
  EXPECT_EQ(raw_call(engine, R"({"version":1,"id":-2.50,"op":"unload"})" "\n"),
            R"({"id":-2.5,"ok":true,"result":null,"version":1})");
  // A floating-point version is cut towards zero.
  EXPECT_EQ(Json::parse(raw_call(engine, R"({"version":1.9,"id":1,"op":"unload"})" "\n"))["ok"], true);
}

// A request whose payload framing fails, and whether the engine goes on afterwards.
struct FramingCase {
  std::string name;
  Json size;
  std::string detail;
};

TEST(ProtocolTest, BadPayloadSizesEndTheEngineAfterTheReply) {
  const std::vector<FramingCase> cases = {
      {"zero", 0, "invalid_f32_frame_size"},
      {"not a multiple of 4", 6, "invalid_f32_frame_size"},
      {"above 256 MiB", 268435460, "invalid_f32_frame_size"},
      {"negative", -4, "invalid_f32_frame_size"},
      {"float", 4.0, "invalid_f32_frame_size"},
      {"string", "4", "invalid_f32_frame_size"},
      {"null", nullptr, "invalid_f32_frame_size"},
      {"huge unsigned", std::numeric_limits<std::uint64_t>::max(), "invalid_f32_frame_size"},
  };
  for (const FramingCase& c : cases) {
    EngineProcess engine({"serve"});
    Json r = request("vad", {{"id", 11}});
    r["pcm_f32le_bytes"] = c.size;
    const Json reply = engine.call(r);
    EXPECT_EQ(error_detail(reply), c.detail) << c.name;
    EXPECT_EQ(reply["id"], 11) << c.name;
    // Whatever follows is never read: the engine has ended.
    (void)engine.send(request("info", {{"id", 12}}));
    EXPECT_FALSE(engine.read_line().has_value()) << c.name;
    EXPECT_EQ(engine.wait(), 0) << c.name;
  }
}

TEST(ProtocolTest, PayloadLeftUnreadOrRefusedEndsTheEngine) {
  const std::vector<float> samples(100, 0.25F);
  {
    // Refused before the payload is read: the position in the input is lost.
    EngineProcess engine({"serve"});
    // The engine may be gone before the payload is written, so the write's outcome is not checked.
    (void)engine.send(request("info", {{"version", 2}, {"pcm_f32le_bytes", 400}}), samples);
    EXPECT_EQ(error_detail(Json::parse(engine.read_line().value_or("null"))), "protocol_version");
    EXPECT_FALSE(engine.read_line().has_value());
    EXPECT_EQ(engine.wait(), 0);
  }
  {
    // Read completely, but one sample is not finite.
    EngineProcess engine({"serve"});
    std::vector<float> bad = samples;
    bad[50] = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(error_detail(engine.call(request("vad", {{"pcm_f32le_bytes", 400}}), bad)),
              "invalid_pcm");
    EXPECT_FALSE(engine.read_line().has_value());
    EXPECT_EQ(engine.wait(), 0);
  }
  {
    // Cut short by the end of input.
    EngineProcess engine({"serve"});
    ASSERT_TRUE(engine.send(request("vad", {{"id", 2}, {"pcm_f32le_bytes", 400}}),
                            std::span<const float>(samples).first(10)));
    engine.close_input();
    const Json reply = Json::parse(engine.read_line().value_or("null"));
    EXPECT_EQ(error_detail(reply), "truncated_f32_frame");
    EXPECT_EQ(reply["id"], 2);
    EXPECT_FALSE(engine.read_line().has_value());
    EXPECT_EQ(engine.wait(), 0);
  }
  {
    // A line that cannot be parsed but names a payload: its bytes must not be taken for requests.
    EngineProcess engine({"serve"});
    const std::string broken = R"({"version":1,"id":3,"op":"vad","pcm_f32le_bytes":400,})" "\n";
    ASSERT_TRUE(engine.write_bytes(broken));
    // Payload bytes that happen to contain a line that would parse as a request.
    ASSERT_TRUE(engine.write_bytes(R"({"version":1,"id":99,"op":"info"})" "\n"));
    const Json reply = Json::parse(engine.read_line().value_or("null"));
    EXPECT_TRUE(error_detail(reply).starts_with("[json.exception.parse_error")) << reply.dump();
    EXPECT_FALSE(engine.read_line().has_value());
    EXPECT_EQ(engine.wait(), 0);
  }
}

TEST(ProtocolTest, ValidPayloadIsConsumedAndTheLoopGoesOn) {
  EngineProcess engine({"serve"});
  const std::vector<float> samples(1000, 0.5F);
  // The payload belongs to a request that fails for another reason after it was read: the engine
  // stays in step and answers the next request.
  Json r = request("transcribe");
  r["pcm_f32le_bytes"] = samples.size() * 4;
  EXPECT_EQ(error_detail(engine.call(r, samples)), "model_not_loaded");
  EXPECT_EQ(engine.call(request("info", {{"id", 2}}))["id"], 2);
  // A payload with a `pcm` key as well: the payload wins (and `pcm` is never looked at).
  r["pcm"] = "not an array";
  r["op"] = "diarize";
  r["model"] = "/nonexistent";
  EXPECT_EQ(error_detail(engine.call(r, samples)), "file_not_found:model");
  EXPECT_EQ(engine.call(request("info", {{"id", 3}}))["id"], 3);
}

TEST(ProtocolTest, KilledEngineLeavesTheClientWithACleanEnd) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(request("info"))["ok"], true);
  // Mid-request: the line is sent and half of its payload, then the engine is killed.
  const std::vector<float> samples(1 << 20, 0.1F);
  Json r = request("vad", {{"id", 2}});
  r["pcm_f32le_bytes"] = samples.size() * 4;
  ASSERT_TRUE(engine.send(r, std::span<const float>(samples).first(samples.size() / 2)));
  ASSERT_EQ(::kill(engine.pid(), SIGKILL), 0);
  EXPECT_EQ(engine.wait(), 128 + SIGKILL);
  // The client sees the end of the reply stream (no partial reply) and a failing write.
  EXPECT_FALSE(engine.read_line().has_value());
  EXPECT_FALSE(engine.send(request("info", {{"id", 3}}), samples));
}

}  // namespace
}  // namespace tessary::testing
