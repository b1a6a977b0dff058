// Subtitle search benchmarks on real files in a temporary directory, over a workspace of 50 media
// files, each a 30-minute recording with two transcripts (only the later one is searched) of 600
// lines, 600 voice regions with emotions, 120 sound events and 8 highlights:
//   - search_subtitle_segments_query with the empty filter, with a speaker and emotion filter, and
//     with only highlights;
//   - list_subtitle_search_facets;
//   - search_subtitle_embeddings ranking every line of the workspace (30,000 candidates, 256 floats
//     each) and a 1,000-candidate subset, limit 20.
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
#include "veltra/models/subtitle_search/subtitle_embedding_store.hpp"
#include "veltra/models/subtitle_search/subtitle_search_query.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using namespace veltra::bench;

constexpr int kFiles = 50;
constexpr int kLinesPerTranscript = 600;
constexpr int kSoundEventsPerFile = 120;
constexpr int kHighlightsPerFile = 8;
constexpr std::int64_t kLineMs = 3000;

const std::vector<std::string> kWords = {"the", "model", "search", "we", "talk", "about", "data", "and", "then",
                                         "really", "people", "think", "video", "podcast", "because", "right"};

std::string sentence(std::mt19937& random) {
  std::string text;
  const int words = std::uniform_int_distribution<int>(8, 18)(random);
  for (int w = 0; w < words; ++w) {
    if (w) text += ' ';
    text += kWords[std::uniform_int_distribution<std::size_t>(0, kWords.size() - 1)(random)];
  }
  return text;
}

