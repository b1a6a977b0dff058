// The rules of face vectors and face rows: embedding validation at its boundaries, the JSON text
// form, centroid normalisation, the row and video-face checks, and the localised error.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/faces/face_embedding_rules.hpp"

namespace veltra::models {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr double kInfD = std::numeric_limits<double>::infinity();
constexpr double kNaND = std::numeric_limits<double>::quiet_NaN();
const float kEpsilon = std::numeric_limits<float>::epsilon();

std::string error_of(const base::Result<void>& result) { return result ? std::string("ok") : result.error().message; }

class FaceEmbeddingRules : public ::testing::Test {
 protected:
  void SetUp() override { base::set_process_locale("en"); }
};

TEST_F(FaceEmbeddingRules, EmbeddingsAreCheckedForLengthFinitenessAndZeroInThatOrder) {
  const float root_epsilon = std::sqrt(kEpsilon);
  struct Case {
    const char* name;
    std::vector<float> embedding;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"one element", {1.0F}, "ok"},
      {"longest", std::vector<float>(65'536, 0.5F), "ok"},
      {"empty", {}, "Face vector database operation failed: invalid face embedding dimension: 0"},
      {"one too long", std::vector<float>(65'537, kNaN),
       "Face vector database operation failed: invalid face embedding dimension: 65537"},
      {"NaN", {1.0F, kNaN}, "Face vector database operation failed: face embedding contains non-finite values"},
      {"infinity before zeros", {0.0F, -kInf}, "Face vector database operation failed: face embedding contains non-finite values"},
      {"zeros", {0.0F, 0.0F, -0.0F}, "Face vector database operation failed: face embedding cannot be a zero vector"},
      // The square of sqrt(eps) rounds to eps itself in float: not above it.
      {"squares sum to epsilon", {root_epsilon}, "Face vector database operation failed: face embedding cannot be a zero vector"},
      {"squares just above epsilon", {root_epsilon, root_epsilon}, "ok"},
      {"squares underflow", {1e-30F, 1e-30F}, "Face vector database operation failed: face embedding cannot be a zero vector"},
  };
  ASSERT_LE(root_epsilon * root_epsilon, kEpsilon);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(error_of(validate_face_embedding(c.embedding)), c.expected);
  }
}

TEST_F(FaceEmbeddingRules, EncodingWritesTheShortestFloatFormAfterValidating) {
  struct Case {
    std::vector<float> embedding;
    std::string text;
  };
  const std::vector<Case> cases = {
      {{0.1F, -1.0F, 0.25F}, "[0.1,-1.0,0.25]"},
      {{0.1234567F}, "[0.1234567]"},
      {{3.4028235e38F, 1.5e-7F}, "[3.4028235e38,1.5e-7]"},
  };
  for (const Case& c : cases) {
    auto text = encode_face_embedding(c.embedding);
    ASSERT_TRUE(text) << text.error().message;
    EXPECT_EQ(*text, c.text);
  }
  auto refused = encode_face_embedding(std::vector<float>{0.0F});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "Face vector database operation failed: face embedding cannot be a zero vector");
}

TEST_F(FaceEmbeddingRules, NormalisationScalesToUnitLengthOrLeavesValuesAlone) {
  std::vector<float> values = {3.0F, -4.0F};
  ASSERT_TRUE(normalize_face_centroid(values));
  EXPECT_EQ(values, (std::vector<float>{0.6F, -0.8F}));

  struct Case {
    const char* name;
    std::vector<float> values;
  };
  const std::vector<Case> refused = {
      {"empty", {}},
      {"zero", {0.0F, 0.0F}},
      {"norm at epsilon", {kEpsilon, 0.0F}},
      {"norm overflows", {3e38F, 3e38F}},
      {"NaN", {kNaN, 1.0F}},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    std::vector<float> changed = c.values;
    auto normalized = normalize_face_centroid(changed);
    ASSERT_FALSE(normalized);
    EXPECT_EQ(normalized.error().message, "Face vector database operation failed: cannot normalize an empty face centroid");
    ASSERT_EQ(changed.size(), c.values.size());
    for (std::size_t i = 0; i < changed.size(); ++i) {
      EXPECT_TRUE(changed[i] == c.values[i] || (std::isnan(changed[i]) && std::isnan(c.values[i])));
    }
  }
}

FaceOccurrence valid_row() {
  FaceOccurrence row;
  row.video_id = 4;
  row.shot_id = 2;
  row.pts = 1'000'000;
  row.timestamp_ms = 1'000;
  row.bbox_x = 0.25;
  row.bbox_y = 0.25;
  row.bbox_w = 0.5;
  row.bbox_h = 0.5;
  row.detection_score = 0.9;
  row.embedding = {1.0F, 0.0F};
  row.thumbnail_path = "/w/.veltra/face/4/cluster-0.png";
  return row;
}

TEST_F(FaceEmbeddingRules, FaceRowsNeedIdsTimesBoxesScoresAndAnglesInRange) {
  const std::string invalid = "Face vector database operation failed: invalid face occurrence fields";
  struct Case {
    const char* name;
    void (*change)(FaceOccurrence&);
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"valid", [](FaceOccurrence&) {}, "ok"},
      {"all optional values present",
       [](FaceOccurrence& r) {
         r.person_id = 3;
         r.face_quality = 1.0;
         r.yaw = -90.0;
         r.pitch = 12.5;
         r.roll = 0.0;
       },
       "ok"},
      {"no shot", [](FaceOccurrence& r) { r.shot_id.reset(); }, "ok"},
      {"box on the edges", [](FaceOccurrence& r) { r.bbox_x = 0.0; r.bbox_w = 1.0; r.bbox_y = 1.0 - 1e-7; r.bbox_h = 1e-6; }, "ok"},
      {"box overruns by 0.0000005", [](FaceOccurrence& r) { r.bbox_x = 0.5; r.bbox_w = 0.5000005; }, "ok"},
      {"box overruns by 0.00001", [](FaceOccurrence& r) { r.bbox_x = 0.5; r.bbox_w = 0.50001; }, invalid},
      {"box overruns at the bottom", [](FaceOccurrence& r) { r.bbox_y = 0.6; r.bbox_h = 0.5; }, invalid},
      {"video 0", [](FaceOccurrence& r) { r.video_id = 0; }, invalid},
      {"shot 0", [](FaceOccurrence& r) { r.shot_id = 0; }, invalid},
      {"person 0", [](FaceOccurrence& r) { r.person_id = 0; }, invalid},
      {"negative pts", [](FaceOccurrence& r) { r.pts = -1; }, invalid},
      {"negative timestamp", [](FaceOccurrence& r) { r.timestamp_ms = -1; }, invalid},
      {"left edge below 0", [](FaceOccurrence& r) { r.bbox_x = -0.01; }, invalid},
      {"top edge NaN", [](FaceOccurrence& r) { r.bbox_y = kNaND; }, invalid},
      {"width 0", [](FaceOccurrence& r) { r.bbox_w = 0.0; }, invalid},
      {"height above 1", [](FaceOccurrence& r) { r.bbox_y = 0.0; r.bbox_h = 1.01; }, invalid},
      {"score above 1", [](FaceOccurrence& r) { r.detection_score = 1.5; }, invalid},
      {"score infinite", [](FaceOccurrence& r) { r.detection_score = kInfD; }, invalid},
      {"quality below 0", [](FaceOccurrence& r) { r.face_quality = -0.1; }, invalid},
      {"yaw infinite", [](FaceOccurrence& r) { r.yaw = kInfD; }, invalid},
      {"roll NaN", [](FaceOccurrence& r) { r.roll = kNaND; }, invalid},
      {"fields before embedding", [](FaceOccurrence& r) { r.pts = -1; r.embedding.clear(); }, invalid},
      {"embedding last",
       [](FaceOccurrence& r) { r.embedding = {0.0F}; },
       "Face vector database operation failed: face embedding cannot be a zero vector"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FaceOccurrence row = valid_row();
    c.change(row);
    EXPECT_EQ(error_of(validate_face_occurrence(row)), c.expected);
  }
}

TEST_F(FaceEmbeddingRules, VideoFacesAddShotClusterAndThumbnailRules) {
  const std::string invalid_video = "Face vector database operation failed: invalid video face occurrence fields";
  struct Case {
    const char* name;
    void (*change)(VideoFaceOccurrence&);
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"valid", [](VideoFaceOccurrence&) {}, "ok"},
      {"no cluster", [](VideoFaceOccurrence& o) { o.cluster_id.reset(); }, "ok"},
      {"cluster 0, shot 0", [](VideoFaceOccurrence& o) { o.cluster_id = 0; o.shot_index = 0; }, "ok"},
      {"negative cluster", [](VideoFaceOccurrence& o) { o.cluster_id = -1; }, invalid_video},
      {"negative shot index", [](VideoFaceOccurrence& o) { o.shot_index = -1; }, invalid_video},
      {"thumbnail of spaces", [](VideoFaceOccurrence& o) { o.thumbnail_path = "   "; }, invalid_video},
      {"thumbnail of Unicode blanks", [](VideoFaceOccurrence& o) { o.thumbnail_path = "\u3000\t\u00a0"; }, invalid_video},
      {"empty thumbnail", [](VideoFaceOccurrence& o) { o.thumbnail_path.clear(); }, invalid_video},
      {"thumbnail with blanks around", [](VideoFaceOccurrence& o) { o.thumbnail_path = " a.png "; }, "ok"},
      {"row rules first", [](VideoFaceOccurrence& o) { o.bbox_w = 0.0; o.cluster_id = -1; },
       "Face vector database operation failed: invalid face occurrence fields"},
      {"embedding before video rules", [](VideoFaceOccurrence& o) { o.embedding = {kInf}; o.thumbnail_path = " "; },
       "Face vector database operation failed: face embedding contains non-finite values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    VideoFaceOccurrence face{.shot_index = 2,
                             .pts = 1'000'000,
                             .timestamp_ms = 1'000,
                             .bbox_x = 0.1,
                             .bbox_y = 0.1,
                             .bbox_w = 0.2,
                             .bbox_h = 0.3,
                             .detection_score = 0.8,
                             .thumbnail_path = "/w/face.png",
                             .cluster_id = 1,
                             .embedding = {0.0F, 2.0F}};
    c.change(face);
    EXPECT_EQ(error_of(validate_video_face_occurrence(face)), c.expected);
  }
}

TEST_F(FaceEmbeddingRules, ErrorsFollowTheInterfaceLanguage) {
  EXPECT_EQ(face_db_error("x"), "Face vector database operation failed: x");
  base::set_process_locale("zh");
  const std::string chinese = face_db_error("x");
  base::set_process_locale("en");
  EXPECT_EQ(chinese, "人脸向量数据库操作失败：x");
  EXPECT_EQ(text_or_unknown(std::nullopt), "unknown");
  EXPECT_EQ(text_or_unknown(std::string("512")), "512");
}

}  // namespace
}  // namespace veltra::models
