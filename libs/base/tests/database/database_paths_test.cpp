// Database file locations: the hidden workspace directory (and its refusal of links), hidden-name
// tests, parent directories, URLs, preparation keys and the application storage cell.
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/base/database/database_paths.hpp"

namespace veltra::base {
namespace {

namespace fs = std::filesystem;

TEST(WorkspaceHiddenDir, PrefersVeltraThenALegacyDirectory) {
  struct Case {
    const char* name;
    bool veltra_dir;
    bool veltra_file;
    bool legacy_dir;
    bool legacy_file;
    const char* expected;
  };
  const Case cases[] = {
      {"neither", false, false, false, false, ".veltra"},
      {"both directories", true, false, true, false, ".veltra"},
      {"only legacy", false, false, true, false, ".miravo"},
      {"plain file .veltra is still chosen", false, true, true, false, ".veltra"},
      {"plain file .miravo is not", false, false, false, true, ".veltra"},
  };
  for (const Case& c : cases) {
    TempDirectory workspace;
    if (c.veltra_dir) fs::create_directory(workspace / ".veltra");
    if (c.veltra_file) std::ofstream(workspace / ".veltra") << "x";
    if (c.legacy_dir) fs::create_directory(workspace / ".miravo");
    if (c.legacy_file) std::ofstream(workspace / ".miravo") << "x";
    auto hidden = workspace_hidden_dir(workspace.path());
    ASSERT_TRUE(hidden) << c.name << ": " << hidden.error().message;
    EXPECT_EQ(*hidden, workspace / c.expected) << c.name;
    EXPECT_EQ(*workspace_file_db_path(workspace.path()), workspace / c.expected / "db.sqlite") << c.name;
    EXPECT_EQ(*workspace_vector_db_path(workspace.path()), workspace / c.expected / "vec.sqlite") << c.name;
  }
  TempDirectory workspace;
  ASSERT_TRUE(workspace_hidden_dir(workspace.path()));
  EXPECT_FALSE(fs::exists(workspace / ".veltra")) << "resolving creates nothing";
}

TEST(WorkspaceHiddenDir, RefusesLinksThatCouldLeaveTheWorkspace) {
  TempDirectory outside;
  fs::create_directory(outside / "elsewhere");
  std::ofstream(outside / "victim.sqlite") << "not yours";

  struct Case {
    const char* name;
    void (*arrange)(const fs::path& workspace, const fs::path& outside);
    const char* refused;  // the entry named in the error
  };
  const Case cases[] = {
      {"hidden directory linked outside",
       [](const fs::path& ws, const fs::path& out) { fs::create_directory_symlink(out / "elsewhere", ws / ".veltra"); },
       ".veltra"},
      {"dangling link", [](const fs::path& ws, const fs::path& out) { fs::create_symlink(out / "nowhere", ws / ".veltra"); },
       ".veltra"},
      {"legacy directory linked outside",
       [](const fs::path& ws, const fs::path& out) { fs::create_directory_symlink(out / "elsewhere", ws / ".miravo"); },
       ".miravo"},
      {"hidden directory linked to a sibling inside the workspace",
       [](const fs::path& ws, const fs::path&) {
         fs::create_directory(ws / "data");
         fs::create_directory_symlink(ws / "data", ws / ".veltra");
       },
       ".veltra"},
  };
  for (const Case& c : cases) {
    TempDirectory workspace;
    c.arrange(workspace.path(), outside.path());
    auto hidden = workspace_hidden_dir(workspace.path());
    ASSERT_FALSE(hidden) << c.name;
    EXPECT_EQ(hidden.error().message,
              "The workspace data directory " + (workspace / c.refused).string() +
                  " is a symbolic link; Veltra does not store or delete workspace data through links. Replace it "
                  "with a real directory.")
        << c.name;
    EXPECT_FALSE(workspace_file_db_path(workspace.path())) << c.name;
    EXPECT_FALSE(workspace_vector_db_path(workspace.path())) << c.name;
  }

  TempDirectory workspace;
  fs::create_directory(workspace / ".veltra");
  fs::create_symlink(outside / "victim.sqlite", workspace / ".veltra" / "db.sqlite");
  auto database = workspace_file_db_path(workspace.path());
  ASSERT_FALSE(database);
  EXPECT_EQ(database.error().message,
            "The workspace database " + (workspace / ".veltra" / "db.sqlite").string() +
                " is a symbolic link; Veltra does not store or delete workspace data through links. Replace it with "
                "the real file.");
  EXPECT_TRUE(workspace_vector_db_path(workspace.path())) << "the other file is not a link";
  // A stale link named .miravo is not a directory and is ignored.
  TempDirectory stale;
  fs::create_symlink(outside / "nowhere", stale / ".miravo");
  EXPECT_EQ(*workspace_hidden_dir(stale.path()), stale / ".veltra");
}

TEST(WorkspaceHiddenDir, NamesAndPathsInsideTheHiddenDirectory) {
  for (std::string_view name : {".veltra", ".miravo"}) EXPECT_TRUE(is_workspace_hidden_dir_name(name)) << name;
  for (std::string_view name : {".Veltra", ".MIRAVO", ".veltra ", "veltra", ".veltr", ""}) {
    EXPECT_FALSE(is_workspace_hidden_dir_name(name)) << name;
  }
  struct Case {
    const char* root;
    const char* path;
    bool inside;
  };
  const Case cases[] = {
      {"/ws", "/ws/.veltra/db.sqlite", true},
      {"/ws/", "/ws/.miravo", true},
      {"/ws", "/ws/media/.veltra/x", false},
      {"/ws", "/ws", false},
      {"/ws", "/other/.veltra", false},
      {"/ws", "/wsx/.veltra", false},
      {"/ws", "/ws/.Veltra/x", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_in_workspace_hidden_dir(c.root, c.path), c.inside) << c.path;
}

TEST(DatabasePaths, EnsuresParentDirectories) {
  TempDirectory dir;
  EXPECT_TRUE(ensure_sqlite_parent_dir(dir / "a/b/c/db.sqlite"));
  EXPECT_TRUE(fs::is_directory(dir / "a/b/c"));
  EXPECT_TRUE(ensure_sqlite_parent_dir(dir / "a/b/c/db.sqlite")) << "an existing directory is fine";
  EXPECT_TRUE(ensure_sqlite_parent_dir("db.sqlite")) << "a bare name's parent is the current directory";

  for (const char* path : {"", "/"}) {
    auto failed = ensure_sqlite_parent_dir(path);
    ASSERT_FALSE(failed) << path;
    EXPECT_EQ(failed.error().message, std::string("Failed to resolve parent directory for SQLite path ") + path);
  }
  std::ofstream(dir / "file") << "x";
  auto blocked = ensure_sqlite_parent_dir(dir / "file/sub/db.sqlite");
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().message.starts_with("Failed to create SQLite directory " + (dir / "file/sub").string() +
                                                  ": "))
      << blocked.error().message;
}

TEST(DatabasePaths, ConnectionUrls) {
  struct Case {
    const char* path;
    const char* url;
  };
  const Case cases[] = {
      {"/home/u/ws/.veltra/db.sqlite", "sqlite:/home/u/ws/.veltra/db.sqlite"},
      {"/tmp/a?b#c%20.sqlite", "sqlite:/tmp/a?b#c%20.sqlite"},
      {R"(\\?\UNC\srv\share\w\.veltra\db.sqlite)", R"(sqlite:\\srv\share\w\.veltra\db.sqlite)"},
      {R"(\\?\C:\x\db.sqlite)", R"(sqlite:C:\x\db.sqlite)"},
      {R"(C:\x\db.sqlite)", R"(sqlite:C:\x\db.sqlite)"},
      {R"(\\?)", R"(sqlite:\\?)"},
      {"db.sqlite", "sqlite:db.sqlite"},
  };
  for (const Case& c : cases) EXPECT_EQ(sqlite_url_for_path(c.path), c.url) << c.path;
}

TEST(DatabasePaths, PreparationKeys) {
  DbPoolKey relative = db_pool_key("data/db.sqlite", "script");
  EXPECT_EQ(relative.path, fs::current_path() / "data/db.sqlite");
  EXPECT_EQ(relative, db_pool_key(fs::current_path() / "data/db.sqlite", "script"));
  EXPECT_NE(db_pool_key("/x/db.sqlite", "one script"), db_pool_key("/x/db.sqlite", "another script"));
  EXPECT_NE(db_pool_key("/x/db.sqlite", "s"), db_pool_key("/y/db.sqlite", "s"));
  EXPECT_EQ(db_pool_key("/x/../x/db.sqlite", "s").path, fs::path("/x/../x/db.sqlite")) << "not resolved further";
}

TEST(AppStorageDir, IsRecordedOnceAndNeverChanges) {
  TempDirectory dir;
  std::ofstream(dir / "file") << "x";
  auto blocked = init_app_storage_dir(dir / "file/app");
  ASSERT_FALSE(blocked);
  EXPECT_TRUE(blocked.error().message.starts_with("Failed to create application data directory " +
                                                  (dir / "file/app").string() + ": "))
      << blocked.error().message;

  fs::path first = dir / "app-data";
  auto recorded = init_app_storage_dir(first);
  ASSERT_TRUE(recorded) << recorded.error().message;
  EXPECT_EQ(*recorded, first);
  EXPECT_TRUE(fs::is_directory(first));
  EXPECT_TRUE(init_app_storage_dir(first.string() + "/")) << "the same directory, written differently";

  auto changed = init_app_storage_dir(dir / "other");
  ASSERT_FALSE(changed);
  EXPECT_EQ(changed.error().message, "Application storage is already configured at " + first.string() +
                                         " and cannot be changed to " + (dir / "other").string());
  EXPECT_EQ(app_storage_dir(), first);
  EXPECT_EQ(app_database_path(), first / "db.sqlite");
}

// Like the test above, this one expects a process where nothing was recorded yet (ctest runs each
// test in its own process).
TEST(AppStorageDir, AScopeReplacesTheRecordedDirectoryAndPutsItBack) {
  TempDirectory dir;
  {
    ScopedAppStorageDir outer(dir / "outer");
    EXPECT_EQ(app_storage_dir(), dir / "outer");
    EXPECT_FALSE(fs::exists(dir / "outer")) << "a scope creates nothing";
    auto same = init_app_storage_dir(dir / "outer");
    ASSERT_TRUE(same) << same.error().message;
    EXPECT_TRUE(fs::is_directory(dir / "outer"));
    auto other = init_app_storage_dir(dir / "other");
    ASSERT_FALSE(other);
    EXPECT_EQ(other.error().message, "Application storage is already configured at " + (dir / "outer").string() +
                                         " and cannot be changed to " + (dir / "other").string());
    {
      ScopedAppStorageDir inner(dir / "inner");
      EXPECT_EQ(app_database_path(), dir / "inner" / "db.sqlite");
    }
    EXPECT_EQ(app_storage_dir(), dir / "outer");
  }
  // Nothing was recorded while the scope was in place: the process can still record its own.
  auto recorded = init_app_storage_dir(dir / "recorded");
  ASSERT_TRUE(recorded) << recorded.error().message;
  {
    ScopedAppStorageDir replaced(dir / "replaced");
    EXPECT_EQ(app_storage_dir(), dir / "replaced");
  }
  EXPECT_EQ(app_storage_dir(), dir / "recorded");
}

}  // namespace
}  // namespace veltra::base
