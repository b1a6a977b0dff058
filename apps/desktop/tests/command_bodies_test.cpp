#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "bindings/dispatcher.hpp"
#include "dispatch_support.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/core/config/config_store.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::desktop::bindings {
namespace {

using testing::call;
using testing::failed_with;
using json = nlohmann::json;

// Accepts links under "https://ok/" as YouTube sources; refuses everything else.
base::Result<core::VideoSource> stub_classifier(std::string_view link) {
  if (!link.starts_with("https://ok/")) return base::fail("VIDEO_DOWNLOAD_INVALID_URL");
  return core::VideoSource{"youtube", std::string(link), "youtube:" + std::string(link.substr(11)), true};
}

TEST(InspectVideoLinks, ClassifiesUpToOneHundredLinksInOrder) {
  AppContext context;
  context.classify_video_link = stub_classifier;
  Dispatcher dispatcher{context};

  const auto empty = call(dispatcher, "inspect_video_links", {{"urls", json::array()}}).wait();
  EXPECT_TRUE(empty.ok);
  EXPECT_EQ(empty.value(), json::array());

  const auto mixed =
      call(dispatcher, "inspect_video_links", {{"urls", {"https://ok/a", "not a link", "https://ok/b", ""}}}).wait();
  ASSERT_TRUE(mixed.ok);
  ASSERT_EQ(mixed.value().size(), 4u);
  EXPECT_EQ(mixed.value()[0],
            json({{"platform", "youtube"}, {"url", "https://ok/a"}, {"identity", "youtube:a"},
                  {"sharedCacheSupported", true}}));
  EXPECT_TRUE(mixed.value()[1].is_null());
  EXPECT_EQ(mixed.value()[2]["url"], "https://ok/b");
  EXPECT_TRUE(mixed.value()[3].is_null());

  std::vector<std::string> hundred(100, "https://ok/x");
  const auto full = call(dispatcher, "inspect_video_links", {{"urls", hundred}}).wait();
  ASSERT_TRUE(full.ok);
  EXPECT_EQ(full.value().size(), 100u);
  hundred.push_back("https://ok/y");
  EXPECT_TRUE(failed_with(call(dispatcher, "inspect_video_links", {{"urls", hundred}}), "VIDEO_DOWNLOAD_INVALID_URL"));
}

TEST(InspectVideoLinks, WithoutAClassifierSaysSoInsteadOfRefusingEveryLink) {
  Dispatcher dispatcher{AppContext{}};
  EXPECT_TRUE(failed_with(call(dispatcher, "inspect_video_links", {{"urls", {"https://ok/a"}}}),
                          "NOT_IMPLEMENTED: video link classification is not available in this build yet"));
}

TEST(ShellCommands, AnswerThroughTheirLibraries) {
  base::TempDirectory root;
  base::ScopedAppPaths paths(base::AppPathsConfig::under(root.path()));
  ASSERT_TRUE(core::init_config_store().has_value());
  Dispatcher dispatcher{AppContext{}};

  EXPECT_EQ(call(dispatcher, "get_app_version").wait().value(), std::string(base::kAppVersion));
  const auto shortcut = call(dispatcher, "get_default_quick_pane_shortcut").wait();
  EXPECT_TRUE(shortcut.ok);
  EXPECT_EQ(shortcut.value(), "Ctrl+Shift+.");
  const auto greeting = call(dispatcher, "greet", {{"name", "Ann"}}).wait();
  ASSERT_TRUE(greeting.ok);
  EXPECT_TRUE(greeting.value().get<std::string>().starts_with("Hello, Ann!"));

  // A command without a value answers null; the stored value comes back as it was sent.
  const auto absent = call(dispatcher, "get_config_value", {{"key", "ui.theme"}}).wait();
  EXPECT_TRUE(absent.ok);
  EXPECT_TRUE(absent.value().is_null());
  const auto stored = call(dispatcher, "set_config_value", {{"key", "ui.theme"}, {"value", {{"dark", true}}}}).wait();
  EXPECT_TRUE(stored.ok);
  EXPECT_TRUE(stored.value().is_null());
  EXPECT_EQ(call(dispatcher, "get_config_value", {{"key", "ui.theme"}}).wait().value(), json({{"dark", true}}));
  EXPECT_TRUE(failed_with(call(dispatcher, "get_config_value", {{"key", ""}}), "Config key cannot be empty"));

  // The recovery commands fail with the typed record.
  const auto missing = call(dispatcher, "load_emergency_data", {{"filename", "draft"}}).wait();
  EXPECT_FALSE(missing.ok);
  EXPECT_EQ(missing.value(), json({{"type", "FileNotFound"}}));
  EXPECT_TRUE(call(dispatcher, "save_emergency_data", {{"filename", "draft"}, {"data", {1, 2}}}).wait().ok);
  EXPECT_EQ(call(dispatcher, "load_emergency_data", {{"filename", "draft"}}).wait().value(), json({1, 2}));

  const auto preferences = call(dispatcher, "load_preferences").wait();
  ASSERT_TRUE(preferences.ok);
  EXPECT_EQ(preferences.value()["theme"], "light");

  // A record answers with its keys in the record's own order, as its writer gives them.
  ASSERT_TRUE(call(dispatcher, "save_preferences",
                   {{"preferences", {{"language", "zh"}, {"theme", "dark"}, {"quick_pane_shortcut", "Ctrl+K"}}}})
                  .wait()
                  .ok);
  EXPECT_EQ(call(dispatcher, "load_preferences").wait().json,
            R"({"theme":"dark","quick_pane_shortcut":"Ctrl+K","language":"zh"})");
}

}  // namespace
}  // namespace veltra::desktop::bindings
