// Disk usage of paths on real directory trees: nested folders, hard links, symbolic links in and out
// of the tree, overlapping path lists, missing paths, unreadable folders and saturating sums.
#include "veltra/core/task_execution/disk_usage.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

void write_file(const fs::path& path, std::size_t bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out << std::string(bytes, 'x');
}

TEST(PathDiskUsage, MeasuresTreesCountingEachFileOnceAndNeverFollowingLinks) {
  struct Case {
    std::string name;
    std::function<void(const fs::path& root, const fs::path& outside)> build;
    std::uint64_t expected;
  };
  const std::vector<Case> cases = {
      {"missing path", [](const fs::path&, const fs::path&) {}, 0},
      {"empty directory", [](const fs::path& root, const fs::path&) { fs::create_directories(root); }, 0},
      {"single file", [](const fs::path& root, const fs::path&) { write_file(root / "a.mp4", 10); }, 10},
      {"nested folders",
       [](const fs::path& root, const fs::path&) {
         write_file(root / "a.mp4", 100);
         write_file(root / "x" / "b.wav", 20);
         write_file(root / "x" / "y" / "z" / "c.srt", 3);
         fs::create_directories(root / "empty" / "deeper");
       },
       123},
      {"hard link inside the tree counts once",
       [](const fs::path& root, const fs::path&) {
         write_file(root / "a.mp4", 1000);
         fs::create_directories(root / "copy");
         fs::create_hard_link(root / "a.mp4", root / "copy" / "same.mp4");
         write_file(root / "b.mp4", 7);
       },
       1007},
      {"symbolic links add nothing wherever they point",
       [](const fs::path& root, const fs::path& outside) {
         write_file(root / "a.mp4", 5);
         write_file(outside / "big.bin", 4096);
         fs::create_symlink(outside / "big.bin", root / "to_outside_file");
         fs::create_directory_symlink(outside, root / "to_outside_dir");
         fs::create_symlink(root / "a.mp4", root / "to_inside_file");
         fs::create_directory_symlink(root, root / "loop");
         fs::create_symlink(root / "nowhere", root / "dangling");
       },
       5},
  };
  for (const Case& c : cases) {
    base::TempDirectory dir;
    const fs::path root = dir / "root";
    c.build(root, dir / "outside");
    auto measured = measure_path_disk_usage(root);
    ASSERT_TRUE(measured) << c.name << ": " << measured.error().message;
    EXPECT_EQ(*measured, c.expected) << c.name;
  }
}

TEST(PathDiskUsage, ALinkGivenAsThePathItselfMeasuresZero) {
  base::TempDirectory dir;
  write_file(dir / "real" / "a.bin", 64);
  fs::create_directory_symlink(dir / "real", dir / "link");
  EXPECT_EQ(measure_path_disk_usage(dir / "link").value(), 0u);
  EXPECT_EQ(measure_path_disk_usage(dir / "real").value(), 64u);
}

TEST(PathDiskUsage, AListSharesOneVisitedSetSoOverlapsCountOnce) {
  base::TempDirectory dir;
  write_file(dir / "ws" / "a.mp4", 300);
  write_file(dir / "ws" / "sub" / "b.mp4", 30);
  write_file(dir / "other" / "c.mp4", 3);
  fs::create_hard_link(dir / "ws" / "a.mp4", dir / "other" / "hard.mp4");

  const std::vector<fs::path> overlapping = {dir / "ws", dir / "ws" / "a.mp4", dir / "ws" / "sub", dir / "other",
                                             dir / "missing"};
  EXPECT_EQ(measure_paths_disk_usage(overlapping).value(), 333u);
  EXPECT_EQ(measure_paths_disk_usage(std::vector<fs::path>{}).value(), 0u);

  // A caller's own visited set carries over between calls.
  VisitedFiles visited;
  EXPECT_EQ(path_disk_usage(dir / "ws" / "sub", visited).value(), 30u);
  EXPECT_EQ(path_disk_usage(dir / "ws", visited).value(), 300u);
  EXPECT_EQ(path_disk_usage(dir / "ws", visited).value(), 0u);
}

TEST(PathDiskUsage, AnUnreadableFolderEndsTheMeasurementWithTheSystemText) {
  if (::geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  base::TempDirectory dir;
  write_file(dir / "ws" / "a.mp4", 10);
  write_file(dir / "ws" / "locked" / "b.mp4", 20);
  ASSERT_EQ(::chmod((dir / "ws" / "locked").c_str(), 0), 0);
  auto measured = measure_path_disk_usage(dir / "ws");
  ::chmod((dir / "ws" / "locked").c_str(), 0755);
  ASSERT_FALSE(measured);
  EXPECT_EQ(measured.error().message, "Permission denied");

  const std::vector<fs::path> list = {dir / "ws" / "a.mp4", dir / "ws" / "locked" / "b.mp4"};
  ASSERT_EQ(::chmod((dir / "ws" / "locked").c_str(), 0), 0);
  auto listed = measure_paths_disk_usage(list);
  ::chmod((dir / "ws" / "locked").c_str(), 0755);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message, "Permission denied");
}

TEST(PathDiskUsage, AFileThatIsNotADirectoryInThePathIsAnError) {
  base::TempDirectory dir;
  write_file(dir / "file", 1);
  auto measured = measure_path_disk_usage(dir / "file" / "child");
  ASSERT_FALSE(measured);
  EXPECT_EQ(measured.error().message, "Not a directory");
}

TEST(PathDiskUsage, SumsSaturateAtTheLargestValue) {
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    std::uint64_t a, b, expected;
  };
  const Case cases[] = {
      {0, 0, 0}, {1, 2, 3}, {max, 0, max}, {max - 1, 1, max}, {max - 1, 2, max}, {max, max, max}, {1, max, max},
  };
  for (const Case& c : cases) EXPECT_EQ(saturating_add(c.a, c.b), c.expected) << c.a << " + " << c.b;
}

}  // namespace
}  // namespace veltra::core
