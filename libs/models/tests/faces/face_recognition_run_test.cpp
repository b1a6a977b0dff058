// The face recognition run of one video against a real vector database, with a scripted face pass in
// place of the engine: keyframe order, refusals before the pass, errors passed through unchanged and
// the face index left alone when anything before the replacement fails.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "faces/face_test_support.hpp"
#include "veltra/models/faces/face_recognition_run.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::run_script;

constexpr std::int64_t kVideo = 12;
constexpr std::int64_t kOtherVideo = 13;

// A face pass that records what it was given and answers with a fixed result.
struct ScriptedFacePass {
  base::Result<VideoFacePass> answer = VideoFacePass{};
  std::optional<std::vector<VideoKeyframePosition>> seen;
  int calls = 0;

  VideoFacePassRunner runner() {
    return [this](std::span<const VideoKeyframePosition> keyframes) -> base::Result<VideoFacePass> {
      ++calls;
      seen.emplace(keyframes.begin(), keyframes.end());
      return answer;
    };
  }
};

class VideoFaceRecognition : public testing::FaceDatabaseTest {
 protected:
  void SetUp() override {
    FaceDatabaseTest::SetUp();
    use_dimension(4);
  }
  // Keyframe `id` of `shot_id` at `timestamp_ms`; its pts is timestamp_ms * 1000 + id, so the listed
  // order names the keyframes.
  void add_keyframe(std::int64_t id, std::int64_t shot_id, std::string_view position, std::int64_t timestamp_ms) {
    auto added = db().execute(
        "INSERT INTO keyframes (id, video_id, shot_id, sample_position, pts, timestamp_ms, thumbnail_path) "
        "SELECT ?, video_id, id, ?, ?, ?, 'k.jpg' FROM shots WHERE id = ?",
        id, position, timestamp_ms * 1000 + id, timestamp_ms, shot_id);
    ASSERT_TRUE(added) << added.error().message;
  }
};

TEST_F(VideoFaceRecognition, KeyframesAreListedByShotIndexThenTimeThenId) {
  const std::int64_t shot2 = add_shot(kVideo, 2);
  const std::int64_t shot0 = add_shot(kVideo, 0);
  add_shot(kVideo, 1);  // no keyframes
  const std::int64_t chapter = add_shot(kVideo, -3, "chapter");
  const std::int64_t other = add_shot(kOtherVideo, 0);
  add_keyframe(50, shot2, "end", 9'000);
  add_keyframe(40, shot2, "start", 8'000);
  add_keyframe(31, shot0, "middle", 500);
  add_keyframe(30, shot0, "start", 500);
  add_keyframe(20, chapter, "middle", 100);
  add_keyframe(60, other, "start", 0);
  auto positions = list_video_keyframe_positions(db(), kVideo);
  ASSERT_TRUE(positions) << positions.error().message;
  // Equal times: the lower keyframe id first.
  const std::vector<VideoKeyframePosition> expected = {
      {-3, 100'020, 100}, {0, 500'030, 500}, {0, 500'031, 500}, {2, 8'000'040, 8'000}, {2, 9'000'050, 9'000},
  };
  EXPECT_EQ(*positions, expected);

  auto none = list_video_keyframe_positions(db(), 99);
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_TRUE(none->empty());

  run_script(db(), "DROP TABLE keyframes;");
  auto failed = list_video_keyframe_positions(db(), kVideo);
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, "Failed to persist video shot vectors: no such table: keyframes");
}

TEST_F(VideoFaceRecognition, StoresWhatThePassFoundAndReportsItsCounts) {
  const std::int64_t shot0 = add_shot(kVideo, 0);
  const std::int64_t shot1 = add_shot(kVideo, 1);
  add_keyframe(1, shot0, "start", 1'000);
  add_keyframe(2, shot1, "start", 2'000);
  ScriptedFacePass pass;
  pass.answer = VideoFacePass{{face(0, {1.0F, 0.0F, 0.0F, 0.0F}, 0, 1), face(1, {0.0F, 1.0F, 0.0F, 0.0F}, 1, 2),
                               face(1, {0.0F, 1.0F, 1.0F, 0.0F}, 1, 3)},
                              2};
  auto counts = recognize_video_faces(db(), kVideo, pass.runner());
  ASSERT_TRUE(counts) << counts.error().message;
  EXPECT_EQ(*counts, (VideoFaceRecognitionCounts{3, 2}));
  EXPECT_EQ(pass.calls, 1);
  EXPECT_EQ(pass.seen, (std::vector<VideoKeyframePosition>{{0, 1'000'001, 1'000}, {1, 2'000'002, 2'000}}));
  EXPECT_EQ(face_rows(kVideo).size(), 3u);
  EXPECT_EQ(count("face_embeddings"), 3);

  // A video without shots: the pass sees no keyframes, finds nothing, and the index is cleared.
  ScriptedFacePass empty;
  auto cleared = recognize_video_faces(db(), kOtherVideo, empty.runner());
  ASSERT_TRUE(cleared) << cleared.error().message;
  EXPECT_EQ(*cleared, (VideoFaceRecognitionCounts{0, 0}));
  EXPECT_EQ(empty.seen, std::vector<VideoKeyframePosition>{});

  // Recognising the first video again without faces clears its index too.
  run_script(db(), "DELETE FROM keyframes;");
  auto again = recognize_video_faces(db(), kVideo, empty.runner());
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, (VideoFaceRecognitionCounts{0, 0}));
  EXPECT_EQ(count("face_occurrences"), 0);
  EXPECT_EQ(count("face_embeddings"), 0);
}

TEST_F(VideoFaceRecognition, FailuresPassThroughUnchangedAndKeepThePreviousIndex) {
  const std::int64_t shot0 = add_shot(kVideo, 0);
  add_keyframe(1, shot0, "start", 1'000);
  ScriptedFacePass first;
  first.answer = VideoFacePass{{face(0, {1.0F, 0.0F, 0.0F, 0.0F})}, 1};
  ASSERT_TRUE(recognize_video_faces(db(), kVideo, first.runner()));
  const auto before = database_snapshot(db());

  struct Case {
    const char* name;
    std::int64_t video;
    base::Result<VideoFacePass> answer;
    int calls;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"video 0", 0, VideoFacePass{}, 0, "Failed to persist video shot vectors: video_id must be greater than zero"},
      {"pass error", kVideo, base::fail("Failed to extract a video frame from a.mp4 at 1s: boom"), 1,
       "Failed to extract a video frame from a.mp4 at 1s: boom"},
      {"face on an unknown shot", kVideo, VideoFacePass{{face(0, {0.0F, 1.0F, 0.0F, 0.0F}), face(7, {0.0F, 1.0F, 0.0F, 0.0F})}, 1}, 1,
       "Face vector database operation failed: shot 7 does not belong to video 12"},
      {"face of another dimension", kVideo, VideoFacePass{{face(0, {0.0F, 1.0F})}, 1}, 1,
       "Stored face vectors use 4 dimensions but the current AuraFace model outputs 2; rebuild the face index before "
       "changing dimensions"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedFacePass pass;
    pass.answer = c.answer;
    auto counts = recognize_video_faces(db(), c.video, pass.runner());
    ASSERT_FALSE(counts);
    EXPECT_EQ(counts.error().message, c.error);
    EXPECT_EQ(pass.calls, c.calls);
    EXPECT_EQ(database_snapshot(db()), before);
  }
}

}  // namespace
}  // namespace veltra::models
