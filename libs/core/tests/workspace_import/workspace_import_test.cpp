// The workspace import on real temporary folders: what is copied where, what is taken in place, and
// that refused imports (conflicts, links, scope) copy nothing and leave existing files untouched.
#include "veltra/core/workspace_import/workspace_import.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;
using base::testing::read_file_text;
using base::testing::write_file_text;

const fs::path kImport = fs::path(std::string(kImportFolderName));

std::string cli_text(std::string_view code, const fs::path& detail) {
  return base::translate_with_args("rust.cli." + std::string(code), "en", {{"detail", detail.string()}});
}

class WorkspaceImportTest : public ::testing::Test {
 protected:
  WorkspaceImportTest() {
    fs::create_directories(root / ".veltra");
    fs::create_directories(outside);
  }
  base::Result<std::vector<ImportedFile>> import(std::vector<fs::path> picked) {
    return import_workspace_files(root, picked);
  }
  // Every regular file under the workspace, relative, sorted; hidden directories left out.
  std::vector<std::string> workspace_files() {
    std::vector<std::string> files;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
      if (it->path().filename() == ".veltra") {
        it.disable_recursion_pending();
        continue;
      }
      if (it->is_regular_file()) files.push_back(it->path().lexically_relative(root).string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  static std::vector<ImportedFile> sorted(std::vector<ImportedFile> files) {
    std::sort(files.begin(), files.end(), [](auto& a, auto& b) { return a.relative_path < b.relative_path; });
    return files;
  }

  base::TempDirectory dir;
  fs::path root = dir / "workspace";
  fs::path outside = dir / "outside";
};

TEST_F(WorkspaceImportTest, CopiesOutsideFilesAndTakesInsideFilesInPlace) {
  write_file_text(outside / "a.mp4", "outside bytes");
  write_file_text(root / "clips" / "b.mp4", "inside bytes");

  auto result = import({outside / "a.mp4", root / "clips" / "b.mp4"});
  ASSERT_TRUE(result) << result.error().message;
  const std::vector<ImportedFile> expected = {
      {(outside / "a.mp4").string(), "导入/a.mp4", true},
      {(root / "clips" / "b.mp4").string(), "clips/b.mp4", false},
  };
  EXPECT_EQ(*result, expected);
  EXPECT_EQ(read_file_text(root / kImport / "a.mp4"), "outside bytes");
  EXPECT_EQ(read_file_text(outside / "a.mp4"), "outside bytes") << "copied, never moved";
  EXPECT_EQ(workspace_files(), (std::vector<std::string>{"clips/b.mp4", "导入/a.mp4"}));
}

TEST_F(WorkspaceImportTest, FoldersKeepTheirStructureWithoutNestedWorkspaceData) {
  write_file_text(outside / "X" / "1.mp4", "one");
  write_file_text(outside / "X" / "sub" / "2.mp4", "two");
  write_file_text(outside / "X" / ".veltra" / "db.sqlite", "nested workspace");
  write_file_text(outside / "X" / "deeper" / ".miravo" / "db.sqlite", "nested legacy workspace");
  fs::create_directories(outside / "X" / "empty");

  auto result = import({outside / "X"});
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(sorted(*result), (std::vector<ImportedFile>{
                                 {(outside / "X" / "1.mp4").string(), "导入/X/1.mp4", true},
                                 {(outside / "X" / "sub" / "2.mp4").string(), "导入/X/sub/2.mp4", true},
                             }));
  EXPECT_EQ(read_file_text(root / kImport / "X" / "sub" / "2.mp4"), "two");
  EXPECT_FALSE(fs::exists(root / kImport / "X" / ".veltra"));
  EXPECT_FALSE(fs::exists(root / kImport / "X" / "empty")) << "empty folders are not recreated";
}

TEST_F(WorkspaceImportTest, EmptyPickAndWorkspaceRootImportNothingNew) {
  auto empty = import({});
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_TRUE(empty->empty());
  EXPECT_TRUE(fs::is_directory(root / kImport));

  write_file_text(root / "a.mp4", "a");
  write_file_text(root / "dir" / "b.mp4", "b");
  write_file_text(root / ".veltra" / "db.sqlite", "data");
  auto whole = import({root});
  ASSERT_TRUE(whole) << whole.error().message;
  EXPECT_EQ(sorted(*whole), (std::vector<ImportedFile>{{(root / "a.mp4").string(), "a.mp4", false},
                                                      {(root / "dir" / "b.mp4").string(), "dir/b.mp4", false}}));
}

// Every refused import: the error text, and the workspace exactly as it was.
TEST_F(WorkspaceImportTest, RefusedImportsCopyNothing) {
  write_file_text(outside / "one" / "a.mp4", "first");
  write_file_text(outside / "two" / "a.mp4", "second");
  write_file_text(outside / "linked" / "ok.mp4", "ok");
  fs::create_symlink(outside / "one" / "a.mp4", outside / "linked" / "link.mp4");
  write_file_text(root / "existing.mp4", "kept");
  fs::create_symlink(outside / "one" / "a.mp4", root / "escape.mp4");
  write_file_text(root / ".veltra" / "db.sqlite", "data");
  write_file_text(root / kImport / "taken.mp4", "already here");
  write_file_text(outside / "taken.mp4", "newer");

  struct Case {
    const char* name;
    std::vector<fs::path> picked;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"two picked files with one name", {outside / "one" / "a.mp4", outside / "two" / "a.mp4"},
       cli_text("conflict", root / kImport / "a.mp4")},
      {"target already exists", {outside / "one" / "a.mp4", outside / "taken.mp4"},
       cli_text("conflict", root / kImport / "taken.mp4")},
      {"link inside a picked folder", {outside / "one" / "a.mp4", outside / "linked"},
       cli_text("outside", outside / "linked" / "link.mp4")},
      {"folder that holds the workspace", {dir.path()}, cli_text("outside", dir.path())},
      {"link inside the workspace that leads out", {root / "escape.mp4"}, cli_text("outside", root / "escape.mp4")},
      {"source in the hidden directory", {root / ".veltra" / "db.sqlite"},
       cli_text("outside", root / ".veltra" / "db.sqlite")},
      {"missing path", {outside / "one" / "a.mp4", outside / "missing.mp4"},
       cli_text("failed", "No such file or directory")},
      {"path cut short by a NUL byte", {outside / "one" / "a.mp4", fs::path((outside / "taken.mp4").string() + std::string(1, '\0') + "x")},
       cli_text("failed", "file name contained an unexpected NUL byte")},
  };
  const auto before = workspace_files();
  for (const Case& c : cases) {
    auto result = import(c.picked);
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error().message, c.error) << c.name;
    EXPECT_EQ(workspace_files(), before) << c.name;
  }
  EXPECT_EQ(read_file_text(root / kImport / "taken.mp4"), "already here");
  EXPECT_EQ(read_file_text(root / "existing.mp4"), "kept");
}

