// Database foundation benchmarks, on real files in a temporary directory:
//   - prepare_database calls per second on a file already prepared (the per-operation cost);
//   - one 10,000-segment transcript with word JSON written in one transaction;
//   - nearest-neighbour search over 100,000 vectors of 256 floats, with vec0's MATCH and with scans
//     ordered by vec_distance_cosine (over a plain BLOB table, and over the vec0 table itself).
// Prints its figures; never fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "library_bench.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra::base;
using namespace veltra::bench;

void bench_prepare(const std::filesystem::path& dir) {
  std::filesystem::path path = dir / "prepared/.veltra/db.sqlite";
  auto first_start = Clock::now();
  check(prepare_database(path, MAIN_SCHEMA_SQL), "first preparation");
  double first = seconds_since(first_start);
  std::size_t calls = 0;
  auto start = Clock::now();
  while (seconds_since(start) < 1.0) {
    for (int i = 0; i < 1000; ++i) check(prepare_database(path, MAIN_SCHEMA_SQL), "preparation");
    calls += 1000;
  }
  double elapsed = seconds_since(start);
  fmt::print("prepare_database, first call (script + migration pass): {:.1f} ms\n", first * 1e3);
  fmt::print("prepare_database on a prepared file: {:.0f} calls/s ({:.2f} us per call)\n", static_cast<double>(calls) / elapsed,
             elapsed / static_cast<double>(calls) * 1e6);
}

std::string words_json(std::mt19937& random, int segment, std::int64_t start_ms) {
  std::string json = "[";
  for (int w = 0; w < 12; ++w) {
    if (w) json += ',';
    json += fmt::format(R"({{"confidence":{:.3f},"endMs":{},"id":{},"startMs":{},"word":"word{}"}})",
                        std::uniform_real_distribution<double>(0.5, 1.0)(random), start_ms + w * 250 + 240,
                        segment * 12 + w, start_ms + w * 250, w);
  }
  return json + "]";
}

void bench_transcript_insert(const std::filesystem::path& dir) {
  constexpr int segments = 10'000;
  std::filesystem::path path = dir / "transcript/.veltra/db.sqlite";
  check(prepare_database(path, MAIN_SCHEMA_SQL), "preparation");
  Connection db = check(Connection::open(path), "open");
  check(db.execute_script("INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'bench', '/bench');"
                          "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) "
                          "VALUES (1, 1, '/bench/a.mp4', 'a.mp4', 'video');"),
        "fixture");
  std::mt19937 random(7);
  std::vector<std::string> json(segments);
  for (int i = 0; i < segments; ++i) json[static_cast<std::size_t>(i)] = words_json(random, i, i * 3000LL);

  std::vector<double> times;
  for (int run = 0; run < 5; ++run) {
    auto start = Clock::now();
    auto transaction = check(db.begin(TransactionKind::immediate), "begin");
    check(db.execute("INSERT INTO transcripts (project_space_id, media_file_id, language, status) "
                     "VALUES (1, 1, 'en', 'completed')"),
          "transcript");
    std::int64_t transcript_id = db.last_insert_rowid();
    auto insert = check(db.prepare("INSERT INTO transcript_segments (transcript_id, segment_index, start_ms, end_ms, "
                                   "text, words_json, confidence, language) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        "prepare");
    for (int i = 0; i < segments; ++i) {
      check(insert
                .bind_all(transcript_id, i, i * 3000LL, i * 3000LL + 2990,
                          "word0 word1 word2 word3 word4 word5 word6 word7 word8 word9 word10 word11",
                          json[static_cast<std::size_t>(i)], 0.9, "en")
                .run(),
            "insert");
    }
    check(transaction.commit(), "commit");
    times.push_back(seconds_since(start));
  }
  double best = *std::min_element(times.begin(), times.end());
  fmt::print("10,000-segment transcript with word JSON, one transaction: median {:.1f} ms, best {:.1f} ms "
             "({:.0f} segments/s)\n",
             median(times) * 1e3, best * 1e3, segments / best);
}

void bench_knn(const std::filesystem::path& dir) {
  constexpr int rows = 100'000;
  constexpr int dimensions = 256;
  constexpr int k = 10;
  std::filesystem::path path = dir / "knn/.veltra/vec.sqlite";
  check(prepare_database(path, VECTOR_SCHEMA_SQL), "preparation");
  Connection db = check(Connection::open(path), "open");

  std::mt19937 random(11);
  std::normal_distribution<float> normal;
  std::vector<float> vector(dimensions);
  auto fill = [&] {
    for (float& value : vector) value = normal(random);
  };
  auto insert_start = Clock::now();
  {
    auto transaction = check(db.begin(TransactionKind::immediate), "begin");
    auto insert = check(db.prepare("INSERT INTO subtitle_embeddings_gemma(rowid, embedding) VALUES (?, ?)"), "prepare");
    check(db.execute_script("CREATE TABLE bench_vectors (id INTEGER PRIMARY KEY, embedding BLOB NOT NULL)"), "table");
    auto insert_plain = check(db.prepare("INSERT INTO bench_vectors(id, embedding) VALUES (?, ?)"), "prepare");
    for (int i = 1; i <= rows; ++i) {
      fill();
      check(insert.bind_all(i, vector).run(), "insert");
      check(insert_plain.bind_all(i, vector).run(), "insert");
    }
    check(transaction.commit(), "commit");
  }
  fmt::print("insert of {} x {} floats into a vec0 table and a plain BLOB table, one transaction: {:.2f} s\n", rows,
             dimensions, seconds_since(insert_start));

  auto run_queries = [&](const char* label, std::string_view sql, int queries) {
    auto statement = check(db.prepare(sql), "prepare");
    std::vector<double> times;
    std::size_t found = 0;
    for (int q = 0; q < queries; ++q) {
      fill();
      auto start = Clock::now();
      auto ids = check(statement.bind_all(vector, k).fetch_all([](const Row& row) { return row.get<std::int64_t>(0); }),
                       label);
      times.push_back(seconds_since(start));
      found += ids.size();
    }
    fmt::print("{} over {} x {} floats, k={}: median {:.1f} ms per query ({} queries, {} rows returned)\n", label,
               rows, dimensions, k, median(times) * 1e3, queries, found);
  };
  run_queries("KNN with MATCH (vec0)", "SELECT rowid FROM subtitle_embeddings_gemma WHERE embedding MATCH ? AND k = ?",
              20);
  run_queries("KNN with vec_distance_cosine (plain BLOB table)",
              "SELECT id FROM bench_vectors ORDER BY vec_distance_cosine(embedding, ?) LIMIT ?", 10);
  run_queries("KNN with vec_distance_cosine (full scan of the vec0 table)",
              "SELECT rowid FROM subtitle_embeddings_gemma ORDER BY vec_distance_cosine(embedding, ?) LIMIT ?", 3);
}

}  // namespace

int main() {
  check(ensure_sqlite_vec_extension(), "registering sqlite-vec");
  const TempDirectory dir;
  bench_prepare(dir.path());
  bench_transcript_insert(dir.path());
  bench_knn(dir.path());
  return 0;
}
