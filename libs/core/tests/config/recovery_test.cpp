// Recovery files against real files: name rules, size limit, typed errors, key order, clean-up by age.
#include "veltra/core/config/recovery.hpp"

#include <sys/stat.h>
#include <utime.h>

#include <fstream>

#include <gtest/gtest.h>

#include "veltra/test_support/child_processes.hpp"
#include "veltra/test_support/temp_app_paths.hpp"
#include "veltra/test_support/test_files.hpp"
#include "veltra/base/files/app_paths.hpp"

namespace veltra::core {
namespace {

using base::testing::all_succeed_in_child_processes;
using base::testing::read_file_text;

using namespace std::chrono_literals;

class RecoveryTest : public base::testing::TempAppPathsTest {
 protected:
  std::filesystem::path recovery_dir() const { return config.data_dir / "recovery"; }
};

TEST(RecoveryFileNames, RulesInOrder) {
  const std::string invalid = "Invalid filename: only alphanumeric characters, dashes, underscores, and dots allowed";
  struct Case {
    std::string name;
    std::string error;  // empty: accepted
  };
  const Case cases[] = {
      {"", "Filename cannot be empty"},
      {std::string(100, 'a'), ""},
      {std::string(101, 'a'), "Filename too long (max 100 characters)"},
      {"draft", ""},
      {"my-draft_2", ""},
      {"note_2.bak", ""},
      {"a.b.c", invalid},
      {".hidden", invalid},
      {"trailing.", invalid},
      {"with blank", invalid},
      {"../escape", invalid},
      {"..", invalid},
      {"a/b", invalid},
      {"name.b-k", invalid},
      {"caf\xC3\xA9", invalid},
  };
  for (const Case& c : cases) {
    auto r = validate_store_filename(c.name);
    if (c.error.empty()) {
      EXPECT_TRUE(r.has_value()) << c.name;
    } else {
      ASSERT_FALSE(r.has_value()) << c.name;
      EXPECT_EQ(r.error().message, c.error) << c.name;
    }
  }
}

TEST_F(RecoveryTest, SaveAndLoadSortKeysAndWritePrettyText) {
  nlohmann::json data = nlohmann::json::object();
  data["b"] = 1;
  data["a"] = nlohmann::json::array({true, nullptr});
  ASSERT_TRUE(save_emergency_data("note_2.bak", data).has_value());
  std::string text = read_file_text(recovery_dir() / "note_2.bak.json");
  EXPECT_EQ(text, "{\n  \"a\": [\n    true,\n    null\n  ],\n  \"b\": 1\n}");
  auto loaded = load_emergency_data("note_2.bak");
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->dump(), R"({"a":[true,null],"b":1})");
  EXPECT_TRUE(std::filesystem::exists(recovery_dir() / "note_2.bak.json"));  // loading keeps the file
}

TEST_F(RecoveryTest, TypedErrorsSerialiseWithTheirTag) {
  auto missing = load_emergency_data("never");
  ASSERT_FALSE(missing.has_value());
  EXPECT_EQ(base::write_json(missing.error()), R"({"type":"FileNotFound"})");

  auto invalid = save_emergency_data("", 1);
  ASSERT_FALSE(invalid.has_value());
  EXPECT_EQ(base::write_json(invalid.error()), R"({"type":"ValidationError","message":"Filename cannot be empty"})");

  std::filesystem::create_directories(recovery_dir());
  std::ofstream(recovery_dir() / "broken.json") << "{not json";
  auto broken = load_emergency_data("broken");
  ASSERT_FALSE(broken.has_value());
  EXPECT_EQ(broken.error().error.index(), 4u);  // ParseError
  EXPECT_TRUE(base::write_json(broken.error()).starts_with(R"({"type":"ParseError","message":")"));
}

TEST_F(RecoveryTest, SizeLimitIsMeasuredOnThePrettyText) {
  // A JSON string renders as its text plus two quotes.
  std::string exact(kRecoveryMaxBytes - 2, 'x');
  ASSERT_TRUE(save_emergency_data("big", exact).has_value());
  EXPECT_EQ(std::filesystem::file_size(recovery_dir() / "big.json"), kRecoveryMaxBytes);
  std::filesystem::remove_all(recovery_dir());

  auto over = save_emergency_data("big", exact + "x");
  ASSERT_FALSE(over.has_value());
  EXPECT_EQ(base::write_json(over.error()), R"({"type":"DataTooLarge","max_bytes":10485760})");
  EXPECT_FALSE(std::filesystem::exists(recovery_dir()));
}

TEST_F(RecoveryTest, FailedSaveKeepsEarlierCopy) {
  ASSERT_TRUE(save_emergency_data("keep", "first").has_value());
  ASSERT_FALSE(save_emergency_data("keep", std::string(kRecoveryMaxBytes, 'x')).has_value());
  EXPECT_EQ(load_emergency_data("keep").value(), "first");
}

TEST_F(RecoveryTest, FailedRenameIsAnIoErrorWithTheSystemTextAndLeavesNoTemporaryFile) {
  // A directory (with content) where the file should be: the temporary file is written, the rename fails.
  std::filesystem::create_directories(recovery_dir() / "blocked.json" / "inside");
  auto saved = save_emergency_data("blocked", "x");
  ASSERT_FALSE(saved.has_value());
  EXPECT_EQ(base::write_json(saved.error()), R"({"type":"IoError","message":"Is a directory"})");
  for (const auto& entry : std::filesystem::directory_iterator(recovery_dir())) {
    EXPECT_EQ(entry.path().filename(), "blocked.json");
  }
}

TEST_F(RecoveryTest, OverlappingSavesOfOneNameEndWithOneCompleteFile) {
  EXPECT_TRUE(all_succeed_in_child_processes(2, [](int p) {
    nlohmann::json big = nlohmann::json::array();
    for (int i = 0; i < 2000; ++i) big.push_back(p);
    for (int i = 0; i < 30; ++i) {
      if (!save_emergency_data("shared", big)) return false;
    }
    return true;
  }));
  auto loaded = load_emergency_data("shared");
  ASSERT_TRUE(loaded.has_value());
  ASSERT_EQ(loaded->size(), 2000u);
  EXPECT_EQ(std::count(loaded->begin(), loaded->end(), loaded->front()), 2000);
  for (const auto& entry : std::filesystem::directory_iterator(recovery_dir())) {
    EXPECT_EQ(entry.path().filename(), "shared.json");
  }
}

TEST_F(RecoveryTest, CleanupRemovesOnlyJsonFilesOlderThanSevenDays) {
  std::filesystem::create_directories(recovery_dir());
  const auto now = std::chrono::system_clock::time_point(std::chrono::seconds(2'000'000'000));
  const std::int64_t now_s = 2'000'000'000;
  struct File {
    const char* name;
    std::int64_t age;
    bool removed;
  };
  const File files[] = {
      {"old.json", 604801, true},   {"edge.json", 604800, false}, {"new.json", 10, false},
      {"old.tmp", 9'000'000, false}, {"OLD.JSON", 9'000'000, false}, {"old2.json", 9'000'000, true},
  };
  for (const File& f : files) {
    auto path = recovery_dir() / f.name;
    std::ofstream(path) << "1";
    struct utimbuf times {
      static_cast<time_t>(now_s - f.age), static_cast<time_t>(now_s - f.age)
    };
    ASSERT_EQ(::utime(path.c_str(), &times), 0);
  }
  // Entries that fail go by with a warning, wherever they stand in the listing: a link to nothing (no
  // metadata) and an old directory with content (cannot be removed).
  std::filesystem::create_symlink(dir.path() / "nowhere", recovery_dir() / "dangling.json");
  std::filesystem::create_directories(recovery_dir() / "stuck.json" / "inside");
  {
    struct utimbuf old_times {
      static_cast<time_t>(now_s - 9'000'000), static_cast<time_t>(now_s - 9'000'000)
    };
    ASSERT_EQ(::utime((recovery_dir() / "stuck.json").c_str(), &old_times), 0);
  }
  auto removed = cleanup_old_recovery_files(now);
  ASSERT_TRUE(removed.has_value());
  EXPECT_EQ(*removed, 2u);
  EXPECT_TRUE(std::filesystem::exists(recovery_dir() / "stuck.json" / "inside"));
  for (const File& f : files) EXPECT_EQ(std::filesystem::exists(recovery_dir() / f.name), !f.removed) << f.name;
  EXPECT_EQ(cleanup_old_recovery_files(now).value(), 0u);
}

}  // namespace
}  // namespace veltra::core
