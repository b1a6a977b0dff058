// The shots of an indexed workspace video against real workspace and vector databases: listing,
// marking and unmarking highlights (all or nothing), the search with a stand-in text embedder, and the
// clean-up of frame text.
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/core/workspace_media/video_shots.hpp"
#include "workspace_media_fixture.hpp"

namespace veltra::core {
namespace {

std::vector<float> direction(float angle) {
  std::vector<float> v(models::keyframe_gemma_embedding_dimension, 0.0F);
  v[0] = std::cos(angle);
  v[1] = std::sin(angle);
  return v;
}

// Answers a fixed vector, or fails or throws, and remembers what it was asked.
class FakeEmbedder : public TextEmbedder {
 public:
  enum class Mode { answer, fail, throw_error };
  Mode mode = Mode::answer;
  std::vector<float> vector = direction(0.0F);
  std::vector<std::string> texts;
  base::Result<std::vector<float>> embed_text(std::string_view model_file, std::string_view text) override {
    texts.push_back(std::string(model_file) + " :: " + std::string(text));
    if (mode == Mode::fail) return base::fail("model exploded");
    if (mode == Mode::throw_error) throw std::runtime_error("worker died");
    return vector;
  }
};

class VideoShots : public testing::WorkspaceMediaTest {
 protected:
  void SetUp() override {
    WorkspaceMediaTest::SetUp();
    add_media(10, "a.mp4", "completed");
    add_media(11, "b.mp4", "completed");
    add_media(12, "pending.mp4", "indexing");
    auto registered = base::ensure_sqlite_vec_extension();
    ASSERT_TRUE(registered) << registered.error().message;
    auto vectors = resolve_workspace_vector_db_path(folder_.string());
    ASSERT_TRUE(vectors) << vectors.error().message;
    vector_database_ = *vectors;
    auto prepared = base::prepare_database(vector_database_, base::VECTOR_SCHEMA_SQL);
    ASSERT_TRUE(prepared) << prepared.error().message;
    vectors_.emplace(base::testing::open_or_die(vector_database_));
    // Video 10: shots 0..2 at 0, 0.3 and 1.2 radians from the query; video 11: one shot.
    write_shots(10, {0.3F, 0.0F, 1.2F});
    write_shots(11, {0.0F});
    base::testing::run_script(*vectors_,
                              "UPDATE shots SET ocr_text = '  Opening title  ', summary = 'a summary' "
                              "WHERE video_id = 10 AND shot_index = 0");
  }

  void write_shots(std::int64_t video, const std::vector<float>& angles) {
    std::vector<models::VideoShotInput> shots;
    std::vector<models::VideoKeyframeInput> keyframes;
    for (std::size_t i = 0; i < angles.size(); ++i) {
      const auto index = static_cast<std::int64_t>(i);
      shots.push_back({"scene", index, index * 1000000, (index + 1) * 1000000, index * 1000, (index + 1) * 1000});
      keyframes.push_back({"middle", fmt::format("/t/{}-{}.jpg", video, i), direction(angles[i]), index,
                           index * 1000000 + 500000, index * 1000 + 500});
    }
    auto replaced = models::replace_video_shots(*vectors_, video, shots, keyframes,
                                                [](base::Connection&, std::int64_t) -> base::Result<void> { return {}; });
    ASSERT_TRUE(replaced) << replaced.error().message;
  }

  std::int32_t shot_id(std::int64_t video, std::int64_t index) {
    return static_cast<std::int32_t>(base::testing::query_int(
        *vectors_, fmt::format("SELECT id FROM shots WHERE video_id = {} AND shot_index = {}", video, index)));
  }
  std::int64_t highlighted_count() {
    return base::testing::query_int(*vectors_, "SELECT COUNT(*) FROM shots WHERE is_highlighted = 1");
  }

