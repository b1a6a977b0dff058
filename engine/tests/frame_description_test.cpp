// `describe_frames` and `ocr` on the counting language model with a random vision projector: the frame
// checks in their order, the frame count, the token limit, grammars, and the one tightly packed frame of
// OCR.
#include <gtest/gtest.h>

#include "llama_fixture.hpp"

namespace tessary::testing {
namespace {

using FrameDescriptionTest = LlamaModelTest;

// A frame of `width` × `height` pixels whose `data` holds `count` bytes (all of them exact when count
// is -1), with `extra` keys.
Json frame(int width, int height, long count = -1, Json extra = Json::object()) {
  const int channels = extra.contains("channels") ? extra["channels"].get<int>() : 3;
  const long size = count >= 0 ? count : static_cast<long>(width) * height * channels;
  std::vector<int> data(static_cast<std::size_t>(size));
  for (std::size_t i = 0; i < data.size(); ++i) {
    data[i] = static_cast<int>((i * 37) % 256);
  }
  Json f = {{"width", width}, {"height", height}, {"data", data}};
  f.update(extra);
  return f;
}

Json frames(std::initializer_list<Json> list) { return Json(list); }

struct Case {
  std::string name;
  Json fields;
  std::string detail;
};

TEST_F(FrameDescriptionTest, FramesAreCheckedInOrder) {
  EngineProcess engine({"serve"});
  const Json loaded = engine.call(load_vision("lfm25vl", language_model()));
  ASSERT_EQ(loaded["result"], Json({{"dimension", 0}})) << loaded.dump();
  const Json fields = "summary: 'what happens'\n";
  const Json good = frame(2, 2);
  Json sixty_five = Json::array();
  for (int i = 0; i < 65; ++i) {
    sixty_five.push_back(good);
  }
  Json sixty_five_last_bad = sixty_five;
  sixty_five_last_bad[64] = frame(2, 2, 11);
  const std::vector<Case> cases = {
      {"no frames key", {{"fields_yaml", fields}}, "[json.exception.out_of_range.403] key 'frames' not found"},
      {"frames not an array", {{"frames", 3}, {"fields_yaml", fields}}, "[json.exception.type_error.302] type must be array, but is number"},
      {"no frame", {{"frames", Json::array()}, {"fields_yaml", fields}}, "invalid_frame_count"},
      {"65 frames", {{"frames", sixty_five}, {"fields_yaml", fields}}, "invalid_frame_count"},
      {"bad 65th frame", {{"frames", sixty_five_last_bad}, {"fields_yaml", fields}}, "invalid_frame_size"},
      {"no width", {{"frames", {{{"height", 2}, {"data", {1}}}}}, {"fields_yaml", fields}}, "[json.exception.out_of_range.403] key 'width' not found"},
      {"one channel", {{"frames", frames({frame(2, 2, 4, {{"channels", 1}})})}, {"fields_yaml", fields}}, "invalid_frame"},
      {"five channels", {{"frames", frames({frame(2, 2, 20, {{"channels", 5}})})}, {"fields_yaml", fields}}, "invalid_frame"},
      {"width 0", {{"frames", frames({frame(0, 2, 0)})}, {"fields_yaml", fields}}, "invalid_frame"},
      {"height 32769", {{"frames", frames({frame(1, 32769, 0)})}, {"fields_yaml", fields}}, "invalid_frame"},
      // The size is checked before the data is looked at.
      {"width 0, data not an array", {{"frames", {{{"width", 0}, {"height", 2}, {"data", "x"}}}}, {"fields_yaml", fields}}, "invalid_frame"},
      {"data not an array", {{"frames", {{{"width", 2}, {"height", 2}, {"data", "x"}}}}, {"fields_yaml", fields}}, "[json.exception.type_error.302] type must be array, but is string"},
      {"data holds a text", {{"frames", {{{"width", 1}, {"height", 1}, {"data", {1, "x", 3}}}}}, {"fields_yaml", fields}}, "[json.exception.type_error.302] type must be number, but is string"},
      {"11 bytes", {{"frames", frames({frame(2, 2, 11)})}, {"fields_yaml", fields}}, "invalid_frame_size"},
      {"13 bytes", {{"frames", frames({frame(2, 2, 13)})}, {"fields_yaml", fields}}, "invalid_frame_size"},
      {"stride below a row", {{"frames", frames({frame(2, 2, 10, {{"stride", 5}})})}, {"fields_yaml", fields}}, "invalid_frame_size"},
      {"huge stride", {{"frames", frames({frame(2, 2, 12, {{"stride", 4611686018427387904LL}})})}, {"fields_yaml", fields}}, "invalid_frame_size"},
      {"byte above 255", {{"frames", {{{"width", 1}, {"height", 1}, {"data", {1, 256, 3}}}}}, {"fields_yaml", fields}}, "invalid_frame_data"},
      {"negative byte", {{"frames", {{{"width", 1}, {"height", 1}, {"data", {1, -1, 3}}}}}, {"fields_yaml", fields}}, "invalid_frame_data"},
      // The first bad frame decides.
      {"bad size before bad channels", {{"frames", frames({frame(2, 2, 11), frame(2, 2, 4, {{"channels", 1}})})}, {"fields_yaml", fields}}, "invalid_frame_size"},
      {"no fields", {{"frames", frames({good})}}, "[json.exception.out_of_range.403] key 'fields_yaml' not found"},
      {"max_tokens 0", {{"frames", frames({good})}, {"fields_yaml", fields}, {"max_tokens", 0}}, "invalid_max_tokens"},
      {"max_tokens 32769", {{"frames", frames({good})}, {"fields_yaml", fields}, {"max_tokens", 32769}}, "invalid_max_tokens"},
      {"grammar that does not parse", {{"frames", frames({good})}, {"fields_yaml", fields}, {"grammar", "root ::= ("}}, "invalid_grammar"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_detail(engine.call(request("describe_frames", c.fields))), c.detail) << c.name;
  }
}

TEST_F(FrameDescriptionTest, DescribesFramesReproduciblyAndFollowsTheGrammar) {
  EngineProcess engine({"serve"});
  ASSERT_EQ(engine.call(load_vision("lfm25vl", language_model()))["ok"], true);
  // A padded frame: stride 8 for two RGB pixels a row, 16 bytes for two rows.
  const Json padded = frame(2, 2, 16, {{"stride", 8}});
  const Json rgba = frame(40, 30, -1, {{"channels", 4}});
  const Json ask = {{"frames", frames({padded, rgba, frame(64, 48)})},
                    {"fields_yaml", "summary: 'what happens'\nscene: 'where'\n"},
                    {"max_tokens", 12}};
  const Json first = engine.call(request("describe_frames", ask));
  ASSERT_EQ(first["ok"], true) << first.dump();
  EXPECT_FALSE(first["result"].get<std::string>().empty());
  EXPECT_EQ(engine.call(request("describe_frames", ask))["result"], first["result"]);

  // The grammar decides the answer's form, and generation ends where the grammar does.
  Json constrained = ask;
  constrained["grammar"] = "root ::= \"{\\\"scene\\\": \\\"\" (\"office\" | \"street\") \"\\\"}\"\n";
  constrained["max_tokens"] = 64;
  const Json answer = engine.call(request("describe_frames", constrained));
  ASSERT_EQ(answer["ok"], true) << answer.dump();
  const std::string text = answer["result"];
  EXPECT_TRUE(text == "{\"scene\": \"office\"}" || text == "{\"scene\": \"street\"}") << text;

  // A field list that holds the engine's frame marker is still one frame.
  Json marker = ask;
  marker["frames"] = frames({padded});
  marker["fields_yaml"] = "summary: '<__frame__>'\n";
  EXPECT_EQ(engine.call(request("describe_frames", marker))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("ocr", {{"frames", frames({padded})}}))), "unsupported_operation");
}

