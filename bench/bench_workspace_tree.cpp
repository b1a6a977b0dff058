// Workspace file tree benchmarks, on a real folder in a temporary directory: a workspace of 20,000
// media files in 500 folders (40 files each, two levels deep, with a hidden data folder and a few
// non-media files that the tree skips):
//   - the tree snapshot of the folder (walk, per-entry attributes, visibility, tree order);
//   - a search over that snapshot matching one folder in ten.
// Prints its figures; never fails on a time.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <fmt/core.h>

#include "veltra/core/workspace_tree/file_tree.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace {

using namespace veltra;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kFolders = 500;
constexpr int kFilesPerFolder = 40;
constexpr int kRuns = 5;

double ms_since(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void make_workspace(const fs::path& root) {
  fs::create_directories(root / ".veltra");
  std::ofstream(root / ".veltra" / "db.sqlite") << "x";
  for (int folder = 0; folder < kFolders; ++folder) {
    const fs::path dir = root / fmt::format("group {:02}", folder / 25) / fmt::format("Folder {:03}", folder);
    fs::create_directories(dir);
    for (int file = 0; file < kFilesPerFolder; ++file) {
      std::ofstream(dir / fmt::format("clip {:02}.{}", file, file % 4 == 0 ? "MP3" : "mp4")) << "x";
    }
    std::ofstream(dir / "notes.txt") << "x";
  }
}

int count_nodes(const std::vector<core::WorkspaceTreeNode>& nodes) {
  int count = 0;
  for (const core::WorkspaceTreeNode& node : nodes) count += 1 + count_nodes(node.children);
  return count;
}

}  // namespace

int main() {
  base::TempDirectory dir;
  const fs::path root = dir.path() / "workspace";
  const Clock::time_point made = Clock::now();
  make_workspace(root);
  fmt::print("bench_workspace_tree: made {} files in {} folders in {:.0f} ms\n", kFolders * kFilesPerFolder,
             kFolders, ms_since(made));

  double best = 1e300;
  double total = 0;
  int nodes = 0;
  core::WorkspaceTreeSnapshot snapshot;
  for (int run = 0; run < kRuns; ++run) {
    const Clock::time_point start = Clock::now();
    auto listed = core::workspace_tree_snapshot(root);
    const double elapsed = ms_since(start);
    if (!listed) {
      fmt::print(stderr, "bench_workspace_tree: snapshot failed: {}\n", listed.error().message);
      return 1;
    }
    nodes = count_nodes(listed->nodes);
    snapshot = std::move(*listed);
    best = std::min(best, elapsed);
    total += elapsed;
  }
  fmt::print("bench_workspace_tree: snapshot of {} nodes: best {:.1f} ms, mean {:.1f} ms over {} runs\n", nodes, best,
             total / kRuns, kRuns);

  const Clock::time_point searched = Clock::now();
  auto result = core::search_tree_snapshot(snapshot, "folder 1");
  if (!result) return 1;
  fmt::print("bench_workspace_tree: search \"folder 1\": {} matches, {} expanded, {:.1f} ms\n", result->match_count,
             result->expanded_ids.size(), ms_since(searched));
  return 0;
}
