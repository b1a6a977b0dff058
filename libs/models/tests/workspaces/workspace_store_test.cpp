// The workspace registry against real SQLite files and folders: registration and its roll-back, the
// lookups and the list, the name rules, rename and touch, and two processes registering one folder.
#include "veltra/models/workspaces/workspace_store.hpp"

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/test_support/child_processes.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::models {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view no_rows = "no rows returned by a query that expected to return at least one row";
constexpr std::int64_t clock_start_ms = 1'704'067'200'000;

template <class T>
std::string error_of(const base::Result<T>& result) {
  return result ? std::string("<success>") : result.error().message;
}

fs::path sub(const fs::path& folder, std::string_view name) {
  return folder / fs::path(std::u8string(name.begin(), name.end()));
}

std::vector<std::int32_t> ids_of(const std::vector<WorkspaceRecord>& records) {
  std::vector<std::int32_t> ids;
  for (const WorkspaceRecord& record : records) ids.push_back(record.id);
  return ids;
}

class WorkspaceStore : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(base::prepare_database(database_, base::MAIN_SCHEMA_SQL));
  }

  fs::path make_folder(std::string_view name) {
    const fs::path folder = sub(temp_.path(), name);
    fs::create_directories(folder);
    return folder;
  }

  WorkspaceRecord register_or_die(const fs::path& folder) {
    auto record = register_workspace_folder(database_, folder.string());
    EXPECT_TRUE(record) << error_of(record);
    return record ? *record : WorkspaceRecord{};
  }

  void execute(std::string_view sql) {
    base::Connection connection = base::testing::open_or_die(database_);
    base::testing::run_script(connection, sql);
  }

  base::TempDirectory temp_;
  fs::path database_ = temp_ / "app/db.sqlite";
  base::TestClock clock_;
  base::ScopedClock scoped_clock_{clock_};
};

TEST(WorkspaceNames, ValidationTrimsAndRefuses) {
  struct Case {
    std::string input;
    std::string expected;  // the name, or "error: " and the text
  };
  const std::string longest(120, 'a');
  std::string longest_wide;
  for (int i = 0; i < 120; ++i) longest_wide += "好";
  const std::vector<Case> cases = {
      {"  Clips \t", "Clips"},
      {"\u3000剪辑\u3000", "剪辑"},
      {longest, longest},
      {longest_wide, longest_wide},
      {" " + longest + " ", longest},
      {longest + "a", "error: Workspace name too long (max 120 characters)"},
      {longest_wide + "好", "error: Workspace name too long (max 120 characters)"},
      {"", "error: Workspace name cannot be empty"},
      {" \n ", "error: Workspace name cannot be empty"},
      {"a/b", "error: Workspace name cannot contain path separators"},
      {"a\\b", "error: Workspace name cannot contain path separators"},
  };
  for (const Case& c : cases) {
    auto name = validate_workspace_name(c.input);
    EXPECT_EQ(name ? *name : "error: " + name.error().message, c.expected) << "input: " << c.input;
  }
}

TEST(WorkspaceNames, DerivedFromTheLastComponent) {
  struct Case {
    fs::path folder;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"/data/My Clips", "My Clips"},
      {"/data/剪辑/", "剪辑"},
      {"/", "error: Failed to derive workspace name from path /"},
      {"/data/" + std::string(121, 'x'), "error: Workspace name too long (max 120 characters)"},
  };
  for (const Case& c : cases) {
    auto name = derive_workspace_name_from_path(c.folder);
    EXPECT_EQ(name ? *name : "error: " + name.error().message, c.expected) << "folder: " << c.folder;
  }
}

