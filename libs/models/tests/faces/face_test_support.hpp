// A workspace vector database for face tests: a real vec.sqlite in a temporary directory, prepared
// with the vector schema and the sqlite-vec extension, opened as the face operations open it, with
// helpers that add shots and keyframes, build faces and read rows back as text.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/models/faces/face_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models::testing {

class FaceDatabaseTest : public ::testing::Test {
 protected:
  void SetUp() override {
    base::set_process_locale("en");
    auto registered = base::ensure_sqlite_vec_extension();
    ASSERT_TRUE(registered) << registered.error().message;
    auto prepared = base::prepare_database(path_, base::VECTOR_SCHEMA_SQL);
    ASSERT_TRUE(prepared) << prepared.error().message;
    auto opened = open_face_database(path_);
    ASSERT_TRUE(opened) << opened.error().message;
    connection_.emplace(std::move(*opened));
  }
  base::Connection& db() { return *connection_; }

  // Rebuilds the empty vector tables for `dimension`-element vectors.
  void use_dimension(std::size_t dimension) {
    auto ensured = ensure_face_embedding_dimension(db(), dimension);
    ASSERT_TRUE(ensured) << ensured.error().message;
  }

  // Shot `shot_index` of `video` (id = video * 100 + shot_index + 1, so ids never collide).
  std::int64_t add_shot(std::int64_t video, std::int64_t shot_index, std::string_view source = "scene") {
    const std::int64_t id = video * 100 + shot_index + 1;
    auto added = db().execute(
        "INSERT INTO shots (id, video_id, shot_index, start_pts, end_pts, start_ms, end_ms, segment_source) "
        "VALUES (?, ?, ?, 0, 0, 0, 0, ?)",
        id, video, shot_index, source);
    EXPECT_TRUE(added) << added.error().message;
    return id;
  }

  // A valid face on `shot_index` whose box and times are derived from `n`.
  static VideoFaceOccurrence face(std::int64_t shot_index, std::vector<float> embedding,
                                  std::optional<std::int64_t> cluster_id = 0, int n = 1) {
    return VideoFaceOccurrence{.shot_index = shot_index,
                               .pts = n * 1'000'000,
                               .timestamp_ms = n * 1'000,
                               .bbox_x = 0.125 * n,
                               .bbox_y = 0.25,
                               .bbox_w = 0.125,
                               .bbox_h = 0.5,
                               .detection_score = 0.75,
                               .thumbnail_path = fmt::format("/w/.veltra/face/cluster-{}.png", n),
                               .cluster_id = cluster_id,
                               .embedding = std::move(embedding)};
  }

  // "shot_index|pts|timestamp_ms|box|score|thumbnail|person|cluster" per face of `video`, by id.
  std::vector<std::string> face_rows(std::int64_t video) {
    return base::testing::query_strings(
        db(), fmt::format("SELECT shots.shot_index || '|' || o.pts || '|' || o.timestamp_ms || '|' || o.bbox_x || ',' "
                          "|| o.bbox_y || ',' || o.bbox_w || ',' || o.bbox_h || '|' || o.detection_score || '|' || "
                          "o.thumbnail_path || '|' || quote(o.person_id) || '|' || quote(c.cluster_id) "
                          "FROM face_occurrences o JOIN shots ON shots.id = o.shot_id "
                          "LEFT JOIN face_clusters c ON c.occurrence_id = o.id WHERE o.video_id = {} ORDER BY o.id",
                          video));
  }

  std::vector<std::int64_t> occurrence_ids(std::int64_t video) {
    auto ids = db().prepare("SELECT id FROM face_occurrences WHERE video_id = ? ORDER BY id");
    EXPECT_TRUE(ids);
    auto values = ids->bind_all(video).fetch_all([](const base::Row& row) { return row.get<std::int64_t>(0); });
    EXPECT_TRUE(values);
    return values ? *values : std::vector<std::int64_t>{};
  }

  // The raw vector stored under `key` in `face_embeddings` or `person_embeddings`, or none.
  std::optional<std::vector<float>> stored_vector(std::string_view table, std::int64_t key) {
    const std::string key_column = table == "face_embeddings" ? "occurrence_id" : "person_id";
    auto statement = db().prepare(fmt::format("SELECT embedding FROM {} WHERE {} = ?", table, key_column));
    EXPECT_TRUE(statement) << statement.error().message;
    if (!statement) return std::nullopt;
    auto vector = statement->bind_all(key).fetch_optional([](const base::Row& row) { return row.get<std::vector<float>>(0); });
    EXPECT_TRUE(vector) << vector.error().message;
    return vector ? *vector : std::nullopt;
  }

  std::int64_t count(std::string_view table) {
    return base::testing::query_int(db(), fmt::format("SELECT COUNT(*) FROM {}", table));
  }

  // The declared vector column of a vec0 table ("embedding float[512]").
  std::string declared_vector(std::string_view table) {
    const auto sql = base::testing::query_strings(db(), fmt::format("SELECT sql FROM sqlite_master WHERE name = '{}'", table));
    if (sql.size() != 1) return "missing";
    const auto start = sql[0].find("embedding float");
    return start == std::string::npos ? sql[0] : sql[0].substr(start, sql[0].find(')', start) - start);
  }

  base::TempDirectory temp_;
  std::filesystem::path path_ = temp_ / "vec.sqlite";
  std::optional<base::Connection> connection_;
};

}  // namespace veltra::models::testing
