// The file-system access scope: picked files allow themselves, picked folders everything below them,
// and paths are compared after their "." and ".." segments are resolved.
#include "commands/file_system_scope.hpp"

#include <gtest/gtest.h>

#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::desktop::commands {
namespace {

TEST(FileSystemScope, AllowsPickedFilesAndEverythingBelowPickedFolders) {
  base::TempDirectory dir;
  base::testing::write_file_text(dir / "folder" / "deep" / "a.mp4", "a");
  base::testing::write_file_text(dir / "file.mp4", "f");
  base::testing::write_file_text(dir / "file.mp4.other", "o");
  FileSystemScope scope;
  scope.allow(dir / "folder");
  scope.allow(dir / "file.mp4");

  const std::string base = dir.path().string();
  struct Case {
    std::string path;
    bool allowed;
  };
  const Case cases[] = {
      {base + "/folder", true},
      {base + "/folder/", true},
      {base + "/folder/deep/a.mp4", true},
      {base + "/folder/./deep/../deep/a.mp4", true},
      {base + "/folder/../file.mp4", true},
      {base + "/folder/../file.mp4.other", false},
      {base + "/folder-sibling/a.mp4", false},
      {base + "/file.mp4", true},
      {base + "/file.mp4/inside", false},
      {base, false},
  };
  for (const Case& c : cases) EXPECT_EQ(scope.is_allowed(c.path), c.allowed) << c.path;
  EXPECT_FALSE(FileSystemScope{}.is_allowed(base + "/file.mp4"));
}

TEST(FileSystemScope, LexicalContainmentComparesWholeComponents) {
  EXPECT_TRUE(lies_within_lexically("/w/space", "/w/space"));
  EXPECT_TRUE(lies_within_lexically("/w/space/", "/w/space/x/y.mp4"));
  EXPECT_FALSE(lies_within_lexically("/w/space", "/w/spaces/y.mp4"));
  EXPECT_FALSE(lies_within_lexically("/w/space", "/w/space/../other/y.mp4"));
  EXPECT_TRUE(lies_within_lexically("/w/./space", "/w/other/../space/y.mp4"));
}

}  // namespace
}  // namespace veltra::desktop::commands
