// Face rows and vectors against a real vector database: opening it, the dimension rule and its
// all-or-nothing rebuild, person centroids from raw vectors, replacing a video's face index (round
// trips, refusals, rollback, refreshed people) and the face cluster listing.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "faces/face_test_support.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/faces/face_store.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::int64_t kVideo = 12;
constexpr std::int64_t kOtherVideo = 13;

std::string mismatch(std::string_view stored, std::string_view actual) {
  return fmt::format("Stored face vectors use {} dimensions but the current AuraFace model outputs {}; rebuild the "
                     "face index before changing dimensions",
                     stored, actual);
}

// `values` scaled to unit length the way a centroid is: float sum of squares, float root, division.
std::vector<float> unit(std::vector<float> values) {
  float sum = 0.0F;
  for (const float value : values) sum += value * value;
  const float norm = std::sqrt(sum);
  for (float& value : values) value /= norm;
  return values;
}

// ---- opening -----------------------------------------------------------------------------------

class FaceDatabaseOpening : public testing::FaceDatabaseTest {};

TEST_F(FaceDatabaseOpening, OpensAnExistingFileWithForeignKeysAndVectorsButNeverCreatesOne) {
  EXPECT_EQ(query_int(db(), "PRAGMA foreign_keys"), 1);
  EXPECT_EQ(query_strings(db(), "SELECT vec_to_json(vec_f32('[1, 2]'))"), std::vector<std::string>{"[1.000000,2.000000]"});

  const std::filesystem::path missing = temp_ / "missing" / "vec.sqlite";
  auto opened = open_face_database(missing);
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().message, "Face vector database operation failed: unable to open database file");
  EXPECT_FALSE(std::filesystem::exists(missing));
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

// ---- dimension rule ------------------------------------------------------------------------------

class FaceEmbeddingDimension : public testing::FaceDatabaseTest {};

TEST_F(FaceEmbeddingDimension, AnUnchangedDimensionWritesNothing) {
  run_script(db(), "UPDATE face_embedding_config SET updated_at = 5;"
                   "INSERT INTO face_occurrences (video_id, pts, timestamp_ms, bbox_x, bbox_y, bbox_w, bbox_h, "
                   "detection_score) VALUES (1, 0, 0, 0, 0, 1, 1, 1);");
  const auto before = database_snapshot(db());
  ASSERT_TRUE(ensure_face_embedding_dimension(db(), 512));
  EXPECT_EQ(database_snapshot(db()), before);
}

