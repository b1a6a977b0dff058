// The duplicate repair against a real application database (the main schema) and real folders: which
// row of a group stays, the canonical path it ends with, rows that join no group, and a failing
// update that must leave every row as it was.
#include "veltra/models/workspaces/duplicate_workspace_repair.hpp"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

namespace fs = std::filesystem;

// One `project_spaces` row as the test writes and reads it.
struct SpaceRow {
  std::int64_t id = 0;
  std::string local_path;
  std::int64_t updated_at = 0;
  bool archived = false;
  bool operator==(const SpaceRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const SpaceRow& row) {
  return out << "{" << row.id << ", " << row.local_path << ", " << row.updated_at << ", " << row.archived << "}";
}

class DuplicateWorkspaceRepair : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(base::prepare_database(database_, base::MAIN_SCHEMA_SQL));
    fs::create_directories(clips_);
    fs::create_directories(talks_);
  }

  void insert(const std::vector<SpaceRow>& rows) {
    base::Connection connection = base::testing::open_or_die(database_);
    for (const SpaceRow& row : rows) {
      auto ran = connection.execute(
          "INSERT INTO project_spaces (id, name, local_path, is_archived, created_at, updated_at) "
          "VALUES (?, 'w', ?, ?, 1, ?)",
          row.id, row.local_path, row.archived ? 1 : 0, row.updated_at);
      ASSERT_TRUE(ran) << ran.error().message;
    }
  }

  std::vector<SpaceRow> rows() {
    base::Connection connection = base::testing::open_or_die(database_);
    auto statement = connection.prepare("SELECT id, local_path, updated_at, is_archived FROM project_spaces ORDER BY id");
    EXPECT_TRUE(statement);
    auto all = statement->fetch_all([](const base::Row& row) -> base::Result<SpaceRow> {
      auto values = row.columns<std::int64_t, std::string, std::int64_t, std::int64_t>();
      if (!values) return std::unexpected(values.error());
      auto [id, path, updated, archived] = *values;
      return SpaceRow{id, path, updated, archived != 0};
    });
    EXPECT_TRUE(all);
    return all ? *all : std::vector<SpaceRow>{};
  }

  base::TempDirectory temp_;
  fs::path database_ = temp_ / "app/db.sqlite";
  fs::path clips_ = temp_ / "clips";
  fs::path talks_ = temp_ / "talks";
};

TEST_F(DuplicateWorkspaceRepair, KeepsTheMostRecentRowOfEachFolderUnderItsCanonicalPath) {
  const std::string clips = clips_.string();
  const std::string talks = talks_.string();
  fs::create_symlink(clips_, temp_ / "clips-link");
  struct Case {
    std::string name;
    std::vector<SpaceRow> before;
    std::int32_t archived;
    std::vector<SpaceRow> after;
  };
  const std::vector<Case> cases = {
      {"the later of two stays",
       {{1, clips, 100, false}, {2, clips + "/", 200, false}},
       1,
       // The kept row takes the canonical text; the archived one keeps naming the folder.
       {{1, clips + "/", 100, true}, {2, clips, 200, false}}},
      {"equal times: the higher id stays",
       {{1, clips, 100, false}, {2, temp_.path().string() + "/./clips", 100, false}},
       1,
       {{1, temp_.path().string() + "/./clips", 100, true}, {2, clips, 100, false}}},
      {"a link and its target are one folder",
       {{1, (temp_ / "clips-link").string(), 300, false}, {2, clips, 100, false}},
       1,
       {{1, clips, 300, false}, {2, (temp_ / "clips-link").string(), 100, true}}},
      {"a lone row in another form is rewritten",
       {{5, temp_.path().string() + "/./talks", 100, false}},
       0,
       {{5, talks, 100, false}}},
      {"paths are compared by component: a doubled separator is the same path",
       {{5, temp_.path().string() + "//talks", 100, false}},
       0,
       {{5, temp_.path().string() + "//talks", 100, false}}},
      {"a gone folder joins no group",
       {{1, (temp_ / "gone").string(), 500, false}, {2, clips, 100, false}},
       0,
       {{1, (temp_ / "gone").string(), 500, false}, {2, clips, 100, false}}},
      {"three of one folder and two of another",
       {{1, clips, 100, false},
        {2, clips + "/.", 300, false},
        {3, clips + "//", 200, false},
        {4, talks, 50, false},
        {5, talks + "/", 60, false}},
       3,
       {{1, clips + "/.", 100, true},
        {2, clips, 300, false},
        {3, clips + "//", 200, true},
        {4, talks + "/", 50, true},
        {5, talks, 60, false}}},
      {"an archived row holding the canonical text swaps with the kept one",
       {{1, clips, 900, true}, {2, clips + "/", 100, false}},
       0,
       {{1, clips + "/", 900, true}, {2, clips, 100, false}}},
      {"archived rows are not looked at otherwise",
       {{1, clips + "/", 900, true}, {2, clips, 100, false}},
       0,
       {{1, clips + "/", 900, true}, {2, clips, 100, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    base::Connection connection = base::testing::open_or_die(database_);
    ASSERT_TRUE(connection.execute("DELETE FROM project_spaces"));
    insert(c.before);
    auto archived = repair_duplicate_workspaces(database_);
    ASSERT_TRUE(archived) << archived.error().message;
    EXPECT_EQ(*archived, c.archived);
    EXPECT_EQ(rows(), c.after);
    // A second run finds nothing left to do.
    auto again = repair_duplicate_workspaces(database_);
    ASSERT_TRUE(again);
    EXPECT_EQ(*again, 0);
    EXPECT_EQ(rows(), c.after);
  }
}

TEST_F(DuplicateWorkspaceRepair, WithoutADatabaseFileArchivesNothingAndCreatesNothing) {
  const fs::path missing = temp_ / "none/db.sqlite";
  auto archived = repair_duplicate_workspaces(missing);
  ASSERT_TRUE(archived) << archived.error().message;
  EXPECT_EQ(*archived, 0);
  EXPECT_FALSE(fs::exists(missing.parent_path()));
}

TEST_F(DuplicateWorkspaceRepair, AFailingArchiveLeavesEveryRowAsItWas) {
  const std::string clips = clips_.string();
  const std::string talks = talks_.string();
  // Both groups need work: one rewrite and one archive each; the archive of row 4 fails.
  const std::vector<SpaceRow> before = {
      {1, clips, 100, false}, {2, clips + "/", 200, false}, {3, talks + "/", 300, false}, {4, talks, 10, false}};
  insert(before);
  base::Connection connection = base::testing::open_or_die(database_);
  base::testing::run_script(connection,
                            "CREATE TRIGGER refuse_archive BEFORE UPDATE OF is_archived ON project_spaces "
                            "WHEN NEW.id = 4 BEGIN SELECT RAISE(ABORT, 'archive refused'); END;");
  auto archived = repair_duplicate_workspaces(database_);
  ASSERT_FALSE(archived);
  EXPECT_EQ(archived.error().message, "Failed to archive workspace 4: archive refused");
  EXPECT_EQ(rows(), before);
}

}  // namespace
}  // namespace veltra::models
