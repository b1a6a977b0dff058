// Media file record benchmarks, on a real workspace database in a temporary directory:
//   - registering 2,000 files with 25 metadata entries each (upsert + metadata replacement per file),
//     each file committed on its own and all files in one caller transaction;
//   - lookups over those files: the id by path, opening the database alone, the indexed asset (which
//     opens its own connection) and the list of indexed relative paths.
// Prints its figures; never fails on a time.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include <fmt/core.h>

#include "library_bench.hpp"
#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/sqlite/sqlite.hpp"
#include "veltra/models/media/media_file_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using namespace veltra::bench;

constexpr int kFiles = 2'000;
constexpr int kMetadataEntries = 25;

std::string relative_path_of(int file) { return fmt::format("clips/{:04}/clip-{}.mp4", file / 100, file); }

models::MediaFileUpsert file_row(int file) {
  return models::MediaFileUpsert{.project_space_id = 1,
                                 .file_path = "/bench/" + relative_path_of(file),
                                 .file_name = fmt::format("clip-{}.mp4", file),
                                 .file_extension = "mp4",
                                 .media_type = "video",
                                 .mime_type = "video/mp4",
                                 .file_size_bytes = 100'000'000 + file,
                                 .duration_ms = 60'000 + file,
                                 .import_source = std::string(models::media_import_source_batch_index),
                                 .timestamp = 1'700'000'000};
}

models::MediaFileMetadata metadata_of(int file) {
  models::MediaFileMetadata metadata = {{"relative_path", relative_path_of(file)},
                                        {"index_status", "completed"},
                                        {"derived_audio_path", fmt::format("/bench/.veltra/audio/{}.wav", file)}};
  for (int i = static_cast<int>(metadata.size()); i < kMetadataEntries; ++i) {
    metadata.emplace(fmt::format("probe_{:02}", i), i % 2 ? fmt::format("{}.5", file + i) : fmt::format("codec-{}", i));
  }
  return metadata;
}

// Registers every file; `one_transaction` wraps them all in one caller transaction.
double register_files(base::Connection& db, bool one_transaction) {
  auto start = Clock::now();
  std::optional<base::Transaction> transaction;
  if (one_transaction) transaction.emplace(check(db.begin(base::TransactionKind::immediate), "begin"));
  for (int file = 0; file < kFiles; ++file) {
    const std::int64_t id = check(models::upsert_media_file(db, file_row(file)), "upsert");
    check(models::replace_media_file_metadata(db, id, metadata_of(file), 1'700'000'000), "metadata");
  }
  if (transaction) check(transaction->commit(), "commit");
  return seconds_since(start);
}

void bench_registration(const std::filesystem::path& path) {
  base::Connection db = check(base::Connection::open(path), "open");
  const double alone = register_files(db, false);
  const double together = register_files(db, true);
  fmt::print("register {} files x {} metadata entries, each file committed alone: {:.0f} files/s ({:.2f} ms per file)\n",
             kFiles, kMetadataEntries, kFiles / alone, alone / kFiles * 1e3);
  fmt::print("register {} files x {} metadata entries, one caller transaction: {:.0f} files/s ({:.3f} ms per file)\n",
             kFiles, kMetadataEntries, kFiles / together, together / kFiles * 1e3);
}

void bench_lookups(const std::filesystem::path& path) {
  base::Connection db = check(base::Connection::open(path), "open");
  auto start = Clock::now();
  for (int file = 0; file < kFiles; ++file) {
    if (!check(models::find_media_file_id_by_path(db, "/bench/" + relative_path_of(file)), "lookup")) std::exit(1);
  }
  double elapsed = seconds_since(start);
  fmt::print("find_media_file_id_by_path: {:.0f} lookups/s ({:.1f} us each)\n", kFiles / elapsed, elapsed / kFiles * 1e6);

  start = Clock::now();
  for (int file = 0; file < kFiles; ++file) check(models::open_media_files_database(path), "open");
  elapsed = seconds_since(start);
  fmt::print("open_media_files_database alone: {:.0f} opens/s ({:.1f} us each)\n", kFiles / elapsed,
             elapsed / kFiles * 1e6);

  start = Clock::now();
  for (int file = 0; file < kFiles; ++file) {
    auto asset = check(models::load_indexed_media_asset(path, 1, relative_path_of(file)), "asset");
    if (!asset || asset->metadata.size() != kMetadataEntries) std::exit(1);
  }
  elapsed = seconds_since(start);
  fmt::print("load_indexed_media_asset (own connection each call): {:.0f} loads/s ({:.1f} us each)\n", kFiles / elapsed,
             elapsed / kFiles * 1e6);

  start = Clock::now();
  constexpr int lists = 20;
  for (int i = 0; i < lists; ++i) {
    if (check(models::list_indexed_media_relative_paths(db, 1), "list").size() != kFiles) std::exit(1);
  }
  elapsed = seconds_since(start);
  fmt::print("list_indexed_media_relative_paths over {} files: {:.2f} ms per list\n", kFiles, elapsed / lists * 1e3);
}

}  // namespace

int main() {
  base::TempDirectory dir;
  const std::filesystem::path path = dir / "workspace/.veltra/db.sqlite";
  check(base::prepare_database(path, base::MAIN_SCHEMA_SQL), "preparation");
  {
    base::Connection db = check(base::Connection::open(path), "open");
    check(db.execute_script("INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'bench', '/bench');"),
          "fixture");
  }
  bench_registration(path);
  bench_lookups(path);
  return 0;
}
