// Task store benchmarks, on a real application database in a temporary directory holding 100,000
// task executions, one in 20 with parameters that are not JSON, one in 25 with a result that is not
// JSON, one in 10 with an account token in its parameters and most finished ones with token counts in
// their results:
//   - the token-column backfill of the opening, first over unfilled columns and then repeated;
//   - the largest id (the start-up bound of the executor);
//   - loading every row newest first, and the same with each row's parameters redacted for a listing;
//   - loading the newest 50 rows and one row by id.
// Prints milliseconds per query (median of repeated runs); never fails on a time.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "library_bench.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/tasks/task_execution_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using namespace veltra::bench;

constexpr int kRows = 100'000;
constexpr int kRepeats = 5;

const char* const kStatuses[] = {"completed", "failed", "pending", "running", "paused", "aborted"};

void fill_tasks(base::Connection& db) {
  auto transaction = check(db.begin(base::TransactionKind::immediate), "begin");
  auto insert = check(db.prepare("INSERT INTO task_executions (id, project_space_id, task_type, status, "
                                 "parameters_json, result_json, progress, created_at, updated_at) "
                                 "VALUES (?, 1, ?, ?, ?, ?, ?, ?, ?)"),
                      "prepare rows");
  for (int i = 1; i <= kRows; ++i) {
    std::string parameters =
        i % 20 == 0   ? fmt::format("{{\"workspaceId\":1,\"mediaFilePath\":\"media/{}.mp4\"", i)  // cut short
        : i % 10 == 0 ? fmt::format(R"({{"workspaceId":1,"mediaFilePath":"media/{}.mp4","authToken":"tok-{}"}})", i, i)
                      : fmt::format(R"({{"workspaceId":1,"url":"https://example.com/v/{}","action":"summarize"}})", i);
    std::string result = i % 25 == 0 ? std::string("{\"relativePath\":")
                         : i % 3 == 0
                             ? fmt::format(R"({{"relativePath":"media/{}.mp4","inputTokens":{},"outputTokens":{}}})", i,
                                           i * 7, i)
                             : fmt::format(R"({{"relativePath":"media/{}.mp4"}})", i);
    const std::int64_t updated = 1'700'000'000'000 + static_cast<std::int64_t>(i % 5000) * 1000;
    check(insert
              .bind_all(i, i % 2 == 0 ? "video_summary" : "local_transcription", kStatuses[i % 6], parameters, result,
                        0.5, updated - 1000, updated)
              .run(),
          "row");
  }
  check(transaction.commit(), "commit");
}

template <class F>
double median_ms(F&& query) {
  std::vector<double> runs;
  for (int i = 0; i < kRepeats; ++i) {
    const auto start = Clock::now();
    query();
    runs.push_back(seconds_since(start) * 1000.0);
  }
  return median(runs);
}

}  // namespace

int main() {
  base::TempDirectory dir;
  const std::filesystem::path path = dir / "db.sqlite";
  check(base::prepare_database(path, base::MAIN_SCHEMA_SQL), "prepare");
  base::Connection db = check(base::Connection::open(path), "open");
  check(db.execute("INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'bench', '/bench')"), "workspace");
  check(models::ensure_task_token_columns(db), "token columns");
  fill_tasks(db);

  fmt::print("task store: {} rows, 1 in 20 with parameters that are not JSON, 1 in 25 with such a result\n", kRows);

  auto start = Clock::now();
  const auto first = check(models::ensure_task_token_columns(db), "backfill");
  fmt::print("  token backfill, first pass:       {:9.2f} ms ({} rows filled)\n", seconds_since(start) * 1000.0,
             first.backfilled_rows);
  fmt::print("  token backfill, repeated:         {:9.2f} ms\n",
             median_ms([&] { check(models::ensure_task_token_columns(db), "backfill again"); }));
  fmt::print("  largest id:                       {:9.3f} ms\n",
             median_ms([&] { check(models::latest_task_execution_id(db), "largest id"); }));

  std::size_t listed = 0;
  fmt::print("  load all rows:                    {:9.2f} ms\n", median_ms([&] {
               listed = check(models::load_task_executions(db), "load all").size();
             }));
  std::size_t redacted = 0;
  fmt::print("  load all rows, redacted listing:  {:9.2f} ms\n", median_ms([&] {
               auto rows = check(models::load_task_executions(db), "load all");
               redacted = 0;
               for (models::TaskExecution& row : rows) {
                 const auto before = row.parameters_json;
                 row = models::redact_task_execution_secrets(std::move(row));
                 if (row.parameters_json != before) ++redacted;
               }
             }));
  fmt::print("  load newest 50:                   {:9.3f} ms\n",
             median_ms([&] { check(models::load_task_executions(db, 50), "load 50"); }));
  fmt::print("  one row by id:                    {:9.3f} ms\n",
             median_ms([&] { check(models::get_task_execution(db, kRows / 2), "get"); }));
  fmt::print("  ({} rows listed, {} with a secret blanked)\n", listed, redacted);
  return 0;
}
