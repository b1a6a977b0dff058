// Disk usage benchmark, on a real folder in a temporary directory: a workspace of 20,000 files in 500
// folders two levels deep, one file in ten reached a second time through a hard link and every folder
// holding a symbolic link back to the root:
//   - one measurement of the whole workspace (walk, metadata of every entry, visited set);
//   - a list of the workspace and its 500 folders, which overlap, measured with one visited set.
// Prints its figures; never fails on a time.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/core.h>

#include "library_bench.hpp"
#include "veltra/core/task_execution/disk_usage.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
namespace fs = std::filesystem;

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 40;
constexpr int kRuns = 5;

std::vector<fs::path> make_workspace(const fs::path& root) {
  std::vector<fs::path> folders;
  for (int folder = 0; folder < kFolders; ++folder) {
    const fs::path dir = root / fmt::format("group {:02}", folder / 25) / fmt::format("Folder {:03}", folder);
    fs::create_directories(dir);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      const fs::path path = dir / fmt::format("clip {:02}.mp4", file);
      std::ofstream(path) << std::string(static_cast<std::size_t>(100 + file), 'x');
      if (file % 10 == 0) fs::create_hard_link(path, dir / fmt::format("clip {:02} link.mp4", file));
    }
    fs::create_directory_symlink(root, dir / "root link");
    folders.push_back(dir);
  }
  return folders;
}

}  // namespace

int main() {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "workspace";
  const bench::Clock::time_point made = bench::Clock::now();
  std::vector<fs::path> list = make_workspace(root);
  fmt::print("bench_disk_usage: made {} files in {} folders in {:.0f} ms\n", kFolders * kFilesPerFolder, kFolders,
             bench::seconds_since(made) * 1000);
  list.insert(list.begin(), root);

  std::vector<double> whole;
  std::vector<double> overlapping;
  std::uint64_t bytes = 0;
  for (int run = 0; run < kRuns; ++run) {
    bench::Clock::time_point start = bench::Clock::now();
    bytes = bench::check(core::measure_path_disk_usage(root), "measuring the workspace");
    whole.push_back(bench::seconds_since(start) * 1000);
    start = bench::Clock::now();
    const std::uint64_t listed = bench::check(core::measure_paths_disk_usage(list), "measuring the list");
    overlapping.push_back(bench::seconds_since(start) * 1000);
    if (listed != bytes) {
      fmt::print(stderr, "bench_disk_usage: the list measured {} bytes, the workspace {}\n", listed, bytes);
      return 1;
    }
  }
  fmt::print("bench_disk_usage: workspace of {} files, {} bytes: median {:.1f} ms over {} runs\n",
             kFolders * kFilesPerFolder, bytes, bench::median(whole), kRuns);
  fmt::print("bench_disk_usage: workspace and its {} folders in one list: median {:.1f} ms over {} runs\n", kFolders,
             bench::median(overlapping), kRuns);
  return 0;
}