TEST_F(WorkspaceStore, RegistrationRefusesBadFoldersBeforeCreatingAnything) {
  const fs::path folder = make_folder("ws");
  base::testing::write_file_text(temp_ / "file.txt", "x");
  const fs::path fresh_database = temp_ / "fresh/db.sqlite";
  struct Case {
    std::string path_text;
    std::string name;
    std::string expected_prefix;
  };
  const std::vector<Case> cases = {
      {"", "", "Workspace path cannot be empty"},
      {"  ", "", "Workspace path cannot be empty"},
      {"relative/ws", "", "Workspace path must be an absolute path"},
      {(temp_ / "missing").string(), "", "Workspace path does not exist: "},
      {(temp_ / "file.txt").string(), "", "Workspace path must point to a directory"},
      {folder.string(), " ", "Workspace name cannot be empty"},
      {folder.string(), "a/b", "Workspace name cannot contain path separators"},
  };
  for (const Case& c : cases) {
    auto record = c.name.empty() ? register_workspace_folder(fresh_database, c.path_text)
                                 : register_named_workspace_folder(fresh_database, c.path_text, c.name);
    EXPECT_TRUE(error_of(record).starts_with(c.expected_prefix)) << c.path_text << ": " << error_of(record);
  }
  EXPECT_FALSE(fs::exists(fresh_database.parent_path()));
  EXPECT_TRUE(fs::is_empty(folder));
}

TEST_F(WorkspaceStore, RegistrationCreatesTheFoldersAndTheRow) {
  const fs::path folder = make_folder("素材 库");
  auto record = register_workspace_folder(database_, folder.string() + "/ ");
  ASSERT_TRUE(record) << error_of(record);
  EXPECT_EQ(record->name, "素材 库");
  EXPECT_EQ(record->local_path, fs::canonical(folder).string());
  EXPECT_EQ(record->description, std::nullopt);
  EXPECT_EQ(record->created_at, clock_start_ms);
  EXPECT_EQ(record->updated_at, clock_start_ms);
  for (std::string_view name : {"默认", "Youtube", "B 站收藏夹"}) EXPECT_TRUE(fs::is_directory(sub(folder, name))) << name;
  // The probe file is gone again; the hidden directory stays for the workspace database.
  EXPECT_TRUE(fs::is_empty(folder / ".veltra"));

  auto by_id = get_workspace_by_id(database_, record->id);
  EXPECT_EQ(by_id, record);
  auto connection = open_workspace_database(database_);
  ASSERT_TRUE(connection);
  EXPECT_EQ(query_workspace_by_path(*connection, record->local_path), record);
  EXPECT_EQ(error_of(query_workspace_by_path(*connection, record->local_path + "/")),
            fmt::format("Failed to load workspace for path {}/: {}", record->local_path, no_rows));
}

TEST_F(WorkspaceStore, RegisteringAgainRevivesTheRowUnderItsId) {
  struct Case {
    std::string label;
    std::optional<std::string> name;  // registered again under this name, or under the folder's name
    std::string expected_name;
  };
  const std::vector<Case> cases = {
      {"plain", std::nullopt, "Old name"},
      {"named", "  New name ", "New name"},
  };
  for (const Case& c : cases) {
    const fs::path folder = make_folder(c.label);
    auto first = register_named_workspace_folder(database_, folder.string(), "Old name");
    ASSERT_TRUE(first) << error_of(first);
    execute(fmt::format("UPDATE project_spaces SET is_archived = 1 WHERE id = {}", first->id));
    EXPECT_EQ(error_of(get_workspace_by_id(database_, first->id)),
              fmt::format("Failed to load workspace {}: {}", first->id, no_rows));

    clock_.advance(std::chrono::seconds(5));
    auto again = c.name ? register_named_workspace_folder(database_, folder.string(), *c.name)
                        : register_workspace_folder(database_, folder.string());
    ASSERT_TRUE(again) << c.label << ": " << error_of(again);
    EXPECT_EQ(again->id, first->id) << c.label;
    EXPECT_EQ(again->name, c.expected_name) << c.label;
    EXPECT_EQ(again->created_at, first->created_at) << c.label;
    EXPECT_EQ(again->updated_at, first->updated_at + 5000) << c.label;
    auto listed = query_workspaces(database_);
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->front(), *again) << c.label;
  }
}