TEST_F(WorkspaceImportTest, ImportingTheSameFileTwiceConflictsAndKeepsTheFirstCopy) {
  write_file_text(outside / "a.mp4", "first");
  ASSERT_TRUE(import({outside / "a.mp4"}));
  write_file_text(outside / "a.mp4", "changed since");
  auto again = import({outside / "a.mp4"});
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().message, cli_text("conflict", root / kImport / "a.mp4"));
  EXPECT_EQ(read_file_text(root / kImport / "a.mp4"), "first");
}

TEST_F(WorkspaceImportTest, WorkspaceWithoutHiddenDirectoryOrWithLinkedImportFolderIsRefused) {
  fs::remove_all(root / ".veltra");
  auto missing = import({});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message, cli_text("workspace", root));

  fs::create_directories(root / ".veltra");
  fs::create_symlink(outside, root / kImport);
  auto linked = import({});
  ASSERT_FALSE(linked);
  EXPECT_EQ(linked.error().message, cli_text("outside", root / kImport));
}

// A copy that fails half way through the import takes back the copies of the same call, so that a
// retry after the cause is fixed does not conflict with them; what was there before stays.
TEST_F(WorkspaceImportTest, FailedCopyRemovesTheCopiesOfThatCall) {
  write_file_text(outside / "a.mp4", "a");
  write_file_text(outside / "X" / "sub" / "2.mp4", "two");
  write_file_text(root / kImport / "X" / "sub", "a file where a folder is needed");

  auto failed = import({outside / "a.mp4", outside / "X"});
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().message, cli_text("failed", "Not a directory"));
  EXPECT_FALSE(fs::exists(root / kImport / "a.mp4"));
  EXPECT_EQ(read_file_text(root / kImport / "X" / "sub"), "a file where a folder is needed");

  fs::remove(root / kImport / "X" / "sub");
  auto retried = import({outside / "a.mp4", outside / "X"});
  ASSERT_TRUE(retried) << retried.error().message;
  EXPECT_EQ(retried->size(), 2u);
}

TEST(CopyIntoNewFile, CopiesLargeFilesExactlyAndNeverOverwrites) {
  base::TempDirectory dir;
  std::string bytes(3 * 1024 * 1024 + 17, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>((i * 131) % 251);
  write_file_text(dir / "source.bin", bytes);
  ASSERT_TRUE(copy_into_new_file(dir / "source.bin", dir / "copy.bin"));
  EXPECT_EQ(read_file_text(dir / "copy.bin"), bytes);

  write_file_text(dir / "existing.bin", "mine");
  auto refused = copy_into_new_file(dir / "source.bin", dir / "existing.bin");
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, "File exists");
  EXPECT_EQ(read_file_text(dir / "existing.bin"), "mine");

  auto missing = copy_into_new_file(dir / "missing.bin", dir / "partial.bin");
  ASSERT_FALSE(missing);
  EXPECT_FALSE(fs::exists(dir / "partial.bin")) << "the partial target is removed";
}

}  // namespace
}  // namespace veltra::core
