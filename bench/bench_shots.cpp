// Shot record benchmarks, on a real vector database in a temporary directory:
//   - replacing one video's shots: 1,000 shots with two keyframes each, every keyframe with a vector
//     (half 2,048 floats, half 256), over a database that already holds the video's previous shots and
//     nine other videos' shots (so the deletions have real work);
//   - the shot search of that video in each vector space.
// Prints its figures; never fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <vector>

#include <fmt/core.h>

#include "library_bench.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/models/shots/video_shot_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using namespace veltra::bench;

constexpr std::int64_t kShots = 1000;
constexpr std::int64_t kVideos = 10;

std::vector<float> random_vector(std::mt19937& random, std::size_t size) {
  std::normal_distribution<float> normal;
  std::vector<float> v(size);
  for (float& x : v) x = normal(random);
  return v;
}

struct VideoInput {
  std::vector<models::VideoShotInput> shots;
  std::vector<models::VideoKeyframeInput> keyframes;
};

VideoInput make_video(std::mt19937& random) {
  VideoInput input;
  input.shots.reserve(kShots);
  input.keyframes.reserve(2 * kShots);
  for (std::int64_t i = 0; i < kShots; ++i) {
    input.shots.push_back({"scene", i, i * 2'000'000, (i + 1) * 2'000'000, i * 2000, (i + 1) * 2000});
    input.keyframes.push_back({"middle", fmt::format("/shots/{}-middle.jpg", i),
                               random_vector(random, models::keyframe_embedding_dimension), i,
                               i * 2'000'000 + 1'000'000, i * 2000 + 1000});
    input.keyframes.push_back({"start", fmt::format("/shots/{}-start.jpg", i),
                               random_vector(random, models::keyframe_gemma_embedding_dimension), i, i * 2'000'000,
                               i * 2000});
  }
  return input;
}

}  // namespace

int main() {
  check(base::ensure_sqlite_vec_extension(), "vector extension");
  base::TempDirectory dir;
  const std::filesystem::path path = dir / "vec.sqlite";
  check(base::prepare_database(path, base::VECTOR_SCHEMA_SQL), "preparation");
  auto connection = check(base::Connection::open(path), "open");
  const models::PersonEmbeddingRefresh no_refresh = [](base::Connection&, std::int64_t) {
    return base::Result<void>{};
  };

  std::mt19937 random(42);
  const VideoInput input = make_video(random);
  for (std::int64_t video = 2; video <= kVideos; ++video) {
    check(models::replace_video_shots(connection, video, input.shots, input.keyframes, no_refresh), "filling");
  }

  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    const auto start = Clock::now();
    check(models::replace_video_shots(connection, 1, input.shots, input.keyframes, no_refresh), "replacement");
    times.push_back(seconds_since(start));
  }
  const double replace = median(times);
  times.clear();
  for (int run = 0; run < 3; ++run) {
    check(models::replace_video_shots(connection, 1, input.shots, input.keyframes, no_refresh), "refill");
    const auto start = Clock::now();
    check(models::replace_video_shots(connection, 1, {}, {}, no_refresh), "clearing");
    times.push_back(seconds_since(start));
  }
  const double clear = median(times);
  check(models::replace_video_shots(connection, 1, input.shots, input.keyframes, no_refresh), "refill");
  const auto rows = static_cast<double>(input.shots.size() + 2 * input.keyframes.size());
  fmt::print(
      "replace_video_shots, {} shots + {} keyframes with vectors, {} videos stored: {:.1f} ms median "
      "({:.0f} rows/s)\n",
      input.shots.size(), input.keyframes.size(), kVideos, replace * 1e3, rows / replace);
  fmt::print("  of which clearing the video's previous rows: {:.1f} ms median\n", clear * 1e3);

  for (std::size_t size : {models::keyframe_gemma_embedding_dimension, models::keyframe_embedding_dimension}) {
    const std::vector<float> query = random_vector(random, size);
    times.clear();
    for (int run = 0; run < 5; ++run) {
      const auto start = Clock::now();
      check(models::search_video_shots(path, query, 1, 20, 2.0f), "search");
      times.push_back(seconds_since(start));
    }
    fmt::print("search_video_shots, {}-float query over {} shots of the video: {:.1f} ms median\n", size, kShots,
               median(times) * 1e3);
  }
  return 0;
}