TEST_F(WorkspaceStore, FailedRegistrationRemovesOnlyWhatItCreated) {
  const fs::path folder = make_folder("ws");
  fs::create_directory(folder / "Youtube");
  base::testing::write_file_text(temp_ / "blocker", "x");
  // A database under a regular file cannot be prepared.
  auto record = register_workspace_folder(temp_ / "blocker/db.sqlite", folder.string());
  EXPECT_FALSE(record);
  EXPECT_TRUE(fs::is_directory(folder / "Youtube"));
  EXPECT_FALSE(fs::exists(sub(folder, "默认")));
  EXPECT_FALSE(fs::exists(sub(folder, "B 站收藏夹")));
  EXPECT_FALSE(fs::exists(folder / ".veltra"));

  // A hidden directory that was there before stays.
  fs::create_directory(folder / ".veltra");
  EXPECT_FALSE(register_workspace_folder(temp_ / "blocker/db.sqlite", folder.string()));
  EXPECT_TRUE(fs::is_directory(folder / ".veltra"));
}

TEST_F(WorkspaceStore, UnwritableHiddenDirectoryIsReported) {
  // A file where the hidden directory belongs: the directory cannot be made (even by root).
  const fs::path folder = make_folder("ws");
  base::testing::write_file_text(folder / ".veltra", "x");
  auto written = check_workspace_data_writable(folder);
  const std::string prefix = base::translate_with_args("rust.workspace.error.metadata_not_writable", std::nullopt,
                                                       {{"path", (folder / ".veltra").string()}, {"error", ""}});
  EXPECT_TRUE(error_of(written).starts_with(prefix)) << error_of(written);
  EXPECT_GT(error_of(written).size(), prefix.size());
  EXPECT_TRUE(fs::is_regular_file(folder / ".veltra"));
  EXPECT_EQ(error_of(register_workspace_folder(database_, folder.string())), error_of(written));
  EXPECT_FALSE(fs::exists(folder / "Youtube"));
}

