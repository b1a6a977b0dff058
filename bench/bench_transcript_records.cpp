// Transcript record benchmarks, on a real workspace database in a temporary directory:
//   - `save_transcript` of a 10,000-line transcript with 12 words per line (word JSON written through
//     the stored-word record), which runs in one transaction on cached statements;
//   - the same rows inserted in autocommit (one transaction, and one journal sync, per statement),
//     which is what the save would cost without its transaction;
//   - `list_transcript_segments` and `load_transcript_segments_with_words` of that transcript.
// Prints its figures and the ratio of the two writes; never fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "library_bench.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/transcripts/stored_transcript_records.hpp"
#include "veltra/models/transcripts/transcript_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using namespace veltra::bench;

constexpr int kSegments = 10'000;
constexpr int kWordsPerSegment = 12;
constexpr int kRuns = 3;

models::TranscriptSave make_save() {
  models::TranscriptSave save;
  save.project_space_id = 1;
  save.media_file_id = 1;
  save.language = "en";
  save.plain_text = "bench";
  save.segments.reserve(kSegments);
  std::int32_t word_id = 0;
  for (int i = 0; i < kSegments; ++i) {
    models::TranscriptSegmentInput segment;
    segment.start_ms = i * 3000LL;
    segment.end_ms = i * 3000LL + 2990;
    std::vector<models::StoredTranscriptWord> words;
    for (int w = 0; w < kWordsPerSegment; ++w) {
      const std::int32_t start = i * 3000 + w * 250;
      words.push_back({word_id++, fmt::format("word{}", w), start, start + 240, 0.5 + 0.04 * w});
      segment.text += (w ? " " : "") + words.back().word;
    }
    segment.words = std::move(words);
    segment.vad_ids = {i};
    save.segments.push_back(std::move(segment));
  }
  return save;
}

base::Connection open_database(const std::filesystem::path& path) {
  check(base::prepare_database(path, base::MAIN_SCHEMA_SQL), "preparation");
  base::Connection db = check(base::Connection::open(path), "open");
  check(db.execute_script("INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'bench', '/bench');"
                          "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) "
                          "VALUES (1, 1, '/bench/a.mp4', 'a.mp4', 'video');"),
        "fixture");
  return db;
}

// The rows `save_transcript` writes, one autocommitted statement each.
void insert_in_autocommit(base::Connection& db, const models::TranscriptSave& save) {
  check(db.execute("DELETE FROM transcripts"), "clear");
  check(db.execute("INSERT INTO transcripts (project_space_id, media_file_id, language, status, plain_text) "
                   "VALUES (1, 1, 'en', 'completed', 'bench')"),
        "transcript");
  const std::int64_t transcript_id = db.last_insert_rowid();
  auto insert = check(db.prepare("INSERT INTO transcript_segments (transcript_id, speaker_id, segment_index, start_ms, "
                                 "end_ms, text, words_json, vad_ids, confidence, language, created_at, updated_at) "
                                 "VALUES (?, NULL, ?, ?, ?, ?, ?, ?, NULL, 'en', 0, 0)"),
                      "prepare");
  for (std::size_t i = 0; i < save.segments.size(); ++i) {
    const models::TranscriptSegmentInput& segment = save.segments[i];
    check(insert
              .bind_all(transcript_id, static_cast<std::int64_t>(i), segment.start_ms, segment.end_ms, segment.text,
                        models::write_stored_transcript_words(*segment.words), base::write_json(segment.vad_ids))
              .run(),
          "insert");
  }
}

}  // namespace

int main() {
  base::TempDirectory dir;
  const models::TranscriptSave save = make_save();

  base::Connection db = open_database(dir / "one/.veltra/db.sqlite");
  std::vector<double> save_times;
  std::int64_t transcript_id = 0;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    transcript_id = check(models::save_transcript(db, save), "save").transcript_id;
    save_times.push_back(seconds_since(start));
  }

  std::vector<double> list_times;
  std::vector<double> words_times;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    auto rows = check(models::list_transcript_segments(db, transcript_id), "list");
    list_times.push_back(seconds_since(start));
    if (rows.size() != kSegments || !rows.back().words || rows.back().words->size() != kWordsPerSegment) {
      fmt::print(stderr, "bench_transcript_records: listed lines do not match the save\n");
      return 1;
    }
    start = Clock::now();
    auto lines = check(models::load_transcript_segments_with_words(db, transcript_id), "load with words");
    words_times.push_back(seconds_since(start));
  }

  base::Connection plain = open_database(dir / "two/.veltra/db.sqlite");
  std::vector<double> autocommit_times;
  for (int run = 0; run < kRuns; ++run) {
    auto start = Clock::now();
    insert_in_autocommit(plain, save);
    autocommit_times.push_back(seconds_since(start));
  }

  const double saved = median(save_times);
  const double autocommit = median(autocommit_times);
  fmt::print("transcript of {} lines x {} words (median of {} runs, WAL: {})\n", kSegments, kWordsPerSegment, kRuns,
             db.wal_enabled() ? "yes" : "no");
  fmt::print("save_transcript, one transaction:     {:8.1f} ms ({:.0f} lines/s)\n", saved * 1e3, kSegments / saved);
  fmt::print("same inserts in autocommit:           {:8.1f} ms ({:.0f} lines/s)\n", autocommit * 1e3,
             kSegments / autocommit);
  fmt::print("autocommit / one transaction:         {:8.1f}x\n", autocommit / saved);
  fmt::print("list_transcript_segments:             {:8.1f} ms\n", median(list_times) * 1e3);
  fmt::print("load_transcript_segments_with_words:  {:8.1f} ms\n", median(words_times) * 1e3);
  return 0;
}
