// Face record benchmarks, on a real vector database in a temporary directory:
//   - replacing one video's face index with 500 faces of 512 floats (one transaction per call), the
//     write path of every indexing run and face recognition task;
//   - recomputing the centroid of a person with 2,500 assigned faces.
// Prints its figures; never fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <vector>

#include <fmt/core.h>

#include "library_bench.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/models/faces/face_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using namespace veltra::bench;

std::vector<models::VideoFaceOccurrence> random_faces(std::mt19937& random, int count, int shots) {
  std::normal_distribution<float> element(0.0F, 1.0F);
  std::vector<models::VideoFaceOccurrence> faces;
  for (int i = 0; i < count; ++i) {
    models::VideoFaceOccurrence face{.shot_index = i % shots,
                                     .pts = i * 40'000,
                                     .timestamp_ms = i * 40,
                                     .bbox_x = 0.25,
                                     .bbox_y = 0.25,
                                     .bbox_w = 0.25,
                                     .bbox_h = 0.25,
                                     .detection_score = 0.9,
                                     .thumbnail_path = fmt::format("/bench/.veltra/face/1/cluster-{}.png", i % 20),
                                     .cluster_id = i % 20,
                                     .embedding = std::vector<float>(512)};
    for (float& value : face.embedding) value = element(random);
    faces.push_back(std::move(face));
  }
  return faces;
}

void bench_faces(const std::filesystem::path& dir) {
  constexpr int faces_per_video = 500;
  constexpr int shots = 50;
  const std::filesystem::path path = dir / "vec.sqlite";
  check(base::ensure_sqlite_vec_extension(), "vector extension");
  check(base::prepare_database(path, base::VECTOR_SCHEMA_SQL), "preparation");
  base::Connection db = check(models::open_face_database(path), "open");
  for (const std::int64_t video : {1, 2}) {
    for (int shot = 0; shot < shots; ++shot) {
      check(db.execute("INSERT INTO shots (video_id, shot_index, start_pts, end_pts, start_ms, end_ms) "
                       "VALUES (?, ?, 0, 0, 0, 0)",
                       video, shot),
            "shot fixture");
    }
  }

  std::mt19937 random(7);
  const auto faces = random_faces(random, faces_per_video, shots);
  std::vector<double> replace_times;
  for (int run = 0; run < 7; ++run) {
    const auto start = Clock::now();
    check(models::replace_video_face_index(db, 1, faces), "replacement");
    replace_times.push_back(seconds_since(start));
  }
  const double replace = median(replace_times);
  fmt::print("replace_video_face_index, {} faces of 512 floats: {:.1f} ms ({:.0f} faces/s)\n", faces_per_video,
             replace * 1e3, faces_per_video / replace);

  // One person with every face of both videos: 2,500 faces.
  const auto many = random_faces(random, 2'000, shots);
  check(models::replace_video_face_index(db, 2, many), "second video");
  check(db.execute("UPDATE face_occurrences SET person_id = 3"), "assignment");
  std::vector<double> refresh_times;
  for (int run = 0; run < 7; ++run) {
    const auto start = Clock::now();
    check(models::refresh_person_embedding(db, 3), "refresh");
    refresh_times.push_back(seconds_since(start));
  }
  fmt::print("refresh_person_embedding over {} faces of 512 floats: {:.1f} ms\n", faces_per_video + 2'000,
             median(refresh_times) * 1e3);
}

}  // namespace

int main() {
  veltra::base::TempDirectory dir;
  bench_faces(dir.path());
  return 0;
}
