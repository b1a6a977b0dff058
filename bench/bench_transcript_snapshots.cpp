// Transcript rollback snapshot benchmarks, on real workspace and vector databases in a temporary
// directory: a transcript of 3,000 lines (words, a translation and a highlighted range per line), one
// search document with its full-text row per line, and a 256-float vector per line.
//   - capture: the whole snapshot read from both files and stored;
//   - restore: after a failed task replaced every line, its documents and vectors, the snapshot
//     written back into both files and deleted.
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
#include "veltra/models/transcript_rollback/transcript_snapshot_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using namespace veltra::bench;

constexpr int kLines = 3000;
constexpr int kDimensions = 256;
constexpr int kRounds = 5;
constexpr std::int64_t kTask = 1;
constexpr std::string_view kMediaPath = "/bench/a.mp4";

// Lines of transcript 1 with ids from `first_id`, their documents and vectors.
void write_lines(base::Connection& workspace, base::Connection& vectors, std::int64_t first_id, std::mt19937& random) {
  std::uniform_real_distribution<float> distribution(-1.0f, 1.0f);
  auto transaction = check(workspace.begin(base::TransactionKind::immediate), "begin");
  auto vector_transaction = check(vectors.begin(base::TransactionKind::immediate), "begin vectors");
  std::vector<float> values(kDimensions);
  for (int i = 0; i < kLines; ++i) {
    const std::int64_t id = first_id + i;
    const std::string text = fmt::format("line {} with a few words of spoken text", id);
    check(workspace.execute("INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, "
                            "text, words_json, confidence) VALUES (?, 1, ?, ?, ?, ?, ?, ?)",
                            id, i, i * 1000, i * 1000 + 900, text,
                            R"([{"word":"line","startMs":0,"endMs":300,"confidence":0.91}])", 0.1 * (i % 10)),
          "insert line");
    check(workspace.execute("INSERT INTO subtitle_translations (source_transcript_id, source_segment_id, "
                            "target_language, text) VALUES (1, ?, 'zh', ?)",
                            id, text),
          "insert translation");
    check(workspace.execute("INSERT INTO transcript_highlighted_text_ranges (transcript_id, segment_id, "
                            "start_offset, end_offset, text) VALUES (1, ?, 0, 4, 'line')",
                            id),
          "insert range");
    check(vectors.execute("INSERT INTO media_search_documents (project_space_id, media_file_id, source_table, "
                          "source_record_id, document_type, content_text) VALUES (1, 1, 'transcript_segments', ?, "
                          "'segment', ?)",
                          id, text),
          "insert document");
    check(vectors.execute("INSERT INTO media_search_fts (rowid, content_text) VALUES (?, ?)",
                          vectors.last_insert_rowid(), text),
          "insert full-text row");
    for (float& value : values) value = distribution(random);
    check(vectors.execute("INSERT INTO subtitle_embeddings_gemma (rowid, embedding) VALUES (?, ?)", id, values),
          "insert vector");
  }
  check(transaction.commit(), "commit");
  check(vector_transaction.commit(), "commit vectors");
}

// What a failed task leaves: every line, document and vector replaced by new ones.
void replace_lines(base::Connection& workspace, base::Connection& vectors, std::int64_t first_id,
                   std::mt19937& random) {
  check(workspace.execute("DELETE FROM transcript_segments WHERE transcript_id = 1"), "delete lines");
  check(vectors.execute("DELETE FROM media_search_fts WHERE rowid IN (SELECT id FROM media_search_documents)"),
        "delete full-text rows");
  check(vectors.execute("DELETE FROM media_search_documents"), "delete documents");
  check(vectors.execute("DELETE FROM subtitle_embeddings_gemma"), "delete vectors");
  write_lines(workspace, vectors, first_id, random);
}

}  // namespace

int main() {
  check(base::ensure_sqlite_vec_extension(), "vector extension");
  base::TempDirectory temp;
  const std::filesystem::path workspace_db = temp / ".veltra" / "db.sqlite";
  const std::filesystem::path vector_db = temp / ".veltra" / "vec.sqlite";
  check(base::prepare_database(workspace_db, base::MAIN_SCHEMA_SQL), "prepare workspace");
  check(base::prepare_database(vector_db, base::VECTOR_SCHEMA_SQL), "prepare vectors");
  auto workspace = check(base::Connection::open(workspace_db), "open workspace");
  auto vectors = check(base::Connection::open(vector_db), "open vectors");
  check(workspace.execute_script(
            "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'bench', '/bench');"
            "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) "
            "VALUES (1, 1, '/bench/a.mp4', 'a.mp4', 'video');"
            "INSERT INTO transcripts (id, project_space_id, media_file_id, status) VALUES (1, 1, 1, 'completed');"),
        "fixture");
  std::mt19937 random(1);
  write_lines(workspace, vectors, 1, random);

  std::vector<double> captures;
  std::vector<double> restores;
  std::size_t document_bytes = 0;
  std::int64_t next_id = 1 + kLines;
  for (int round = 0; round < kRounds; ++round) {
    auto start = Clock::now();
    check(models::capture_transcript_snapshot(workspace_db, vector_db, kTask, kMediaPath), "capture");
    captures.push_back(seconds_since(start));
    document_bytes = static_cast<std::size_t>(check(
        workspace.query_value<std::int64_t>("SELECT length(snapshot_json) FROM transcript_task_snapshots"),
        "document size"));

    replace_lines(workspace, vectors, next_id, random);
    next_id += kLines;
    start = Clock::now();
    auto outcome = check(models::restore_transcript_snapshot(workspace_db, vector_db, kTask), "restore");
    restores.push_back(seconds_since(start));
    if (outcome != models::TranscriptRestoreOutcome::restored) {
      fmt::print(stderr, "bench_transcript_snapshots: the restore did not restore\n");
      return 1;
    }
  }

  fmt::print("transcript snapshot of {} lines, {}-float vectors: document {:.1f} MB\n", kLines, kDimensions,
             static_cast<double>(document_bytes) / 1e6);
  fmt::print("capture: median {:.1f} ms (min {:.1f} ms) over {} rounds\n", median(captures) * 1e3,
             *std::min_element(captures.begin(), captures.end()) * 1e3, kRounds);
  fmt::print("restore after every line was replaced: median {:.1f} ms (min {:.1f} ms) over {} rounds\n",
             median(restores) * 1e3, *std::min_element(restores.begin(), restores.end()) * 1e3, kRounds);
  return 0;
}