  std::filesystem::path vector_database_;
  std::optional<base::Connection> vectors_;
};

TEST_F(VideoShots, ListsTheIndexedVideosShotsAndNothingForOtherPaths) {
  auto shots = list_workspace_video_shots(app_database_, workspace_.id, "a.mp4");
  ASSERT_TRUE(shots) << shots.error().message;
  ASSERT_EQ(shots->size(), 3u);
  EXPECT_EQ(shots->at(0).shot_index, 0);
  EXPECT_EQ(shots->at(0).summary, "a summary");
  EXPECT_EQ(shots->at(0).thumbnail_path, "/t/10-0.jpg");
  EXPECT_EQ(shots->at(2).start_ms, 2000);
  for (std::string_view path : {"pending.mp4", "A.mp4", "missing.mp4"}) {
    auto none = list_workspace_video_shots(app_database_, workspace_.id, path);
    ASSERT_TRUE(none) << none.error().message;
    EXPECT_TRUE(none->empty()) << path;
  }
}

TEST_F(VideoShots, MarkingAndUnmarkingChangeDistinctShotsOfTheVideoOnly) {
  const std::int32_t first = shot_id(10, 0);
  const std::int32_t second = shot_id(10, 1);
  const std::int32_t foreign = shot_id(11, 0);

  auto none = set_workspace_video_shots_highlighted(app_database_, workspace_.id, "a.mp4", {}, true);
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_EQ(*none, 0);

  const std::vector<std::int32_t> twice = {first, first};
  auto once = set_workspace_video_shots_highlighted(app_database_, workspace_.id, "a.mp4", twice, true);
  ASSERT_TRUE(once) << once.error().message;
  EXPECT_EQ(*once, 1);
  EXPECT_EQ(highlighted_count(), 1);

  // A shot of another video rolls the whole call back.
  const std::vector<std::int32_t> mixed = {second, foreign};
  auto refused = set_workspace_video_shots_highlighted(app_database_, workspace_.id, "a.mp4", mixed, true);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, fmt::format("Shot {} does not belong to video 10.", foreign));
  EXPECT_EQ(highlighted_count(), 1);

  const std::vector<std::int32_t> both = {first, second};
  auto unmarked = set_workspace_video_shots_highlighted(app_database_, workspace_.id, "a.mp4", both, false);
  ASSERT_TRUE(unmarked) << unmarked.error().message;
  EXPECT_EQ(*unmarked, 2);
  EXPECT_EQ(highlighted_count(), 0);

  const std::vector<std::int32_t> zero = {0};
  auto invalid = set_workspace_video_shots_highlighted(app_database_, workspace_.id, "a.mp4", zero, true);
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message, "Every shot ID must be greater than zero.");

  for (bool highlighted : {true, false}) {
    auto not_indexed = set_workspace_video_shots_highlighted(app_database_, workspace_.id, "pending.mp4", {}, highlighted);
    ASSERT_FALSE(not_indexed);
    EXPECT_EQ(not_indexed.error().message, "Index this video before highlighting its shots.");
  }
}

TEST_F(VideoShots, SearchRanksTheVideosShotsWithinTheDistanceBestFirst) {
  FakeEmbedder embedder;
  auto found = search_workspace_video_shots(app_database_, workspace_.id, "a.mp4", "  a sunset  ", &embedder);
  ASSERT_TRUE(found) << found.error().message;
  // 1.2 radians is a cosine distance of 0.64: beyond 0.6. Video 11's equal shot is not searched.
  ASSERT_EQ(found->size(), 2u);
  EXPECT_EQ(found->at(0).shot_index, 1);
  EXPECT_EQ(found->at(1).shot_index, 0);
  ASSERT_EQ(embedder.texts.size(), 1u);
  EXPECT_EQ(embedder.texts[0], "embeddinggemma-2-Q8_0.gguf :: task: search result | query: a sunset");

  auto unindexed = search_workspace_video_shots(app_database_, workspace_.id, "pending.mp4", "a sunset", &embedder);
  ASSERT_TRUE(unindexed);
  EXPECT_TRUE(unindexed->empty());
  EXPECT_EQ(embedder.texts.size(), 1u);
}

