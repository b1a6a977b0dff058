// Workspace import benchmark, on real files in a temporary directory: one 1 GB file (fully written,
// not sparse) imported into a workspace with import_workspace_files, against `cp` of the same file in
// the same run. Each copy runs twice, alternating, and the better run of each is printed as MB/s
// (10^6 bytes per second) with the ratio import / cp. Both end with the data on disk: the import
// flushes its copy, and the cp run is followed by `sync` of the copied file, inside the timing.
// Prints its figures; never fails on a time.
#include <algorithm>
#include <cstring>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "veltra/base/process/child_process.hpp"
#include "veltra/core/workspace_import/workspace_import.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t kFileBytes = 1'000'000'000;

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void stop(const std::string& what) {
  fmt::print(stderr, "bench_workspace_import: {}\n", what);
  std::exit(1);
}

// Writes `bytes` of varied content, block by block, so that every block is allocated.
void write_source(const fs::path& path, std::uint64_t bytes) {
  std::vector<char> block(4 << 20);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  std::uint64_t written = 0;
  std::uint32_t state = 2463534242u;
  while (written < bytes) {
    for (std::size_t i = 0; i < block.size(); i += 4) {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      std::memcpy(block.data() + i, &state, 4);
    }
    const auto n = static_cast<std::streamsize>(std::min<std::uint64_t>(block.size(), bytes - written));
    out.write(block.data(), n);
    written += static_cast<std::uint64_t>(n);
  }
  out.close();
  if (!out) stop("cannot write the source file " + path.string());
}

double import_once(const fs::path& workspace, const fs::path& source) {
  fs::remove_all(workspace);
  fs::create_directories(workspace / ".veltra");
  const std::vector<fs::path> picked = {source};
  const auto start = Clock::now();
  auto imported = veltra::core::import_workspace_files(workspace, picked);
  const double seconds = seconds_since(start);
  if (!imported || imported->size() != 1) stop("import failed: " + (imported ? std::string("no file") : imported.error().message));
  return seconds;
}

double cp_once(const fs::path& target, const fs::path& source) {
  fs::remove(target);
  const auto start = Clock::now();
  auto copied = veltra::base::run_process({"cp", {source.string(), target.string()}});
  auto synced = veltra::base::run_process({"sync", {target.string()}});
  const double seconds = seconds_since(start);
  if (!copied || copied->status.exit_code != 0 || !synced) stop("cp failed");
  return seconds;
}

double megabytes_per_second(double seconds) { return static_cast<double>(kFileBytes) / 1e6 / seconds; }

}  // namespace

int main() {
  veltra::base::TempDirectory dir;
  const fs::path source = dir / "source.bin";
  write_source(source, kFileBytes);

  double best_import = 1e30;
  double best_cp = 1e30;
  for (int round = 0; round < 2; ++round) {
    best_import = std::min(best_import, import_once(dir / "workspace", source));
    best_cp = std::min(best_cp, cp_once(dir / "cp-copy.bin", source));
  }
  fmt::print("workspace import of a 1 GB file: {:.0f} MB/s ({:.2f} s)\n", megabytes_per_second(best_import), best_import);
  fmt::print("cp of the same file (with sync):  {:.0f} MB/s ({:.2f} s)\n", megabytes_per_second(best_cp), best_cp);
  fmt::print("import / cp throughput ratio: {:.2f}\n", best_cp / best_import);
  return 0;
}
