// Application locations: the XDG rule, the replacement for tests, and the pretty JSON form of the stores.
#include "veltra/base/files/app_paths.hpp"

#include <cstdlib>

#include <gtest/gtest.h>

#include "veltra/base/json/json_pretty.hpp"

namespace veltra::base {
namespace {

TEST(AppPaths, DataDirectoriesFollowXdgDataHome) {
  ::setenv("XDG_DATA_HOME", "/xdg/data", 1);
  EXPECT_EQ(app_data_dir().value(), std::filesystem::path("/xdg/data/app.miravo.desktop"));
  EXPECT_EQ(app_local_data_dir().value(), app_data_dir().value());
  ::setenv("XDG_DATA_HOME", "relative/ignored", 1);
  ::setenv("HOME", "/home/u", 1);
  EXPECT_EQ(app_data_dir().value(), std::filesystem::path("/home/u/.local/share/app.miravo.desktop"));
  ::unsetenv("XDG_DATA_HOME");
  ::unsetenv("HOME");
  EXPECT_FALSE(app_data_dir().has_value());
  EXPECT_FALSE(home_dir().has_value());
  EXPECT_TRUE(current_executable_path().has_value());
}

TEST(AppPaths, ProfileGetsItsOwnIdentifierAndDirectory) {
  ::setenv("XDG_DATA_HOME", "/xdg", 1);
  ASSERT_TRUE(set_app_profile("work").has_value());
  EXPECT_EQ(app_identifier(), "app.miravo.desktop.work");
  EXPECT_EQ(app_data_dir().value(), std::filesystem::path("/xdg/app.miravo.desktop.work"));
  EXPECT_FALSE(set_app_profile("../x").has_value());
  EXPECT_FALSE(set_app_profile("").has_value());
  EXPECT_EQ(app_identifier(), "app.miravo.desktop.work");
  ASSERT_TRUE(set_app_profile(std::nullopt).has_value());
  EXPECT_EQ(app_identifier(), "app.miravo.desktop");
}

TEST(AppPaths, ScopedReplacementRestoresThePrevious) {
  ::setenv("XDG_DATA_HOME", "/xdg", 1);
  {
    ScopedAppPaths outer(AppPathsConfig::under("/tmp/a"));
    EXPECT_EQ(app_data_dir().value(), std::filesystem::path("/tmp/a/data/app.miravo.desktop"));
    {
      AppPathsConfig bare;
      ScopedAppPaths inner(bare);
      EXPECT_FALSE(app_data_dir().has_value());
      EXPECT_FALSE(app_resource_dir().has_value());
    }
    EXPECT_EQ(app_local_data_dir().value(), std::filesystem::path("/tmp/a/local/app.miravo.desktop"));
  }
  EXPECT_EQ(app_data_dir().value(), std::filesystem::path("/xdg/app.miravo.desktop"));
}

TEST(PrettyJson, IndentsStructureButNotStringContent) {
  struct Case {
    nlohmann::json value;
    const char* pretty;
  };
  const Case cases[] = {
      {nlohmann::json::object(), "{}"},
      {nlohmann::json::array(), "[]"},
      {42, "42"},
      {nlohmann::json{{"a", nlohmann::json::object()}, {"b", nlohmann::json::array({1, 2})}},
       "{\n  \"a\": {},\n  \"b\": [\n    1,\n    2\n  ]\n}"},
      {nlohmann::json{{"k,{:}", "v\"[],:"}}, "{\n  \"k,{:}\": \"v\\\"[],:\"\n}"},
      {nlohmann::json{{"esc", "a\\"}}, "{\n  \"esc\": \"a\\\\\"\n}"},
  };
  for (const Case& c : cases) {
    std::string text = write_pretty_json_value(c.value);
    EXPECT_EQ(text, c.pretty);
    EXPECT_EQ(nlohmann::json::parse(text), c.value);
  }
}

}  // namespace
}  // namespace veltra::base