TEST_F(FaceEmbeddingDimension, ANewDimensionRebuildsBothEmptyVectorTablesAndRecordsIt) {
  struct Case {
    const char* name;
    std::string setup;
    std::size_t dimension;
  };
  const std::vector<Case> cases = {
      {"seeded configuration", "", 768},
      {"another model recorded", "UPDATE face_embedding_config SET model_name = 'other';", 256},
      {"no configuration row, same dimension as the tables", "DELETE FROM face_embedding_config;", 512},
      {"largest the vector extension takes", "", 8'192},
      {"smallest", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    use_dimension(512);
    run_script(db(), "UPDATE face_embedding_config SET updated_at = 5;" + c.setup);
    const std::int64_t before = base::unix_timestamp_secs();
    auto ensured = ensure_face_embedding_dimension(db(), c.dimension);
    ASSERT_TRUE(ensured) << ensured.error().message;
    const std::string declared = fmt::format("embedding float[{}]", c.dimension);
    EXPECT_EQ(declared_vector("face_embeddings"), declared);
    EXPECT_EQ(declared_vector("person_embeddings"), declared);
    EXPECT_EQ(query_strings(db(), "SELECT id || '|' || model_name || '|' || dimension FROM face_embedding_config"),
              std::vector<std::string>{fmt::format("1|auraface-v1-f16|{}", c.dimension)});
    EXPECT_GE(query_int(db(), "SELECT updated_at FROM face_embedding_config"), before);
    // The new tables take vectors of the new length under their key.
    const std::vector<float> vector(c.dimension, 0.5F);
    ASSERT_TRUE(db().execute("INSERT INTO person_embeddings (person_id, embedding) VALUES (?, ?)", 1,
                             std::span<const float>(vector)));
    EXPECT_EQ(stored_vector("person_embeddings", 1), vector);
    ASSERT_TRUE(db().execute("DELETE FROM person_embeddings"));
  }
}

TEST_F(FaceEmbeddingDimension, AChangeIsRefusedWhileFacesOrPersonVectorsExist) {
  const std::string face_row =
      "INSERT INTO face_occurrences (video_id, pts, timestamp_ms, bbox_x, bbox_y, bbox_w, bbox_h, detection_score) "
      "VALUES (1, 0, 0, 0, 0, 1, 1, 1);";
  std::string ones = "1";
  for (int i = 1; i < 512; ++i) ones += ",1";
  struct Case {
    const char* name;
    std::string setup;
    std::size_t dimension;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a face without vector", face_row, 256, mismatch("512", "256")},
      {"a person vector", "INSERT INTO person_embeddings (person_id, embedding) VALUES (3, vec_f32('[" + ones + "]'));",
       768, mismatch("512", "768")},
      {"no configuration row", "DELETE FROM face_embedding_config;" + face_row, 512, mismatch("unknown", "512")},
      {"no configuration row, another dimension", "DELETE FROM face_embedding_config;" + face_row, 3,
       mismatch("unknown", "3")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), "DELETE FROM face_occurrences; DELETE FROM person_embeddings;"
                     "INSERT OR IGNORE INTO face_embedding_config (id, model_name, dimension) VALUES (1, 'auraface-v1-f16', 512);" +
                         c.setup);
    const auto before = database_snapshot(db());
    auto ensured = ensure_face_embedding_dimension(db(), c.dimension);
    ASSERT_FALSE(ensured);
    EXPECT_EQ(ensured.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
    EXPECT_EQ(declared_vector("face_embeddings"), "embedding float[512]");
  }
}

TEST_F(FaceEmbeddingDimension, DimensionsOutsideOneTo65536AreRefusedBeforeAnyQuery) {
  run_script(db(), "DROP TABLE face_embedding_config;");  // a query would fail with another text
  for (const std::size_t dimension : {std::size_t{0}, std::size_t{65'537}}) {
    auto ensured = ensure_face_embedding_dimension(db(), dimension);
    ASSERT_FALSE(ensured);
    EXPECT_EQ(ensured.error().message,
              fmt::format("Face vector database operation failed: invalid face embedding dimension: {}", dimension));
  }
}

TEST_F(FaceEmbeddingDimension, AFailedRebuildRestoresTablesAndConfiguration) {
  struct Case {
    const char* name;
    std::string setup;
    std::size_t dimension;
    std::string error;
  };
  const std::vector<Case> cases = {
      // The tables are already dropped when the vector extension refuses the new declaration.
      {"a dimension beyond the vector extension", "", 65'536,
       "Face vector database operation failed: vec0 constructor error: Dimension on vector column too large, "
       "provided 65536, maximum 8192"},
      {"a failing configuration upsert",
       "CREATE TRIGGER refuse_config BEFORE UPDATE ON face_embedding_config "
       "BEGIN SELECT RAISE(ABORT, 'configuration is read-only'); END;",
       256, "Face vector database operation failed: configuration is read-only"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), c.setup);
    const auto before = database_snapshot(db());
    auto ensured = ensure_face_embedding_dimension(db(), c.dimension);
    ASSERT_FALSE(ensured);
    EXPECT_EQ(ensured.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
    EXPECT_EQ(declared_vector("face_embeddings"), "embedding float[512]");
    EXPECT_EQ(declared_vector("person_embeddings"), "embedding float[512]");
  }
}

TEST_F(FaceEmbeddingDimension, TheCheckTakesTheWriteLockBeforeReading) {
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  // Even an unchanged dimension is read under the lock: a reader outside it could act on a count
  // that the other writer is about to change.
  for (const std::size_t dimension : {std::size_t{512}, std::size_t{256}}) {
    auto ensured = ensure_face_embedding_dimension(mine, dimension);
    ASSERT_FALSE(ensured);
    EXPECT_EQ(ensured.error().message, "Face vector database operation failed: database is locked");
  }
}

// ---- person centroids ----------------------------------------------------------------------------

// Four-element vectors; shot 0 of both videos.
class PersonEmbeddings : public testing::FaceDatabaseTest {
 protected:
  void SetUp() override {
    FaceDatabaseTest::SetUp();
    use_dimension(4);
    add_shot(kVideo, 0);
    add_shot(kOtherVideo, 0);
  }
  // Replaces `video`'s faces by `vectors` and assigns them to `persons` (same order; 0 = nobody).
  std::vector<std::int64_t> faces_of(std::int64_t video, const std::vector<std::vector<float>>& vectors,
                                     const std::vector<std::int64_t>& persons) {
    std::vector<VideoFaceOccurrence> faces;
    for (std::size_t i = 0; i < vectors.size(); ++i) faces.push_back(face(0, vectors[i], 0, static_cast<int>(i) + 1));
    auto replaced = replace_video_face_index(db(), video, faces);
    EXPECT_TRUE(replaced) << replaced.error().message;
    const auto ids = occurrence_ids(video);
    for (std::size_t i = 0; i < ids.size() && i < persons.size(); ++i) {
      if (persons[i] == 0) continue;
      EXPECT_TRUE(db().execute("UPDATE face_occurrences SET person_id = ? WHERE id = ?", persons[i], ids[i]));
    }
    return ids;
  }
  std::optional<std::vector<float>> refresh_or_fail(std::int64_t person) {
    auto refreshed = refresh_person_embedding(db(), person);
    EXPECT_TRUE(refreshed) << refreshed.error().message;
    return refreshed ? *refreshed : std::nullopt;
  }
};

TEST_F(PersonEmbeddings, APersonIdBelowOneIsRefusedBeforeReading) {
  run_script(db(), "DROP TABLE face_clusters; DROP TABLE face_occurrences;");
  for (const std::int64_t person : {std::int64_t{0}, std::int64_t{-4}}) {
    auto refreshed = refresh_person_embedding(db(), person);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error().message, "Face vector database operation failed: person_id must be greater than zero");
  }
}

TEST_F(PersonEmbeddings, TheCentroidIsTheUnitSumOfTheRawFaceVectors) {
  struct Case {
    const char* name;
    std::vector<std::vector<float>> faces;
    std::vector<float> expected;
  };
  const std::vector<Case> cases = {
      // 0.1234567 would enter as 0.123457 through a six-decimal text form; the raw float stays.
      {"one face", {{0.1234567F, 2.0F, -3.0F, 0.5F}}, unit({0.1234567F, 2.0F, -3.0F, 0.5F})},
      {"the longer face weighs more", {{3.0F, 0.0F, 0.0F, 0.0F}, {0.0F, 1.0F, 0.0F, 0.0F}}, unit({3.0F, 1.0F, 0.0F, 0.0F})},
      {"three faces", {{1.0F, 1.0F, 0.0F, 0.0F}, {0.0F, 1.0F, 1.0F, 0.0F}, {0.0F, 0.0F, 1.0F, 1.0F}},
       unit({1.0F, 2.0F, 2.0F, 1.0F})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    faces_of(kVideo, c.faces, std::vector<std::int64_t>(c.faces.size(), 3));
    const auto centroid = refresh_or_fail(3);
    EXPECT_EQ(centroid, c.expected);
    EXPECT_EQ(stored_vector("person_embeddings", 3), c.expected);
    EXPECT_EQ(count("person_embeddings"), 1);
  }
  EXPECT_EQ(query_strings(db(), "SELECT CAST(dimension AS TEXT) FROM face_embedding_config"), std::vector<std::string>{"4"});
}

TEST_F(PersonEmbeddings, ARefreshReplacesAStoredCentroid) {
  faces_of(kVideo, {{1.0F, 0.0F, 0.0F, 0.0F}}, {3});
  ASSERT_EQ(refresh_or_fail(3), (std::vector<float>{1.0F, 0.0F, 0.0F, 0.0F}));
  faces_of(kOtherVideo, {{0.0F, 2.0F, 0.0F, 0.0F}}, {3});
  const auto expected = unit({1.0F, 2.0F, 0.0F, 0.0F});
  EXPECT_EQ(refresh_or_fail(3), expected);
  EXPECT_EQ(stored_vector("person_embeddings", 3), expected);
  EXPECT_EQ(count("person_embeddings"), 1);
}

TEST_F(PersonEmbeddings, APersonWithoutFaceVectorsLosesTheRow) {
  faces_of(kVideo, {{1.0F, 0.0F, 0.0F, 0.0F}, {0.0F, 1.0F, 0.0F, 0.0F}}, {3, 5});
  ASSERT_TRUE(refresh_or_fail(3));
  ASSERT_TRUE(refresh_or_fail(5));
  run_script(db(), "UPDATE face_occurrences SET person_id = NULL WHERE person_id = 3;");
  // Person 5's face keeps its occurrence but loses its vector.
  run_script(db(), "DELETE FROM face_embeddings WHERE occurrence_id = (SELECT id FROM face_occurrences WHERE person_id = 5);");
  for (const std::int64_t person : {std::int64_t{3}, std::int64_t{5}, std::int64_t{9}}) {
    SCOPED_TRACE(person);
    EXPECT_EQ(refresh_or_fail(person), std::nullopt);
    EXPECT_EQ(stored_vector("person_embeddings", person), std::nullopt);
  }
}

TEST_F(PersonEmbeddings, AFailedRefreshKeepsThePreviousCentroid) {
  faces_of(kVideo, {{1.0F, 2.0F, 0.0F, 0.0F}}, {3});
  const auto previous = refresh_or_fail(3);
  ASSERT_TRUE(previous);
  struct Case {
    const char* name;
    std::string setup;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"opposite faces cancel out", "",
       "Face vector database operation failed: cannot normalize an empty face centroid"},
      {"no configuration row", "DELETE FROM face_embedding_config;", mismatch("unknown", "4")},
      {"configuration of another dimension",
       "INSERT INTO face_embedding_config (id, model_name, dimension) VALUES (1, 'auraface-v1-f16', 8);",
       mismatch("8", "4")},
  };
  faces_of(kOtherVideo, {{-1.0F, -2.0F, 0.0F, 0.0F}}, {3});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.setup.empty()) {
      run_script(db(), "UPDATE face_occurrences SET person_id = 3;");
    } else {
      run_script(db(), fmt::format("UPDATE face_occurrences SET person_id = NULL WHERE video_id = {};", kOtherVideo) +
                           c.setup);
    }
    const auto before = database_snapshot(db());
    auto refreshed = refresh_person_embedding(db(), 3);
    ASSERT_FALSE(refreshed);
    EXPECT_EQ(refreshed.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
    EXPECT_EQ(stored_vector("person_embeddings", 3), previous);
  }
}

// ---- replacing a video's face index --------------------------------------------------------------

// Four-element vectors; shots 0 to 2 of the video, shot 0 of the other video.
class VideoFaceIndex : public testing::FaceDatabaseTest {
 protected:
  void SetUp() override {
    FaceDatabaseTest::SetUp();
    use_dimension(4);
    for (const std::int64_t shot_index : {0, 1, 2}) add_shot(kVideo, shot_index);
    add_shot(kOtherVideo, 0);
  }
  std::uint64_t replace_or_fail(std::int64_t video, const std::vector<VideoFaceOccurrence>& faces) {
    auto replaced = replace_video_face_index(db(), video, faces);
    EXPECT_TRUE(replaced) << replaced.error().message;
    return replaced ? *replaced : 0;
  }
  static std::vector<float> axis(std::size_t index, float length = 1.0F) {
    std::vector<float> vector(4, 0.0F);
    vector[index] = length;
    return vector;
  }
};

TEST_F(VideoFaceIndex, StoresFacesInListOrderWithTheirShotsClustersAndRawVectors) {
  replace_or_fail(kOtherVideo, {face(0, axis(3), 0, 7)});
  const std::vector<VideoFaceOccurrence> faces = {
      face(2, {0.1234567F, -2.0F, 3.0F, 1e-7F}, 1, 1),
      face(0, axis(1), std::nullopt, 2),
      face(2, axis(2, 0.5F), 0, 3),
  };
  EXPECT_EQ(replace_or_fail(kVideo, faces), 3u);
  EXPECT_EQ(face_rows(kVideo),
            (std::vector<std::string>{
                "2|1000000|1000|0.125,0.25,0.125,0.5|0.75|/w/.veltra/face/cluster-1.png|NULL|1",
                "0|2000000|2000|0.25,0.25,0.125,0.5|0.75|/w/.veltra/face/cluster-2.png|NULL|NULL",
                "2|3000000|3000|0.375,0.25,0.125,0.5|0.75|/w/.veltra/face/cluster-3.png|NULL|0",
            }));
  const auto ids = occurrence_ids(kVideo);
  ASSERT_EQ(ids.size(), 3u);
  for (std::size_t i = 0; i < ids.size(); ++i) EXPECT_EQ(stored_vector("face_embeddings", ids[i]), faces[i].embedding);
  EXPECT_EQ(query_int(db(), fmt::format("SELECT COUNT(*) FROM face_clusters WHERE video_id = {}", kVideo)), 2);
  EXPECT_EQ(face_rows(kOtherVideo),
            std::vector<std::string>{"0|7000000|7000|0.875,0.25,0.125,0.5|0.75|/w/.veltra/face/cluster-7.png|NULL|0"});
  EXPECT_EQ(count("face_embeddings"), 4);
}

TEST_F(VideoFaceIndex, AReplacementRemovesTheWholePreviousIndex) {
  struct Case {
    const char* name;
    std::vector<VideoFaceOccurrence> second;
    std::uint64_t stored;
    std::int64_t vectors;
  };
  const std::vector<Case> cases = {
      {"two then one", {face(1, axis(2), 4, 5)}, 1, 1},
      {"two then none", {}, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    replace_or_fail(kOtherVideo, {face(0, axis(3), 0, 7)});
    replace_or_fail(kVideo, {face(0, axis(0), 0, 1), face(1, axis(1), 1, 2)});
    const auto config = query_strings(db(), "SELECT model_name || dimension || updated_at FROM face_embedding_config");
    EXPECT_EQ(replace_or_fail(kVideo, c.second), c.stored);
    EXPECT_EQ(occurrence_ids(kVideo).size(), c.stored);
    EXPECT_EQ(query_int(db(), fmt::format("SELECT COUNT(*) FROM face_clusters WHERE video_id = {}", kVideo)), c.vectors);
    EXPECT_EQ(count("face_embeddings"), c.vectors + 1);
    EXPECT_EQ(occurrence_ids(kOtherVideo).size(), 1u);
    EXPECT_EQ(query_strings(db(), "SELECT model_name || dimension || updated_at FROM face_embedding_config"), config);
  }
}

TEST_F(VideoFaceIndex, FailuresLeaveThePreviousIndexInPlace) {
  replace_or_fail(kVideo, {face(0, axis(0), 0, 1), face(1, axis(1), 1, 2)});
  replace_or_fail(kOtherVideo, {face(0, axis(3), 0, 7)});
  const std::string prefix = "Face vector database operation failed: ";
  auto bad_box = face(1, axis(1), 0, 2);
  bad_box.bbox_w = 0.0;
  struct Case {
    const char* name;
    std::int64_t video;
    std::vector<VideoFaceOccurrence> faces;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"video 0", 0, {face(0, axis(0))}, prefix + "video_id must be greater than zero"},
      {"negative video", -12, {}, prefix + "video_id must be greater than zero"},
      {"shot not in the video", kVideo, {face(0, axis(0)), face(7, axis(1))}, prefix + "shot 7 does not belong to video 12"},
      {"shot of the other video only", kOtherVideo, {face(1, axis(0))}, prefix + "shot 1 does not belong to video 13"},
      {"mixed dimensions", kVideo, {face(0, axis(0)), face(1, {1.0F, 0.0F, 0.0F})}, prefix + "face embeddings use mixed dimensions"},
      {"second face invalid", kVideo, {face(0, axis(0)), bad_box, face(0, {})}, prefix + "invalid face occurrence fields"},
      {"zero vector", kVideo, {face(0, {0.0F, 0.0F, 0.0F, 0.0F})}, prefix + "face embedding cannot be a zero vector"},
      {"another dimension while faces exist", kVideo, {face(0, {1.0F, 0.0F, 0.0F})}, mismatch("4", "3")},
  };
  const auto before = database_snapshot(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto replaced = replace_video_face_index(db(), c.video, c.faces);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
  }

  // A statement failing halfway through the writes rolls all of them back.
  run_script(db(), "CREATE TRIGGER refuse_cluster BEFORE INSERT ON face_clusters WHEN NEW.cluster_id = 9 "
                   "BEGIN SELECT RAISE(ABORT, 'no cluster 9'); END;");
  const auto with_trigger = database_snapshot(db());
  auto replaced = replace_video_face_index(db(), kVideo, std::vector{face(0, axis(2), 0, 3), face(1, axis(2), 9, 4)});
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message, prefix + "no cluster 9");
  EXPECT_EQ(database_snapshot(db()), with_trigger);
  EXPECT_EQ(count("face_embeddings"), 3);
}

TEST_F(VideoFaceIndex, AnEmptyDatabaseTakesTheDimensionOfTheFirstFace) {
  replace_or_fail(kVideo, {face(0, {1.0F, 2.0F, 3.0F}), face(1, {3.0F, 2.0F, 1.0F})});
  EXPECT_EQ(declared_vector("face_embeddings"), "embedding float[3]");
  EXPECT_EQ(declared_vector("person_embeddings"), "embedding float[3]");
  EXPECT_EQ(query_strings(db(), "SELECT CAST(dimension AS TEXT) FROM face_embedding_config"), std::vector<std::string>{"3"});
  EXPECT_EQ(count("face_embeddings"), 2);

  // The dimension rule runs before the equal-length check: an empty database is rebuilt for the first
  // face even when a later one then fails the check.
  replace_or_fail(kVideo, {});
  auto mixed = replace_video_face_index(db(), kVideo, std::vector{face(0, {1.0F, 2.0F}), face(1, {1.0F})});
  ASSERT_FALSE(mixed);
  EXPECT_EQ(mixed.error().message, "Face vector database operation failed: face embeddings use mixed dimensions");
  EXPECT_EQ(query_strings(db(), "SELECT CAST(dimension AS TEXT) FROM face_embedding_config"), std::vector<std::string>{"2"});

  // The statements cached before the rebuild write into the re-created tables.
  replace_or_fail(kVideo, {face(0, {1.0F, 2.0F})});
  const auto ids = occurrence_ids(kVideo);
  ASSERT_EQ(ids.size(), 1u);
  EXPECT_EQ(stored_vector("face_embeddings", ids[0]), (std::vector<float>{1.0F, 2.0F}));
}

TEST_F(VideoFaceIndex, ThePeopleOfTheReplacedFacesAreRefreshedAfterwards) {
  replace_or_fail(kVideo, {face(0, axis(0)), face(1, axis(1))});
  replace_or_fail(kOtherVideo, {face(0, axis(2, 2.0F))});
  const auto ids = occurrence_ids(kVideo);
  run_script(db(), fmt::format("UPDATE face_occurrences SET person_id = 3 WHERE id = {0} OR video_id = {1};"
                               "UPDATE face_occurrences SET person_id = 5 WHERE id = {2};",
                               ids[0], kOtherVideo, ids[1]));
  ASSERT_TRUE(refresh_person_embedding(db(), 3));
  ASSERT_TRUE(refresh_person_embedding(db(), 5));
  ASSERT_EQ(count("person_embeddings"), 2);

  // The new faces carry nobody: person 5 has no face left, person 3 keeps the other video's face.
  EXPECT_EQ(replace_or_fail(kVideo, {face(2, axis(3))}), 1u);
  EXPECT_EQ(query_int(db(), fmt::format("SELECT COUNT(person_id) FROM face_occurrences WHERE video_id = {}", kVideo)), 0);
  EXPECT_EQ(stored_vector("person_embeddings", 5), std::nullopt);
  EXPECT_EQ(stored_vector("person_embeddings", 3), axis(2));

  // A stored person id that is not above 0 fails the refresh; the new index stays committed.
  run_script(db(), fmt::format("UPDATE face_occurrences SET person_id = 0 WHERE video_id = {};", kVideo));
  auto replaced = replace_video_face_index(db(), kVideo, std::vector{face(1, axis(1), 0, 6)});
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message, "Face vector database operation failed: person_id must be greater than zero");
  EXPECT_EQ(face_rows(kVideo),
            std::vector<std::string>{"1|6000000|6000|0.75,0.25,0.125,0.5|0.75|/w/.veltra/face/cluster-6.png|NULL|0"});
}