TEST_F(WorkspaceStore, ListIsMostRecentFirstAndSkipsArchived) {
  execute(
      "INSERT INTO project_spaces (id, name, local_path, is_archived, created_at, updated_at) VALUES "
      "(1, 'a', '/a', 0, 1, 100), (2, 'b', '/b', 0, 1, 300), (3, 'c', '/c', 0, 1, 100), "
      "(4, 'd', '/d', 1, 1, 900), (5, 'e', '/e', 0, 1, 200)");
  auto listed = query_workspaces(database_);
  ASSERT_TRUE(listed) << error_of(listed);
  EXPECT_EQ(ids_of(*listed), (std::vector<std::int32_t>{2, 5, 3, 1}));

  const fs::path missing = temp_ / "none/db.sqlite";
  auto empty = query_workspaces(missing);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST_F(WorkspaceStore, LookupsFailWithTheIdAndTheReason) {
  execute(
      "INSERT INTO project_spaces (id, name, local_path, is_archived, created_at, updated_at) VALUES "
      "(7, 'a', '/a', 1, 1, 1), (4294967296, 'big', '/big', 0, 1, 1)");
  struct Case {
    std::int64_t id;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {7, fmt::format("Failed to load workspace 7: {}", no_rows)},
      {99, fmt::format("Failed to load workspace 99: {}", no_rows)},
      {4294967296, "Failed to load workspace 4294967296: id is out of i32 range: 4294967296"},
  };
  for (const Case& c : cases) EXPECT_EQ(error_of(get_workspace_by_id(database_, c.id)), c.expected);

  // A missing application database is created with the schema and holds no workspace.
  const fs::path fresh = temp_ / "fresh/db.sqlite";
  EXPECT_EQ(error_of(get_workspace_by_id(fresh, 1)), fmt::format("Failed to load workspace 1: {}", no_rows));
  base::Connection connection = base::testing::open_or_die(fresh);
  EXPECT_EQ(base::testing::query_int(connection, "SELECT count(*) FROM project_spaces"), 0);
}

TEST_F(WorkspaceStore, RenameChangesOnlyRegisteredRows) {
  const WorkspaceRecord record = register_or_die(make_folder("ws"));
  execute(
      "INSERT INTO project_spaces (id, name, local_path, is_archived, created_at, updated_at) VALUES "
      "(50, 'gone', '/gone', 1, 1, 1)");
  auto connection = open_workspace_database(database_);
  ASSERT_TRUE(connection);
  clock_.advance(std::chrono::milliseconds(1500));
  auto renamed = rename_workspace_record(*connection, record.id, "Interviews");
  ASSERT_TRUE(renamed) << error_of(renamed);
  EXPECT_EQ(renamed->name, "Interviews");
  EXPECT_EQ(renamed->updated_at, record.updated_at + 1500);
  EXPECT_EQ(renamed->created_at, record.created_at);
  EXPECT_EQ(renamed->local_path, record.local_path);
  EXPECT_TRUE(fs::is_directory(record.local_path));

  for (std::int64_t id : {50, 51}) {
    EXPECT_EQ(error_of(rename_workspace_record(*connection, id, "x")), fmt::format("Workspace {} was not found", id));
  }
  EXPECT_EQ(base::testing::query_int(*connection, "SELECT count(*) FROM project_spaces WHERE name = 'x'"), 0);
}

TEST_F(WorkspaceStore, TouchAlwaysRaisesTheUpdateTime) {
  const WorkspaceRecord first = register_or_die(make_folder("first"));
  const WorkspaceRecord second = register_or_die(make_folder("second"));
  auto connection = open_workspace_database(database_);
  ASSERT_TRUE(connection);

  // The clock stands still: each touch still moves the time on by one.
  auto touched = touch_workspace(*connection, first.id);
  ASSERT_TRUE(touched) << error_of(touched);
  EXPECT_EQ(touched->updated_at, clock_start_ms + 1);
  touched = touch_workspace(*connection, first.id);
  ASSERT_TRUE(touched);
  EXPECT_EQ(touched->updated_at, clock_start_ms + 2);
  auto listed = query_workspaces(database_);
  ASSERT_TRUE(listed);
  EXPECT_EQ(ids_of(*listed), (std::vector<std::int32_t>{first.id, second.id}));

  // The clock went back: the stored time still rises.
  clock_.set_wall_time(base::TestClock::kDefaultWallStart - std::chrono::hours(1));
  touched = touch_workspace(*connection, second.id);
  ASSERT_TRUE(touched);
  EXPECT_EQ(touched->updated_at, clock_start_ms + 1);
  // The clock is ahead: its time is taken.
  clock_.set_wall_time(base::TestClock::kDefaultWallStart + std::chrono::seconds(10));
  touched = touch_workspace(*connection, second.id);
  ASSERT_TRUE(touched);
  EXPECT_EQ(touched->updated_at, clock_start_ms + 10'000);

  // The largest time does not overflow.
  execute(fmt::format("UPDATE project_spaces SET updated_at = 9223372036854775807 WHERE id = {}", first.id));
  touched = touch_workspace(*connection, first.id);
  ASSERT_TRUE(touched) << error_of(touched);
  EXPECT_EQ(touched->updated_at, std::numeric_limits<std::int64_t>::max());

  execute(fmt::format("UPDATE project_spaces SET is_archived = 1 WHERE id = {}", second.id));
  EXPECT_EQ(error_of(touch_workspace(*connection, second.id)),
            fmt::format("Failed to load workspace {}: {}", second.id, no_rows));
}

TEST_F(WorkspaceStore, TwoProcessesRegisteringOneFolderEndOnOneRow) {
  std::vector<fs::path> folders;
  for (int i = 0; i < 6; ++i) folders.push_back(make_folder(fmt::format("ws{}", i)));
  // Both children start at the same moment, so their upserts race on every folder.
  const auto start = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  const bool all = base::testing::all_succeed_in_child_processes(2, [&](int) {
    std::this_thread::sleep_until(start);
    for (const fs::path& folder : folders) {
      if (!register_workspace_folder(database_, folder.string())) return false;
    }
    return true;
  });
  EXPECT_TRUE(all);
  base::Connection connection = base::testing::open_or_die(database_);
  EXPECT_EQ(base::testing::query_int(connection, "SELECT count(*) FROM project_spaces"), 6);
  EXPECT_EQ(base::testing::query_int(connection, "SELECT count(DISTINCT local_path) FROM project_spaces"), 6);
  for (const fs::path& folder : folders) {
    auto record = query_workspace_by_path(connection, fs::canonical(folder).string());
    EXPECT_TRUE(record) << error_of(record);
  }
}

}  // namespace
}  // namespace veltra::models
