// Transcript mark benchmarks, on a real workspace database in a temporary directory holding one
// transcript of 10,000 lines:
//   - marking 1,000 deleted ranges in one call (what the AI duplicate detection stores at once), and
//     unmarking them again;
//   - loading the highlights of the transcript by line: 5,000 user highlights plus the first AI
//     highlight of each of 200 chapters of the current note (what every transcript load reads);
//   - replacing a set of 500 timeline regions and reading it back.
// Prints its figures; never fails on a time.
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
#include "veltra/models/marks/timeline_region_store.hpp"
#include "veltra/models/marks/transcript_mark_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using namespace veltra::bench;

constexpr int kLines = 10'000;
constexpr int kChapters = 200;
constexpr std::int64_t kTranscript = 1;

// One transcript of kLines lines (ids 1..kLines, each "第N句 with 😀 text"), a current note with
// kChapters chapters and two AI highlights per chapter.
void fill_workspace(base::Connection& db) {
  check(db.execute_script(
            "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'bench', '/bench');"
            "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) "
            "VALUES (1, 1, '/bench/a.mp4', 'a.mp4', 'video');"
            "INSERT INTO transcripts (id, project_space_id, media_file_id) VALUES (1, 1, 1);"
            "INSERT INTO source_videos (id, project_space_id, platform, canonical_url, media_file_id) "
            "VALUES (1, 1, 'local', 'file:///bench/a.mp4', 1);"
            "INSERT INTO video_notes (id, source_video_id, transcript_id, revision, status, is_current) "
            "VALUES (1, 1, 1, 1, 'completed', 1);"),
        "fixture");
  auto transaction = check(db.begin(base::TransactionKind::immediate), "begin");
  auto line = check(db.prepare("INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, "
                               "text) VALUES (?, 1, ?, ?, ?, ?)"),
                    "prepare lines");
  for (int i = 1; i <= kLines; ++i) {
    check(line.bind_all(i, i - 1, (i - 1) * 2000, i * 2000, fmt::format("第{}句 with 😀 text", i)).run(), "line");
  }
  auto chapter = check(db.prepare("INSERT INTO video_note_chapters (id, note_id, chapter_index, title, start_ms, "
                                  "end_ms) VALUES (?, 1, ?, 'chapter', ?, ?)"),
                       "prepare chapters");
  auto highlight = check(db.prepare("INSERT INTO ai_sentence_highlights (transcript_id, chapter_id, segment_id, "
                                    "start, end) VALUES (1, ?, ?, ?, ?)"),
                         "prepare highlights");
  const int lines_per_chapter = kLines / kChapters;
  for (int c = 1; c <= kChapters; ++c) {
    const int first_line = (c - 1) * lines_per_chapter + 1;
    check(chapter.bind_all(c, c - 1, (first_line - 1) * 2000, (first_line - 1 + lines_per_chapter) * 2000).run(),
          "chapter");
    for (int h = 0; h < 2; ++h) {
      const int segment = first_line + 3 + h * 10;
      check(highlight.bind_all(c, segment, (segment - 1) * 2000, segment * 2000).run(), "highlight");
    }
  }
  check(transaction.commit(), "commit");
}

void bench_marking(base::Connection& db) {
  std::vector<models::TranscriptTextRangeInput> ranges;
  for (int i = 0; i < 1000; ++i) ranges.push_back({i * 7 + 1, 0, 3, "第1句"});
  std::vector<double> marks;
  std::vector<double> unmarks;
  for (int round = 0; round < 9; ++round) {
    auto start = Clock::now();
    check(models::mark_deleted_text_ranges(db, kTranscript, ranges), "mark");
    marks.push_back(seconds_since(start));
    start = Clock::now();
    check(models::unmark_deleted_text_ranges(db, kTranscript, ranges), "unmark");
    unmarks.push_back(seconds_since(start));
  }
  fmt::print("mark_deleted_text_ranges, 1,000 ranges in one call: {:.2f} ms (median of 9)\n", median(marks) * 1e3);
  fmt::print("unmark_deleted_text_ranges, 1,000 ranges in one call: {:.2f} ms (median of 9)\n", median(unmarks) * 1e3);
}

void bench_loading(base::Connection& db) {
  std::vector<models::TranscriptTextRangeInput> ranges;
  for (int i = 0; i < 5000; ++i) ranges.push_back({i * 2 + 1, i % 3, i % 3 + 4, "text"});
  check(models::mark_highlighted_text_ranges(db, kTranscript, ranges), "mark highlights");
  std::vector<double> loads;
  std::size_t lines = 0;
  for (int round = 0; round < 21; ++round) {
    auto start = Clock::now();
    auto marks = check(models::load_transcript_marks(db, "highlighted", kTranscript), "load");
    loads.push_back(seconds_since(start));
    lines = marks.size();
  }
  fmt::print("load_transcript_marks \"highlighted\", 5,000 ranges + {} AI highlights on {} lines: {:.2f} ms "
             "(median of 21)\n",
             kChapters, lines, median(loads) * 1e3);
}

void bench_regions(base::Connection& db) {
  std::vector<models::TranscriptTimelineRegionTime> regions;
  for (int i = 0; i < 500; ++i) {
    regions.push_back({i % 2 == 0 ? "deleted" : "highlighted", fmt::format("region-{}", i), i * 1000, i * 1000 + 900});
  }
  std::vector<double> replaces;
  std::vector<double> loads;
  for (int round = 0; round < 9; ++round) {
    auto start = Clock::now();
    check(models::validate_timeline_region_times(regions), "validate");
    check(models::replace_timeline_region_times(db, kTranscript, regions), "replace");
    replaces.push_back(seconds_since(start));
    start = Clock::now();
    check(models::load_timeline_region_times(db, kTranscript), "load regions");
    loads.push_back(seconds_since(start));
  }
  fmt::print("validate + replace_timeline_region_times, 500 regions: {:.2f} ms (median of 9)\n", median(replaces) * 1e3);
  fmt::print("load_timeline_region_times, 500 regions: {:.2f} ms (median of 9)\n", median(loads) * 1e3);
}

}  // namespace

int main() {
  base::TempDirectory temp;
  const std::filesystem::path path = temp / "marks/.veltra/db.sqlite";
  check(base::prepare_database(path, base::MAIN_SCHEMA_SQL), "preparation");
  base::Connection db = check(base::Connection::open(path), "open");
  auto start = Clock::now();
  fill_workspace(db);
  fmt::print("fixture: {} lines, {} chapters in {:.0f} ms\n", kLines, kChapters, seconds_since(start) * 1e3);
  bench_marking(db);
  bench_loading(db);
  bench_regions(db);
  return 0;
}