// The workspace: ids of the searchable lines are returned.
std::vector<std::int64_t> build_workspace(const std::filesystem::path& path) {
  check(base::prepare_database(path, base::MAIN_SCHEMA_SQL), "preparation");
  base::Connection db = check(base::Connection::open(path), "open");
  auto transaction = check(db.begin(base::TransactionKind::immediate), "begin");
  check(db.execute_script(
            "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'bench', '/bench');"
            "INSERT INTO speakers (id, project_space_id, display_name, voice_profile_json) VALUES "
            "(1, 1, 'Host', '{}'), (2, 1, 'Guest', '{}'), (3, 1, 'Caller', NULL), (4, 1, 'Producer', '{}');"),
        "fixture");
  std::mt19937 random(5);
  const std::vector<std::string> emotions = {"neutral", "happy", "sad", "angry", "neu", "surprised"};
  const std::vector<std::pair<std::string, std::string>> events = {
      {"/m/09x0r", "Speech"}, {"/m/028v0c", "Silence"}, {"/m/04rlf", "Music"},
      {"/m/0l15bq", "Laughter"}, {"/m/028ght", "Applause"}, {"/m/0bt9lr", "Dog"}};
  auto insert_file = check(db.prepare("INSERT INTO media_files (id, project_space_id, file_path, file_name, "
                                      "media_type) VALUES (?, 1, ?, ?, 'video')"),
                           "prepare");
  auto insert_metadata = check(db.prepare("INSERT INTO media_file_metadata (media_file_id, metadata_key, "
                                          "metadata_value) VALUES (?, 'relative_path', ?)"),
                               "prepare");
  auto insert_transcript = check(db.prepare("INSERT INTO transcripts (project_space_id, media_file_id, status, "
                                            "updated_at) VALUES (1, ?, 'completed', ?)"),
                                 "prepare");
  auto insert_vad = check(db.prepare("INSERT INTO vads (video_id, segment_index, start_time, end_time, emotion) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                          "prepare");
  auto insert_line = check(db.prepare("INSERT INTO transcript_segments (transcript_id, segment_index, start_ms, "
                                      "end_ms, text, speaker_id, vad_ids) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                           "prepare");
  auto insert_event = check(db.prepare("INSERT INTO soundevents (video_id, start_time, end_time, event_id, "
                                       "event_index, label, confidence) VALUES (?, ?, ?, ?, ?, ?, 0.8)"),
                            "prepare");
  auto insert_highlight = check(db.prepare("INSERT INTO highlights (video_id, start_time, end_time, score, "
                                           "highlight_type, source, selected) VALUES (?, ?, ?, 0.7, 'funny', "
                                           "'llm', ?)"),
                                "prepare");
  std::vector<std::int64_t> searchable;
  for (int f = 1; f <= kFiles; ++f) {
    const std::string name = fmt::format("episode-{:02}.mp4", f);
    check(insert_file.bind_all(f, fmt::format("/bench/podcasts/{}", name), name).run(), "file");
    check(insert_metadata.bind_all(f, fmt::format("podcasts/{}", name)).run(), "metadata");
    std::vector<std::int64_t> vad_ids;
    for (int v = 0; v < kLinesPerTranscript; ++v) {
      const double start = static_cast<double>(v * kLineMs) / 1000.0;
      const std::string& emotion = emotions[std::uniform_int_distribution<std::size_t>(0, emotions.size() - 1)(random)];
      check(insert_vad.bind_all(f, v, start + 0.1, start + 2.8, emotion).run(), "vad");
      vad_ids.push_back(db.last_insert_rowid());
    }
    for (int t = 0; t < 2; ++t) {
      check(insert_transcript.bind_all(f, 1000 + t).run(), "transcript");
      const std::int64_t transcript = db.last_insert_rowid();
      for (int l = 0; l < kLinesPerTranscript; ++l) {
        const std::int64_t start = l * kLineMs;
        const std::string ids = l + 1 < kLinesPerTranscript
                                    ? fmt::format("[{},{}]", vad_ids[static_cast<std::size_t>(l)],
                                                  vad_ids[static_cast<std::size_t>(l + 1)])
                                    : fmt::format("[{}]", vad_ids[static_cast<std::size_t>(l)]);
        check(insert_line.bind_all(transcript, l, start, start + kLineMs - 100, sentence(random), 1 + l % 4, ids).run(),
              "line");
        if (t == 1) searchable.push_back(db.last_insert_rowid());
      }
    }
    for (int e = 0; e < kSoundEventsPerFile; ++e) {
      const double start = std::uniform_real_distribution<double>(0.0, 1790.0)(random);
      const auto& [event_id, label] = events[static_cast<std::size_t>(e) % events.size()];
      check(insert_event.bind_all(f, start, start + std::uniform_real_distribution<double>(0.5, 10.0)(random),
                                  event_id, e % events.size(), label)
                .run(),
            "sound event");
    }
    for (int h = 0; h < kHighlightsPerFile; ++h) {
      const double start = 200.0 * h + 10.0;
      check(insert_highlight.bind_all(f, start, start + 30.0, h % 2).run(), "highlight");
    }
  }
  check(transaction.commit(), "commit");
  return searchable;
}

void bench_query(const std::filesystem::path& path, const char* label, const models::SubtitleSearchFilter& filter) {
  std::vector<double> times;
  std::size_t rows = 0;
  for (int run = 0; run < 7; ++run) {
    auto start = Clock::now();
    rows = check(models::search_subtitle_segments_query(path, 1, filter), label).size();
    times.push_back(seconds_since(start));
  }
  fmt::print("search_subtitle_segments_query, {}: median {:.1f} ms, best {:.1f} ms ({} rows)\n", label,
             median(times) * 1e3, *std::min_element(times.begin(), times.end()) * 1e3, rows);
}

void bench_embeddings(const std::filesystem::path& path, const std::vector<std::int64_t>& lines) {
  base::Connection db = check(base::Connection::open(path), "open");
  std::mt19937 random(9);
  std::normal_distribution<float> normal;
  std::vector<models::SubtitleEmbeddingEntry> entries;
  entries.reserve(lines.size());
  for (std::int64_t id : lines) {
    std::vector<float> vector(models::kSubtitleEmbeddingDimension);
    for (float& value : vector) value = normal(random);
    entries.push_back({std::move(vector), id});
  }
  auto start = Clock::now();
  check(models::replace_subtitle_embeddings(db, entries), "replace");
  fmt::print("replace_subtitle_embeddings, {} lines x {} floats, one transaction: {:.2f} s\n", entries.size(),
             models::kSubtitleEmbeddingDimension, seconds_since(start));

  std::vector<float> query(models::kSubtitleEmbeddingDimension);
  auto run = [&](std::span<const std::int64_t> candidates, int runs) {
    std::vector<double> times;
    std::size_t hits = 0;
    for (int r = 0; r < runs; ++r) {
      for (float& value : query) value = normal(random);
      auto begin = Clock::now();
      hits = check(models::search_subtitle_embeddings(path, query, candidates, 20), "search").size();
      times.push_back(seconds_since(begin));
    }
    fmt::print("search_subtitle_embeddings, {} candidates, limit 20: median {:.1f} ms ({} statements, {} hits)\n",
               candidates.size(), median(times) * 1e3,
               (candidates.size() + models::kSubtitleEmbeddingSearchChunk - 1) / models::kSubtitleEmbeddingSearchChunk,
               hits);
  };
  run(lines, 5);
  run(std::span<const std::int64_t>(lines).subspan(0, 1000), 20);
}

}  // namespace

int main() {
  check(base::ensure_sqlite_vec_extension(), "registering sqlite-vec");
  const base::TempDirectory dir;
  const std::filesystem::path db_path = dir.path() / ".veltra" / "db.sqlite";
  const std::filesystem::path vec_path = dir.path() / ".veltra" / "vec.sqlite";

  auto build_start = Clock::now();
  const std::vector<std::int64_t> lines = build_workspace(db_path);
  fmt::print("workspace of {} files, {} searchable lines ({} stored): built in {:.2f} s\n", kFiles, lines.size(),
             lines.size() * 2, seconds_since(build_start));

  bench_query(db_path, "empty filter", {});
  models::SubtitleSearchFilter narrowed;
  narrowed.speaker_id = 2;
  narrowed.emotion = "happy";
  bench_query(db_path, "speaker and emotion filter", narrowed);
  models::SubtitleSearchFilter highlights;
  highlights.only_highlights = true;
  bench_query(db_path, "only highlights", highlights);

  std::vector<double> times;
  std::size_t values = 0;
  for (int run = 0; run < 7; ++run) {
    auto start = Clock::now();
    auto facets = check(models::list_subtitle_search_facets(db_path, 1), "facets");
    values = facets.speakers.size() + facets.emotions.size() + facets.audio_events.size();
    times.push_back(seconds_since(start));
  }
  fmt::print("list_subtitle_search_facets: median {:.1f} ms ({} values)\n", median(times) * 1e3, values);

  check(base::prepare_database(vec_path, base::VECTOR_SCHEMA_SQL), "vector preparation");
  bench_embeddings(vec_path, lines);
  return 0;
}
