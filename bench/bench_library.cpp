// Library command benchmarks: whole calls of the workspace media operations, each from the
// application database (workspace lookup, path resolution, indexed-media lookup) to its answer, on a
// registered workspace in a temporary directory:
//   - the workspace's highlight files: 200 indexed files with 20 selected highlights each (4,000 rows);
//   - one video's 2,000 shots, and the search of those shots (2,000 keyframe vectors of 256 floats);
//   - the indexed paths of the 200 files, and one file's indexed asset.
// Prints the median time per call; never fails on a time.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/core/workspace_media/media_index_commands.hpp"
#include "veltra/core/workspace_media/video_highlights.hpp"
#include "veltra/core/workspace_media/video_shots.hpp"
#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/models/shots/video_shot_store.hpp"
#include "veltra/models/workspaces/workspace_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

template <class T>
T check(base::Result<T> result, const char* what) {
  if (!result) {
    fmt::print(stderr, "bench_library: {} failed: {}\n", what, result.error().message);
    std::exit(1);
  }
  if constexpr (!std::is_void_v<T>) return std::move(*result);
}

template <class F>
void report(const char* label, int calls, F&& call) {
  std::vector<double> times;
  for (int i = 0; i < calls; ++i) {
    const auto start = Clock::now();
    call();
    times.push_back(std::chrono::duration<double>(Clock::now() - start).count());
  }
  std::sort(times.begin(), times.end());
  fmt::print("{}: {:.2f} ms per call (median of {})\n", label, times[times.size() / 2] * 1e3, calls);
}

std::vector<float> random_unit(std::mt19937& random) {
  std::normal_distribution<float> normal;
  std::vector<float> v(models::keyframe_gemma_embedding_dimension);
  float norm = 0;
  for (float& x : v) {
    x = normal(random);
    norm += x * x;
  }
  for (float& x : v) x /= std::sqrt(norm);
  return v;
}

// Answers one fixed random vector.
class FixedEmbedder : public core::TextEmbedder {
 public:
  explicit FixedEmbedder(std::vector<float> v) : vector_(std::move(v)) {}
  base::Result<std::vector<float>> embed_text(std::string_view, std::string_view) override { return vector_; }

 private:
  std::vector<float> vector_;
};

}  // namespace

int main() {
  check(base::ensure_sqlite_vec_extension(), "vector extension");
  base::TempDirectory dir;
  const fs::path folder = dir.path() / "ws";
  fs::create_directories(folder);
  const fs::path app_database = dir.path() / "app" / "db.sqlite";
  const models::WorkspaceRecord workspace = check(models::register_workspace_folder(app_database, folder.string()),
                                                  "registration");
  const fs::path database = check(core::resolve_workspace_db_path(folder.string()), "database path");
  check(base::prepare_database(database, base::MAIN_SCHEMA_SQL), "preparation");
  {
    auto db = check(base::Connection::open(database), "open");
    check(db.execute(fmt::format("INSERT INTO project_spaces (id, name, local_path) VALUES ({}, 'ws', ?)", workspace.id),
                     folder.string()),
          "workspace row");
    check(db.execute_script("BEGIN"), "begin");
    for (int file = 1; file <= 200; ++file) {
      check(db.execute(fmt::format("INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type, "
                                   "duration_ms) VALUES ({0}, {1}, '{2}/v{0}.mp4', 'v{0}.mp4', 'video', 600000)",
                                   file, workspace.id, folder.string())),
            "media file");
      check(db.execute(fmt::format("INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) "
                                   "VALUES ({0}, 'relative_path', 'clips/v{0}.mp4'), ({0}, 'index_status', 'completed')",
                                   file)),
            "metadata");
      for (int h = 0; h < 20; ++h) {
        check(db.execute(fmt::format("INSERT INTO highlights (video_id, start_time, end_time, score, highlight_type, "
                                     "title, reason, source, selected) VALUES ({}, {}, {}, 0.5, 'key', 'title', "
                                     "'reason', 'llm', 1)",
                                     file, h * 10.0, h * 10.0 + 5.0)),
              "highlight");
      }
    }
    check(db.execute_script("COMMIT"), "commit");
  }

  std::mt19937 random(7);
  const fs::path vectors_path = check(core::resolve_workspace_vector_db_path(folder.string()), "vector path");
  check(base::prepare_database(vectors_path, base::VECTOR_SCHEMA_SQL), "vector preparation");
  {
    auto vectors = check(base::Connection::open(vectors_path), "open vectors");
    std::vector<models::VideoShotInput> shots;
    std::vector<models::VideoKeyframeInput> keyframes;
    for (std::int64_t i = 0; i < 2000; ++i) {
      shots.push_back({"scene", i, i * 1000000, (i + 1) * 1000000, i * 1000, (i + 1) * 1000});
      keyframes.push_back({"middle", fmt::format("/t/{}.jpg", i), random_unit(random), i, i * 1000000 + 500000,
                           i * 1000 + 500});
    }
    check(models::replace_video_shots(vectors, 1, shots, keyframes,
                                      [](base::Connection&, std::int64_t) -> base::Result<void> { return {}; }),
          "shots");
  }

  report("list_workspace_highlight_files, 200 files x 20 highlights", 20, [&] {
    check(core::list_workspace_highlight_files(app_database, workspace.id), "highlight files");
  });
  report("list_workspace_video_highlights, 20 highlights", 50, [&] {
    check(core::list_workspace_video_highlights(app_database, workspace.id, "clips/v1.mp4"), "video highlights");
  });
  report("list_workspace_video_shots, 2,000 shots", 20, [&] {
    check(core::list_workspace_video_shots(app_database, workspace.id, "clips/v1.mp4"), "shots");
  });
  FixedEmbedder embedder(random_unit(random));
  report("search_workspace_video_shots, 2,000 keyframes (embedding excluded)", 20, [&] {
    check(core::search_workspace_video_shots(app_database, workspace.id, "clips/v1.mp4", "query", &embedder), "search");
  });
  report("list_indexed_workspace_media_paths, 200 files", 50, [&] {
    check(core::list_indexed_workspace_media_paths(app_database, workspace.id), "indexed paths");
  });
  report("get_workspace_media_index_asset", 50, [&] {
    check(core::get_workspace_media_index_asset(app_database, workspace.id, "clips/v100.mp4"), "asset");
  });
  return 0;
}
