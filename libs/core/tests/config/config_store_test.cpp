// The configuration store against real files: key rules, round trips, the special keys, task
// overrides, damaged files and two processes writing at once.
#include "veltra/core/config/config_store.hpp"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "veltra/test_support/child_processes.hpp"
#include "veltra/test_support/temp_app_paths.hpp"
#include "veltra/test_support/test_files.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/i18n/task_config.hpp"

namespace veltra::core {
namespace {

using base::testing::all_succeed_in_child_processes;
using base::testing::read_file_text;
using base::testing::write_file_text;

class ConfigStoreTest : public base::testing::TempAppPathsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(init_config_store().has_value());
    base::set_process_locale("en");
  }
  void TearDown() override { base::set_process_locale("en"); }
  std::filesystem::path store_file() const { return config.data_dir / "config.store.json"; }

};

TEST(ConfigKeyValidation, FirstFailingRuleGivesItsText) {
  struct Case {
    std::string key;
    const char* error;  // nullptr: accepted
  };
  const std::string empty_text = "Config key cannot be empty";
  const Case cases[] = {
      {"", "Config key cannot be empty"},
      {"   ", "Config key cannot be empty"},
      {std::string(128, 'a'), nullptr},
      {std::string(129, 'a'), "Config key too long (max 128 characters)"},
      {".a", "Config key contains an invalid dot path"},
      {"a.", "Config key contains an invalid dot path"},
      {"a..b", "Config key contains an invalid dot path"},
      {".a b", "Config key contains an invalid dot path"},
      {"a b", "Config key may only contain letters, numbers, dots, underscores, and dashes"},
      {"caf\xC3\xA9", "Config key may only contain letters, numbers, dots, underscores, and dashes"},
      {" ui.language.current", nullptr},
      {"settings.video_download-cookies_2", nullptr},
  };
  for (const Case& c : cases) {
    auto r = validate_config_key(c.key);
    if (c.error == nullptr) {
      EXPECT_TRUE(r.has_value()) << c.key;
    } else {
      ASSERT_FALSE(r.has_value()) << c.key;
      EXPECT_EQ(r.error().message, c.error) << c.key;
    }
  }
}

