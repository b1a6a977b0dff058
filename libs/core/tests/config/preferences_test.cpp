// The preferences file against real files: defaults, exact on-disk form, theme check, damaged files
// and concurrent saves.
#include "veltra/core/config/preferences.hpp"

#include <gtest/gtest.h>

#include "veltra/test_support/child_processes.hpp"
#include "veltra/test_support/temp_app_paths.hpp"
#include "veltra/test_support/test_files.hpp"
#include "veltra/base/files/app_paths.hpp"
#include "veltra/base/json/json_reader.hpp"

namespace veltra::core {
namespace {

using base::testing::all_succeed_in_child_processes;
using base::testing::read_file_text;
using base::testing::write_file_text;

class PreferencesTest : public base::testing::TempAppPathsTest {
 protected:
  std::filesystem::path file() const { return config.data_dir / "preferences.json"; }
  void write_file(const std::string& text) { write_file_text(file(), text); }
};

TEST_F(PreferencesTest, MissingFileGivesDefaultsAndCreatesOnlyTheDirectory) {
  auto loaded = load_preferences();
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, AppPreferences{});
  EXPECT_EQ(base::write_json(*loaded), R"({"theme":"light","quick_pane_shortcut":null,"language":null})");
  EXPECT_TRUE(std::filesystem::is_directory(config.data_dir));
  EXPECT_FALSE(std::filesystem::exists(file()));
  EXPECT_FALSE(load_saved_quick_pane_shortcut().has_value());
}

TEST_F(PreferencesTest, SaveWritesExactFiveLinesAndRoundTrips) {
  AppPreferences prefs{"system", std::nullopt, "zh"};
  ASSERT_TRUE(save_preferences(prefs).has_value());
  EXPECT_EQ(read_file_text(file()), "{\n  \"theme\": \"system\",\n  \"quick_pane_shortcut\": null,\n  \"language\": \"zh\"\n}");
  for (const auto& entry : std::filesystem::directory_iterator(config.data_dir)) {
    EXPECT_EQ(entry.path().filename(), "preferences.json");
  }
  EXPECT_EQ(load_preferences().value(), prefs);
  AppPreferences with_shortcut{"dark", "CommandOrControl+Shift+.", std::nullopt};
  ASSERT_TRUE(save_preferences(with_shortcut).has_value());
  EXPECT_EQ(load_saved_quick_pane_shortcut(), "CommandOrControl+Shift+.");
}

TEST_F(PreferencesTest, FileContentCases) {
  struct Case {
    const char* text;
    const char* error_prefix;  // nullptr: loads
    AppPreferences expected;
  };
  const Case cases[] = {
      {R"({"theme":"dark"})", nullptr, {"dark", std::nullopt, std::nullopt}},
      {R"({"theme":"blue","language":null,"extra":1})", nullptr, {"blue", std::nullopt, std::nullopt}},
      {R"({"theme":"dark","quickPaneShortcut":"x"})", nullptr, {"dark", std::nullopt, std::nullopt}},
      {"{}", "Failed to parse preferences: missing field `theme`", {}},
      {R"({"theme":null})", "Failed to parse preferences: ", {}},
      {R"({"theme":"dark","theme":"light"})", "Failed to parse preferences: ", {}},
      {R"({"theme":"dark"} x)", "Failed to parse preferences: ", {}},
  };
  for (const Case& c : cases) {
    write_file(c.text);
    auto loaded = load_preferences();
    if (c.error_prefix == nullptr) {
      ASSERT_TRUE(loaded.has_value()) << c.text << ": " << loaded.error().message;
      EXPECT_EQ(*loaded, c.expected) << c.text;
    } else {
      ASSERT_FALSE(loaded.has_value()) << c.text;
      EXPECT_TRUE(loaded.error().message.starts_with(c.error_prefix)) << loaded.error().message;
      EXPECT_FALSE(load_saved_quick_pane_shortcut().has_value());
    }
  }
}

TEST_F(PreferencesTest, InvalidThemeLeavesFileAndHandAddedMembersGoOnSave) {
  write_file(R"({"theme":"dark","extra":true})");
  for (const char* theme : {"blue", "Dark", ""}) {
    auto r = save_preferences({theme, std::nullopt, std::nullopt});
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message, "Invalid theme: must be 'light', 'dark', or 'system'");
  }
  EXPECT_EQ(read_file_text(file()), R"({"theme":"dark","extra":true})");
  ASSERT_TRUE(save_preferences({"light", std::nullopt, std::nullopt}).has_value());
  EXPECT_EQ(read_file_text(file()).find("extra"), std::string::npos);
}

TEST_F(PreferencesTest, UnreadableFileFailsWithReadText) {
  std::filesystem::create_directories(file());  // a directory in place of the file
  auto loaded = load_preferences();
  ASSERT_FALSE(loaded.has_value());
  EXPECT_TRUE(loaded.error().message.starts_with("Failed to read preferences file: ")) << loaded.error().message;
}

TEST_F(PreferencesTest, FailedRenameIsReportedAsFinalizingAndLeavesNoTemporaryFile) {
  std::filesystem::create_directories(file() / "inside");
  auto saved = save_preferences({"dark", std::nullopt, std::nullopt});
  ASSERT_FALSE(saved.has_value());
  EXPECT_TRUE(saved.error().message.starts_with("Failed to finalize preferences file: failed to write " +
                                                file().string() + ": cannot rename "))
      << saved.error().message;
  EXPECT_TRUE(saved.error().message.ends_with(" over it: Is a directory")) << saved.error().message;
  for (const auto& entry : std::filesystem::directory_iterator(config.data_dir)) {
    EXPECT_EQ(entry.path().filename(), "preferences.json");
  }
}

TEST_F(PreferencesTest, ConcurrentSavesFromTwoProcessesLeaveOneCompleteRecord) {
  EXPECT_TRUE(all_succeed_in_child_processes(2, [](int p) {
    for (int i = 0; i < 50; ++i) {
      if (!save_preferences({p == 0 ? "dark" : "light", std::to_string(i), std::nullopt})) return false;
    }
    return true;
  }));
  auto loaded = load_preferences();
  ASSERT_TRUE(loaded.has_value()) << loaded.error().message;
  EXPECT_EQ(loaded->quick_pane_shortcut, "49");
}

}  // namespace
}  // namespace veltra::core