TEST_F(VideoShots, SearchFailuresSayWhatFailed) {
  FakeEmbedder embedder;
  struct Case {
    std::string query;
    FakeEmbedder::Mode mode;
    std::vector<float> vector;
    TextEmbedder* embedder;
    std::string error;
  };
  const Case cases[] = {
      {" \t\u3000", FakeEmbedder::Mode::answer, direction(0), &embedder, "Enter some text to search the shots."},
      {"q", FakeEmbedder::Mode::fail, direction(0), &embedder, "Failed to embed the shot search query: model exploded"},
      {"q", FakeEmbedder::Mode::throw_error, direction(0), &embedder,
       "The shot search stopped unexpectedly: worker died. Please retry."},
      {"q", FakeEmbedder::Mode::answer, direction(0), nullptr,
       "Failed to embed the shot search query: text embedding is not available in this build yet"},
      {"q", FakeEmbedder::Mode::answer, std::vector<float>(3, 1.0F), &embedder,
       "Failed to search the video's shots: Failed to persist video shot vectors: invalid query embedding "
       "dimensions=3"},
  };
  for (const Case& c : cases) {
    embedder.mode = c.mode;
    embedder.vector = c.vector;
    auto found = search_workspace_video_shots(app_database_, workspace_.id, "a.mp4", c.query, c.embedder);
    ASSERT_FALSE(found) << c.error;
    EXPECT_EQ(found.error().message, c.error);
  }
}

TEST(ShotSearchRequest, ChecksTheVideoTheQueryAndTheLimit) {
  base::set_process_locale("en");
  EXPECT_TRUE(validate_shot_search_request(1, "q", 1));
  EXPECT_TRUE(validate_shot_search_request(1, "q", 200));
  EXPECT_EQ(validate_shot_search_request(0, "q", 50).error().message,
            "The video to search has no valid ID. Index the video again.");
  EXPECT_EQ(validate_shot_search_request(1, "q", 201).error().message,
            "The shot search limit must be between 1 and 200.");
  EXPECT_EQ(validate_shot_search_request(1, "q", 0).error().message,
            "The shot search limit must be between 1 and 200.");
  EXPECT_TRUE(is_embedding_gemma_model("EmbeddingGemma-2-x.gguf"));
  EXPECT_FALSE(is_embedding_gemma_model("embeddinggemma-3.gguf"));
  EXPECT_EQ(shot_search_query_text("other.gguf", "q"), "q");
}

TEST(ShotOcrText, KeepsPlainTextAndDropsLeakedReplies) {
  const std::string eighty(80, 'x');
  const std::string fifty_chinese = [] {
    std::string s;
    for (int i = 0; i < 60; ++i) s += "字";
    return s;
  }();
  struct Case {
    std::optional<std::string> stored;
    std::optional<std::string> shown;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt},
      {"  \n ", std::nullopt},
      {"  EXIT Sign ", "EXIT Sign"},
      {eighty, std::string(50, 'x')},
      {fifty_chinese, fifty_chinese.substr(0, 50 * 3)},
      {"```json", std::nullopt},
      {"See This JSON Object", std::nullopt},
      {R"({"summary": "a", "scene": "b"})", std::nullopt},
      {R"({"Summary": "a", "SCENE": "b"})", std::nullopt},
      {R"({"summary": "only one field"})", R"({"summary": "only one field"})"},
      {"summary and scene without braces", "summary and scene without braces"},
      // The clean-up looks at the kept 50 characters only.
      {std::string(48, 'a') + R"({"summary": "a", "scene": "b"})", std::string(48, 'a') + "{\""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clean_shot_ocr_text(c.stored), c.shown) << c.stored.value_or("<none>");
  }
}

}  // namespace
}  // namespace veltra::core