TEST_F(ConfigStoreTest, InitCreatesNewInstallationFileOnceInExactForm) {
  EXPECT_EQ(read_file_text(store_file()), "{\n  \"analytics.newInstallation\": true\n}");
  EXPECT_EQ(std::filesystem::status(store_file()).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(set_config_value("analytics.newInstallation", false).has_value());
  ASSERT_TRUE(init_config_store().has_value());
  EXPECT_EQ(get_config_value("analytics.newInstallation").value(), nlohmann::json(false));
}

TEST_F(ConfigStoreTest, RoundTripsValuesAndWritesSortedPrettyText) {
  const nlohmann::json values[] = {nullptr, true, 12, -3, 1.5, "text", nlohmann::json::array({1, "a"}),
                                   nlohmann::json{{"b", 1}, {"a", nlohmann::json::object()}}};
  int i = 0;
  for (const auto& v : values) {
    std::string key = "k" + std::to_string(i++);
    ASSERT_TRUE(set_config_value(key, v).has_value());
    auto back = get_config_value(key);
    ASSERT_TRUE(back.has_value());
    ASSERT_TRUE(back->has_value()) << key;
    EXPECT_EQ(**back, v) << key;
  }
  EXPECT_FALSE(get_config_value("never.written").value().has_value());
  // A key with a leading blank is its own key.
  ASSERT_TRUE(set_config_value(" k0", 5).has_value());
  EXPECT_EQ(get_config_value("k0").value().value(), nlohmann::json(nullptr));
  EXPECT_EQ(get_config_value(" k0").value().value(), nlohmann::json(5));

  ASSERT_TRUE(set_config_value("z", nlohmann::json{{"b", 1}, {"a", nlohmann::json::array()}}).has_value());
  std::string text = read_file_text(store_file());
  EXPECT_NE(text.find("\"z\": {\n    \"a\": [],\n    \"b\": 1\n  }\n}"), std::string::npos) << text;
  EXPECT_NE(text.back(), '\n');
  EXPECT_LT(text.find("\" k0\""), text.find("\"analytics.newInstallation\""));
}

TEST_F(ConfigStoreTest, RecentFilesAreCappedAtTwenty) {
  nlohmann::json list = nlohmann::json::array();
  for (int i = 0; i < 25; ++i) list.push_back(i);
  ASSERT_TRUE(set_config_value("workspace.recentFiles", list).has_value());
  auto stored = get_config_value("workspace.recentFiles").value().value();
  ASSERT_EQ(stored.size(), 20u);
  EXPECT_EQ(stored.front(), 0);
  EXPECT_EQ(stored.back(), 19);
  nlohmann::json object{{"a", 1}};
  ASSERT_TRUE(set_config_value("workspace.recentFiles", object).has_value());
  EXPECT_EQ(get_config_value("workspace.recentFiles").value().value(), object);
}

TEST_F(ConfigStoreTest, ProjectSpaceLimitIsCheckedBeforeTheFileIsTouched) {
  const std::string before = read_file_text(store_file());
  for (const nlohmann::json& bad : {nlohmann::json(0), nlohmann::json(-5), nlohmann::json(1.5),
                                    nlohmann::json("200"), nlohmann::json(nullptr), nlohmann::json(9'000'001)}) {
    auto r = set_config_value("settings.project_space_limit_gb", bad);
    ASSERT_FALSE(r.has_value()) << bad.dump();
    EXPECT_EQ(r.error().message, "Project space limit must be a positive whole number of GB.");
  }
  EXPECT_EQ(read_file_text(store_file()), before);
  EXPECT_TRUE(set_config_value("settings.project_space_limit_gb", 1).has_value());
  EXPECT_TRUE(set_config_value("settings.project_space_limit_gb", 9'000'000).has_value());
}

TEST_F(ConfigStoreTest, LanguageKeySwitchesProcessLanguageAfterSave) {
  ASSERT_TRUE(set_config_value("ui.language.current", "zh-CN").has_value());
  EXPECT_EQ(base::current_locale(), "zh");
  ASSERT_TRUE(set_config_value("other.key", "en").has_value());
  EXPECT_EQ(base::current_locale(), "zh");

  // A save that fails (the store directory is read-only) leaves the language as it was.
  std::filesystem::permissions(config.data_dir, std::filesystem::perms::owner_read |
                                                          std::filesystem::perms::owner_exec);
  auto failed = set_config_value("ui.language.current", "en");
  std::filesystem::permissions(config.data_dir, std::filesystem::perms::owner_all);
  if (::geteuid() != 0) {
    ASSERT_FALSE(failed.has_value());
    EXPECT_TRUE(failed.error().message.starts_with("Failed to persist config key ui.language.current: "));
    EXPECT_EQ(base::current_locale(), "zh");
  }
}

TEST_F(ConfigStoreTest, SystemLanguageFillsInForAbsentOrNullLanguage) {
  ::setenv("LANGUAGE", "", 1);
  ::setenv("LC_ALL", "zh_CN.UTF-8", 1);
  EXPECT_EQ(system_ui_language(), "zh-CN");
  ASSERT_TRUE(set_config_value("ui.language.current", nullptr).has_value());
  EXPECT_EQ(base::current_locale(), "zh");
  ::setenv("LC_ALL", "C", 1);
  ::setenv("LANG", "en_US.UTF-8", 1);
  EXPECT_EQ(system_ui_language(), "en-US");
  ::unsetenv("LC_ALL");
}

TEST_F(ConfigStoreTest, TaskOverridesAnswerWithoutTheFileExceptDownloadCookies) {
  ASSERT_TRUE(set_config_value("settings.local_transcription", "file").has_value());
  ASSERT_TRUE(set_config_value("settings.video_download_cookies", "file").has_value());
  ASSERT_TRUE(set_config_value("settings.speaker", "file").has_value());
  auto overrides = std::make_shared<const nlohmann::json>(nlohmann::json{
      {"settings.local_transcription", "task"}, {"settings.video_download_cookies", "task"}, {"settings.speaker", nullptr}});
  base::TaskConfigScope scope(overrides);
  std::filesystem::remove(store_file());  // overrides must not need the file
  EXPECT_EQ(get_config_value("settings.local_transcription").value().value(), "task");
  EXPECT_FALSE(get_config_value("settings.speaker").value().has_value());
  EXPECT_FALSE(get_config_value("settings.video_download_cookies").has_value());  // went to the (missing) file
}

TEST_F(ConfigStoreTest, ExternalOpenRequestIsTakenOnce) {
  nlohmann::json request{{"workspaceId", 3}, {"relativePath", "a.mp4"}};
  ASSERT_TRUE(set_config_value("external.open_request", request).has_value());
  EXPECT_EQ(take_external_open_request().value().value(), request);
  EXPECT_FALSE(take_external_open_request().value().has_value());
  ASSERT_TRUE(set_config_value("external.open_request", nullptr).has_value());
  EXPECT_FALSE(take_external_open_request().value().has_value());
  EXPECT_NE(read_file_text(store_file()).find("\"external.open_request\": null"), std::string::npos);
}

TEST_F(ConfigStoreTest, FirstLaunchIsReportedOnceAndPendingIdentifyClearedByItsUuid) {
  EXPECT_TRUE(record_first_launch(true).value());
  EXPECT_FALSE(record_first_launch(true).value());
  EXPECT_EQ(get_config_value("analytics.state").value().value()["first_launch_recorded"], true);

  nlohmann::json state{{"pending_identify", {{"uuid", "u-1"}}}};
  ASSERT_TRUE(set_config_value("analytics.state", state).has_value());
  EXPECT_FALSE(record_first_launch(false).value());
  auto before = std::filesystem::last_write_time(store_file());
  const std::string text_before = read_file_text(store_file());
  ASSERT_TRUE(clear_pending_identify("u-2").has_value());
  EXPECT_EQ(read_file_text(store_file()), text_before);
  EXPECT_EQ(std::filesystem::last_write_time(store_file()), before);
  ASSERT_TRUE(clear_pending_identify("u-1").has_value());
  EXPECT_TRUE(get_config_value("analytics.state").value().value()["pending_identify"].is_null());
}

TEST_F(ConfigStoreTest, AnalyticsStateIsSavedOnlyWhenChanged) {
  const std::string before = read_file_text(store_file());
  ASSERT_TRUE(update_analytics_state([](nlohmann::json& state) { EXPECT_EQ(state, nlohmann::json::object()); }));
  EXPECT_EQ(read_file_text(store_file()), before);
  ASSERT_TRUE(update_analytics_state([](nlohmann::json& state) { state["installation_id"] = "i-1"; }));
  EXPECT_EQ(get_config_value("analytics.state").value().value(), (nlohmann::json{{"installation_id", "i-1"}}));
}

TEST_F(ConfigStoreTest, DamagedOrMissingFileFailsEveryOperationAndIsNotOverwritten) {
  write_file_text(store_file(), "{\"a\": 1,");
  auto get = get_config_value("a");
  ASSERT_FALSE(get.has_value());
  EXPECT_TRUE(get.error().message.starts_with("Failed to deserialize store. ")) << get.error().message;
  auto set = set_config_value("a", 2);
  ASSERT_FALSE(set.has_value());
  EXPECT_TRUE(set.error().message.starts_with("Failed to deserialize store. "));
  EXPECT_FALSE(take_external_open_request().has_value());
  ASSERT_TRUE(init_config_store().has_value());
  EXPECT_EQ(read_file_text(store_file()), "{\"a\": 1,");

  write_file_text(store_file(), "[1, 2]");
  EXPECT_FALSE(get_config_value("a").has_value());
  EXPECT_EQ(read_file_text(store_file()), "[1, 2]");

  std::filesystem::remove(store_file());
  auto missing = get_config_value("a");
  ASSERT_FALSE(missing.has_value());
  EXPECT_NE(missing.error().message.find("No such file or directory"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(store_file()));
}

TEST_F(ConfigStoreTest, TwoProcessesWritingAtOnceLoseNoUpdate) {
  constexpr int kWrites = 40;
  EXPECT_TRUE(all_succeed_in_child_processes(2, [](int p) {
    for (int i = 0; i < kWrites; ++i) {
      if (!set_config_value("proc" + std::to_string(p) + ".key" + std::to_string(i), i)) return false;
    }
    return true;
  }));
  auto parsed = nlohmann::json::parse(read_file_text(store_file()));
  for (int p = 0; p < 2; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      EXPECT_EQ(parsed.value("proc" + std::to_string(p) + ".key" + std::to_string(i), -1), i);
    }
  }
  // No temporary file is left behind.
  for (const auto& entry : std::filesystem::directory_iterator(config.data_dir)) {
    EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
  }
}

}  // namespace
}  // namespace veltra::core
