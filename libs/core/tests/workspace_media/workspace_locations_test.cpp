// Canonical workspace roots and the database paths derived from them, on real folders, files and
// symbolic links.
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "veltra/core/workspace_media/workspace_locations.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::core {
namespace {

namespace fs = std::filesystem;

TEST(WorkspaceLocations, RootsAreCanonicalDirectories) {
  base::TempDirectory dir;
  const fs::path folder = dir.path() / "ws";
  fs::create_directories(folder / "sub");
  std::ofstream(dir.path() / "file.txt") << "x";
  fs::create_directory_symlink(folder, dir.path() / "link");

  struct Case {
    std::string folder;
    std::string result;  // the canonical root, or the error
    bool ok;
  };
  const Case cases[] = {
      {folder.string(), folder.string(), true},
      {(dir.path() / "link").string(), folder.string(), true},
      {(folder / "sub" / "..").string(), folder.string(), true},
      {(dir.path() / "gone").string(),
       "Failed to resolve workspace directory " + (dir.path() / "gone").string() + ": No such file or directory", false},
      {(dir.path() / "file.txt").string(), "Workspace path must point to a directory: " + (dir.path() / "file.txt").string(),
       false},
  };
  for (const Case& c : cases) {
    auto root = canonical_workspace_root(c.folder);
    ASSERT_EQ(root.has_value(), c.ok) << c.folder;
    EXPECT_EQ(c.ok ? root->string() : root.error().message, c.result) << c.folder;
  }

  // Through the link or not, the same database files.
  EXPECT_EQ(resolve_workspace_db_path((dir.path() / "link").string()).value_or(""), folder / ".veltra" / "db.sqlite");
  EXPECT_EQ(resolve_workspace_vector_db_path(folder.string()).value_or(""), folder / ".veltra" / "vec.sqlite");
  EXPECT_FALSE(resolve_workspace_db_path((dir.path() / "gone").string()));

  // A hidden directory that is a symbolic link could send writes anywhere: refused.
  fs::create_directories(dir.path() / "elsewhere");
  fs::create_directory_symlink(dir.path() / "elsewhere", folder / ".veltra");
  EXPECT_FALSE(resolve_workspace_db_path(folder.string()));
  EXPECT_FALSE(resolve_workspace_vector_db_path(folder.string()));
}

}  // namespace
}  // namespace veltra::core