TEST_F(FrameDescriptionTest, OcrTakesExactlyOneTightlyPackedFrame) {
  EngineProcess engine({"serve"});
  // OCR asks for up to 4096 tokens; this model ends after the line feed that closes the prompt.
  ASSERT_EQ(engine.call(load_vision("ocr", line_ending_language_model()))["ok"], true);
  const std::vector<Case> cases = {
      {"no frame", {{"frames", Json::array()}}, "invalid_frame_count"},
      {"bad frame", {{"frames", frames({frame(2, 2, 11)})}}, "invalid_frame_size"},
      {"padded rows", {{"frames", frames({frame(2, 2, 16, {{"stride", 8}})})}}, "invalid_ocr_frame"},
      {"two frames", {{"frames", frames({frame(2, 2), frame(2, 2)})}}, "invalid_ocr_frame"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(error_detail(engine.call(request("ocr", c.fields))), c.detail) << c.name;
  }
  const Json read = engine.call(request("ocr", {{"frames", frames({frame(48, 16, -1, {{"stride", 144}})})}}));
  ASSERT_EQ(read["ok"], true) << read.dump();
  EXPECT_EQ(engine.call(request("ocr", {{"frames", frames({frame(48, 16)})}}))["result"], read["result"]);
  EXPECT_EQ(engine.call(request("ocr", {{"frames", frames({frame(12, 10, -1, {{"channels", 4}})})}}))["ok"], true);
  EXPECT_EQ(error_detail(engine.call(request("describe_frames", {{"frames", frames({frame(2, 2)})}, {"fields_yaml", "a: 'b'"}}))),
            "unsupported_operation");
}

TEST_F(FrameDescriptionTest, VisionKindsNeedAProjectorThatFits) {
  EngineProcess engine({"serve"});
  for (const std::string kind : {"lfm25vl", "ocr"}) {
    EXPECT_EQ(error_detail(engine.call(load(kind, language_model()))), "[json.exception.out_of_range.403] key 'mmproj' not found");
    EXPECT_EQ(error_detail(engine.call(load(kind, language_model(), {{"mmproj", (dir_ / "none.gguf").string()}}))),
              "file_not_found:mmproj");
    EXPECT_EQ(error_detail(engine.call(load(kind, language_model(), {{"mmproj", not_a_model().string()}}))),
              "model_load_failed");
    // A projector whose output does not match the language model's width is refused.
    const auto narrow = dir_ / "narrow.gguf";
    ProjectorShape shape;
    shape.text_embd = 48;
    write_vision_projector(narrow, shape, 3);
    EXPECT_EQ(error_detail(engine.call(load(kind, language_model(), {{"mmproj", narrow.string()}}))), "model_load_failed");
  }
  EXPECT_EQ(error_detail(engine.call(request("describe_frames"))), "model_not_loaded");
}

}  // namespace
}  // namespace tessary::testing
