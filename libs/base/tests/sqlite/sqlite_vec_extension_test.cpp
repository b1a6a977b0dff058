// Where the sqlite-vec library is looked for: the variable, beside the executable (as the
// application's locations give it), then the build's copy.
#include "veltra/base/sqlite/sqlite_vec_extension.hpp"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/files/app_paths.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::base {
namespace {

namespace fs = std::filesystem;

TEST(SqliteVecLibraryPath, FollowsTheVariableThenTheExecutableThenTheBuildCopy) {
  TempDirectory dir;
  fs::create_directories(dir / "installed");
  fs::create_directories(dir / "bare");
  std::ofstream(dir / "installed" / "vec0.so") << "x";
  std::ofstream(dir / "chosen.so") << "x";

  struct Case {
    std::string name;
    std::optional<std::string> variable;        // VELTRA_SQLITE_VEC_PATH; nullopt: unset
    std::optional<fs::path> executable;         // nullopt: the executable is not known
    std::optional<fs::path> expected;           // nullopt: the build's copy
    std::string error;                          // the start of the error, when one is expected
  };
  const std::vector<Case> cases = {
      {"the variable wins", (dir / "chosen.so").string(), dir / "installed" / "Veltra", dir / "chosen.so", ""},
      {"a variable naming nothing fails", (dir / "absent.so").string(), dir / "installed" / "Veltra", std::nullopt,
       "The sqlite-vec extension " + (dir / "absent.so").string() + " named by VELTRA_SQLITE_VEC_PATH does not exist"},
      {"an empty variable counts as unset", "", dir / "installed" / "Veltra", dir / "installed" / "vec0.so", ""},
      {"beside the executable", std::nullopt, dir / "installed" / "Veltra", dir / "installed" / "vec0.so", ""},
      {"nothing beside the executable", std::nullopt, dir / "bare" / "Veltra", std::nullopt, ""},
      {"no executable known", std::nullopt, std::nullopt, std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.variable) {
      ::setenv("VELTRA_SQLITE_VEC_PATH", c.variable->c_str(), 1);
    } else {
      ::unsetenv("VELTRA_SQLITE_VEC_PATH");
    }
    AppPathsConfig config = AppPathsConfig::under(dir.path());
    config.executable_path = c.executable;
    ScopedAppPaths paths(config);
    auto found = sqlite_vec_library_path();
    if (!c.error.empty()) {
      ASSERT_FALSE(found);
      EXPECT_TRUE(found.error().message.starts_with(c.error)) << found.error().message;
    } else if (c.expected) {
      ASSERT_TRUE(found) << found.error().message;
      EXPECT_EQ(*found, *c.expected);
    } else {
      ASSERT_TRUE(found) << found.error().message;
      EXPECT_EQ(found->filename(), "vec0.so");
      EXPECT_FALSE(found->string().starts_with(dir.path().string())) << *found;
    }
  }
  ::unsetenv("VELTRA_SQLITE_VEC_PATH");
}

}  // namespace
}  // namespace veltra::base