// ---- cluster listing -----------------------------------------------------------------------------

class FaceClusterListing : public testing::FaceDatabaseTest {
 protected:
  // A face of `video` in `cluster` (none: unclustered) with `person` and `thumbnail` (SQL literals).
  void add_face(std::int64_t video, std::optional<std::int64_t> cluster, std::string_view person,
                std::string_view thumbnail) {
    run_script(db(), fmt::format("INSERT INTO face_occurrences (video_id, person_id, pts, timestamp_ms, bbox_x, bbox_y, "
                                 "bbox_w, bbox_h, detection_score, thumbnail_path) VALUES ({}, {}, 0, 0, 0, 0, 1, 1, 1, {});",
                                 video, person, thumbnail));
    if (cluster) {
      run_script(db(), fmt::format("INSERT INTO face_clusters (occurrence_id, video_id, cluster_id) "
                                   "VALUES (last_insert_rowid(), {}, {});",
                                   video, *cluster));
    }
  }
  std::vector<WorkspaceFaceClusterRecord> list_or_fail() {
    auto listed = list_face_clusters(db());
    EXPECT_TRUE(listed) << listed.error().message;
    return listed ? *listed : std::vector<WorkspaceFaceClusterRecord>{};
  }
};

TEST_F(FaceClusterListing, ListsEveryClusterWithItsThumbnailSizeAndSharedPerson) {
  EXPECT_TRUE(list_or_fail().empty());
  add_face(3, 1, "3", "'/f/b.png'");
  add_face(3, 1, "NULL", "'/f/a.png'");
  add_face(3, 0, "3", "'/f/a.png'");
  add_face(3, 0, "3", "'/f/c.png'");
  add_face(9, 2, "7", "NULL");
  add_face(9, 0, "3", "'/f/x.png'");
  add_face(9, 0, "4", "NULL");
  add_face(9, 1, "NULL", "NULL");
  add_face(9, std::nullopt, "7", "'/f/unclustered.png'");
  const std::vector<WorkspaceFaceClusterRecord> expected = {
      {9, 0, "/f/x.png", 2, std::nullopt},   // two different people
      {9, 1, "", 1, std::nullopt},           // nobody, no thumbnail
      {9, 2, "", 1, 7},
      {3, 0, "/f/c.png", 2, 3},              // everybody is person 3; greatest path
      {3, 1, "/f/b.png", 2, std::nullopt},   // one face unassigned
  };
  EXPECT_EQ(list_or_fail(), expected);
}

TEST_F(FaceClusterListing, ValuesBeyond32BitsAndDatabaseErrorsFailTheWholeListing) {
  const std::string out_of_range =
      "Face vector database operation failed: out of range integral type conversion attempted";
  struct Case {
    const char* name;
    std::int64_t video;
    std::int64_t cluster;
    std::string person;
  };
  const std::vector<Case> cases = {
      {"video id", 2'147'483'648, 0, "1"},
      {"cluster id", 1, 2'147'483'648, "1"},
      {"person id", 1, 0, "-2147483649"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), "DELETE FROM face_clusters; DELETE FROM face_occurrences;");
    add_face(5, 0, "1", "NULL");
    add_face(c.video, c.cluster, c.person, "NULL");
    auto listed = list_face_clusters(db());
    ASSERT_FALSE(listed);
    EXPECT_EQ(listed.error().message, out_of_range);
  }
  run_script(db(), "DROP TABLE face_clusters;");
  auto listed = list_face_clusters(db());
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message, "Face vector database operation failed: no such table: face_clusters");
}

}  // namespace
}  // namespace veltra::models
