// Correction reviews and confirmations against a real application database: the review state machine
// (pending once to applied, dismissed or stale), superseding by source key, the listings and their
// order, confirmations shared in batches of 20, shared corrections recorded as applied, rollback of
// the two-statement operations, and the error texts.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_paths.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/corrections/correction_review_store.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/temp_directory.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_strings;
using base::testing::run_script;

using Texts = std::vector<std::string>;

class CorrectionReviewStore : public ::testing::Test {
 protected:
  void SetUp() override {
    base::set_process_locale("en");
    auto opened = open_correction_reviews_database(path_);
    ASSERT_TRUE(opened) << opened.error().message;
    connection_.emplace(std::move(*opened));
  }
  base::Connection& db() { return *connection_; }

  void store(std::string_view task, std::int32_t workspace, std::string_view media, std::string_view source) {
    auto stored = store_ai_correction_review(db(), task, workspace, media, source, payload(task));
    ASSERT_TRUE(stored) << stored.error().message;
  }
  static std::string payload(std::string_view task) { return fmt::format(R"({{"taskId":"{}"}})", task); }

  // "task_id|workspace_id|media_file_path|source_key|status" of every review, by task id.
  Texts reviews() {
    return query_strings(db(), "SELECT task_id || '|' || workspace_id || '|' || media_file_path || '|' || "
                               "source_key || '|' || status FROM ai_correction_reviews ORDER BY task_id");
  }

  base::TempDirectory temp_;
  std::filesystem::path path_ = temp_ / "app" / "db.sqlite";
  std::optional<base::Connection> connection_;
};

TEST_F(CorrectionReviewStore, ANewSourceKeySupersedesOnlyThePendingReviewsOfTheSameFile) {
  store("t1", 1, "a.mp4", "k1");
  store("t2", 1, "b.mp4", "k1");
  store("t3", 2, "a.mp4", "k1");
  store("t4", 1, "a.mp4", "k0");
  run_script(db(), "UPDATE ai_correction_reviews SET status = 'dismissed' WHERE task_id = 't4';");
  store("t5", 1, "a.mp4", "k2");
  EXPECT_EQ(reviews(), (Texts{"t1|1|a.mp4|k1|stale", "t2|1|b.mp4|k1|pending", "t3|2|a.mp4|k1|pending",
                              "t4|1|a.mp4|k0|dismissed", "t5|1|a.mp4|k2|pending"}));
}

TEST_F(CorrectionReviewStore, AReviewForAStoredSourceKeyKeepsTheFirstRowWhateverItsStatus) {
  store("t1", 1, "a.mp4", "k1");
  ASSERT_TRUE(update_correction_review_status(db(), "t1", "dismissed"));
  store("t2", 1, "a.mp4", "k1");
  EXPECT_EQ(reviews(), Texts{"t1|1|a.mp4|k1|dismissed"});
  store("t3", 1, "b.mp4", "k1");
  store("t4", 1, "b.mp4", "k1");
  EXPECT_EQ(reviews(), (Texts{"t1|1|a.mp4|k1|dismissed", "t3|1|b.mp4|k1|pending"}));
  auto loaded = load_pending_correction_review(db(), "t3");
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_EQ(*loaded, payload("t3"));
}

TEST_F(CorrectionReviewStore, AFailedStoreUndoesTheStaleMarking) {
  store("t1", 1, "a.mp4", "k1");
  store("t2", 1, "b.mp4", "k1");
  const auto before = database_snapshot(db());
  struct Case {
    const char* name;
    std::string task;
    std::string payload;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"task id of another review", "t2", "{}", "AI correction failed: UNIQUE constraint failed: ai_correction_reviews.task_id"},
      {"payload that is not JSON", "t9", "{", "AI correction failed: CHECK constraint failed: json_valid(payload_json)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto stored = store_ai_correction_review(db(), c.task, 1, "a.mp4", "k2", c.payload);
    ASSERT_FALSE(stored);
    EXPECT_EQ(stored.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
  }
}

TEST_F(CorrectionReviewStore, PendingReviewsAreListedOldestFirstThenByTaskId) {
  store("c", 1, "a.mp4", "k");
  store("b", 1, "b.mp4", "k");
  store("a", 1, "c.mp4", "k");
  store("d", 1, "d.mp4", "k");
  store("e", 2, "e.mp4", "k");
  run_script(db(),
             "UPDATE ai_correction_reviews SET created_at = 100 WHERE task_id IN ('b', 'c');"
             "UPDATE ai_correction_reviews SET created_at = 50 WHERE task_id = 'd';"
             "UPDATE ai_correction_reviews SET created_at = 200, status = 'applied' WHERE task_id = 'a';");
  auto pending = list_pending_correction_reviews(db());
  ASSERT_TRUE(pending) << pending.error().message;
  EXPECT_EQ(*pending, (Texts{payload("d"), payload("b"), payload("c"), payload("e")}));
}

TEST_F(CorrectionReviewStore, AReviewLeavesPendingOnceAndOnlyForTheThreeFinalStatuses) {
  store("t1", 1, "a.mp4", "k1");
  const auto before = database_snapshot(db());
  for (const char* status : {"pending", "Applied", "applied ", "", "done"}) {
    SCOPED_TRACE(status);
    auto updated = update_correction_review_status(db(), "t1", status);
    ASSERT_FALSE(updated);
    EXPECT_EQ(updated.error().message, "AI correction failed: invalid review status");
    EXPECT_EQ(database_snapshot(db()), before);
  }

  struct Case {
    std::string status;
    std::string later;
  };
  const std::vector<Case> cases = {{"applied", "dismissed"}, {"dismissed", "applied"}, {"stale", "applied"}};
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const std::string task = fmt::format("r{}", ++n);
    store(task, 3, task + ".mp4", "k");
    run_script(db(), "UPDATE ai_correction_reviews SET updated_at = 0 WHERE task_id = '" + task + "';");
    auto moved = update_correction_review_status(db(), task, c.status);
    ASSERT_TRUE(moved) << moved.error().message;
    EXPECT_TRUE(*moved);
    EXPECT_EQ(query_strings(db(), "SELECT status FROM ai_correction_reviews WHERE task_id = '" + task +
                                      "' AND updated_at > 0"),
              Texts{c.status});
    auto again = update_correction_review_status(db(), task, c.later);
    ASSERT_TRUE(again) << again.error().message;
    EXPECT_FALSE(*again);
    EXPECT_EQ(query_strings(db(), "SELECT status FROM ai_correction_reviews WHERE task_id = '" + task + "'"),
              Texts{c.status});
    auto loaded = load_pending_correction_review(db(), task);
    ASSERT_TRUE(loaded) << loaded.error().message;
    EXPECT_FALSE(*loaded);
  }
  auto missing = update_correction_review_status(db(), "nope", "applied");
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);
  auto loaded = load_pending_correction_review(db(), "nope");
  ASSERT_TRUE(loaded) << loaded.error().message;
  EXPECT_FALSE(*loaded);
}

TEST_F(CorrectionReviewStore, AnAppliedReviewOrAnyConfirmationCountsAsApplied) {
  store("pending", 1, "p.mp4", "k");
  store("applied", 1, "a.mp4", "k");
  ASSERT_TRUE(update_correction_review_status(db(), "applied", "applied"));
  ASSERT_TRUE(insert_correction_confirmation(db(), "confirmed", 1, "c.mp4", "{}", "owner"));
  ASSERT_TRUE(insert_correction_confirmation(db(), "synced", 1, "s.mp4", "{}", "owner"));
  ASSERT_TRUE(mark_correction_confirmation_synced(db(), "synced"));
  struct Case {
    std::int32_t workspace;
    std::string media;
    bool applied;
  };
  const std::vector<Case> cases = {
      {1, "a.mp4", true}, {1, "c.mp4", true}, {1, "s.mp4", true},  {1, "p.mp4", false},
      {2, "a.mp4", false}, {2, "c.mp4", false}, {1, "A.mp4", false}, {1, "none.mp4", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.workspace, c.media));
    auto applied = has_applied_correction(db(), c.workspace, c.media);
    ASSERT_TRUE(applied) << applied.error().message;
    EXPECT_EQ(*applied, c.applied);
  }
}

TEST_F(CorrectionReviewStore, ConfirmationsAreSharedTwentyAtATimeOldestFirst) {
  for (int i = 0; i < 25; ++i) {
    ASSERT_TRUE(insert_correction_confirmation(db(), fmt::format("t{:02}", i), 1, "a.mp4",
                                               fmt::format(R"({{"n":{}}})", i), "owner"));
  }
  ASSERT_TRUE(insert_correction_confirmation(db(), "other", 1, "a.mp4", "{}", "someone else"));
  // A second confirmation of a task changes nothing.
  ASSERT_TRUE(insert_correction_confirmation(db(), "t00", 2, "b.mp4", R"({"n":99})", "someone else"));
  // Oldest first: t24 is the oldest, then t00 ... t23.
  run_script(db(),
             "UPDATE correction_confirmations SET created_at = 1000 + CAST(substr(task_id, 2) AS INTEGER) "
             "WHERE task_id <> 'other';"
             "UPDATE correction_confirmations SET created_at = 10 WHERE task_id = 't24';");

  auto first = list_unsynced_correction_confirmations(db(), "owner");
  ASSERT_TRUE(first) << first.error().message;
  ASSERT_EQ(first->size(), 20u);
  EXPECT_EQ(first->front(), (UnsyncedCorrectionConfirmation{"t24", R"({"n":24})"}));
  EXPECT_EQ((*first)[1], (UnsyncedCorrectionConfirmation{"t00", R"({"n":0})"}));
  EXPECT_EQ(first->back().task_id, "t18");
  for (const auto& confirmation : *first) {
    auto marked = mark_correction_confirmation_synced(db(), confirmation.task_id);
    ASSERT_TRUE(marked) << marked.error().message;
    EXPECT_TRUE(*marked);
  }
  auto again = mark_correction_confirmation_synced(db(), "t24");
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_FALSE(*again);
  auto missing = mark_correction_confirmation_synced(db(), "nope");
  ASSERT_TRUE(missing) << missing.error().message;
  EXPECT_FALSE(*missing);

  auto rest = list_unsynced_correction_confirmations(db(), "owner");
  ASSERT_TRUE(rest) << rest.error().message;
  Texts ids;
  for (const auto& confirmation : *rest) ids.push_back(confirmation.task_id);
  EXPECT_EQ(ids, (Texts{"t19", "t20", "t21", "t22", "t23"}));
  auto others = list_unsynced_correction_confirmations(db(), "someone else");
  ASSERT_TRUE(others) << others.error().message;
  EXPECT_EQ(*others, (std::vector<UnsyncedCorrectionConfirmation>{{"other", "{}"}}));
  auto none = list_unsynced_correction_confirmations(db(), "nobody");
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_TRUE(none->empty());
}

TEST_F(CorrectionReviewStore, ASharedCorrectionIsRecordedAppliedAndSupersedesEveryPendingReview) {
  store("t1", 1, "a.mp4", "k1");
  store("t2", 1, "a.mp4", "k0");
  run_script(db(), "UPDATE ai_correction_reviews SET status = 'pending' WHERE task_id = 't1';");
  store("t3", 1, "b.mp4", "k1");
  ASSERT_TRUE(record_applied_shared_correction(db(), "s1", 1, "a.mp4", "shared", "{}"));
  EXPECT_EQ(reviews(), (Texts{"s1|1|a.mp4|shared|applied", "t1|1|a.mp4|k1|stale", "t2|1|a.mp4|k0|stale",
                              "t3|1|b.mp4|k1|pending"}));
  auto applied = has_applied_correction(db(), 1, "a.mp4");
  ASSERT_TRUE(applied && *applied);

  // A task id already stored inserts nothing; the pending reviews of the file still become stale.
  store("t4", 1, "c.mp4", "k1");
  ASSERT_TRUE(record_applied_shared_correction(db(), "t3", 1, "c.mp4", "shared", "{}"));
  EXPECT_EQ(reviews(), (Texts{"s1|1|a.mp4|shared|applied", "t1|1|a.mp4|k1|stale", "t2|1|a.mp4|k0|stale",
                              "t3|1|b.mp4|k1|pending", "t4|1|c.mp4|k1|stale"}));

  // Repeating a stored workspace, file and source key is refused and undoes the stale marking.
  store("t5", 1, "d.mp4", "k1");
  const auto before = database_snapshot(db());
  auto repeated = record_applied_shared_correction(db(), "s2", 1, "d.mp4", "k1", "{}");
  ASSERT_FALSE(repeated);
  EXPECT_EQ(repeated.error().message,
            "AI correction failed: UNIQUE constraint failed: ai_correction_reviews.workspace_id, "
            "ai_correction_reviews.media_file_path, ai_correction_reviews.source_key");
  EXPECT_EQ(database_snapshot(db()), before);
}

TEST_F(CorrectionReviewStore, DatabaseFailuresCarryTheCorrectionKey) {
  run_script(db(), "DROP TABLE ai_correction_reviews; DROP TABLE correction_confirmations;");
  const std::string reviews_gone = "AI correction failed: no such table: ai_correction_reviews";
  const std::string confirmations_gone = "AI correction failed: no such table: correction_confirmations";
  struct Case {
    const char* name;
    base::Error error;
    std::string expected;
  };
  auto error_of = [](const auto& result) { return result ? base::Error{"<succeeded>"} : result.error(); };
  const std::vector<Case> cases = {
      {"store", error_of(store_ai_correction_review(db(), "t", 1, "a", "k", "{}")), reviews_gone},
      {"list pending", error_of(list_pending_correction_reviews(db())), reviews_gone},
      {"load pending", error_of(load_pending_correction_review(db(), "t")), reviews_gone},
      {"update status", error_of(update_correction_review_status(db(), "t", "applied")), reviews_gone},
      {"has applied", error_of(has_applied_correction(db(), 1, "a")), confirmations_gone},
      {"insert confirmation", error_of(insert_correction_confirmation(db(), "t", 1, "a", "{}", "o")),
       confirmations_gone},
      {"list unsynced", error_of(list_unsynced_correction_confirmations(db(), "o")), confirmations_gone},
      {"mark synced", error_of(mark_correction_confirmation_synced(db(), "t")), confirmations_gone},
      {"record shared", error_of(record_applied_shared_correction(db(), "t", 1, "a", "k", "{}")), reviews_gone},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.error.message, c.expected);
  }
}

TEST(CorrectionReviewDatabase, OpensThePreparedApplicationDatabase) {
  base::set_process_locale("en");
  base::TempDirectory temp;
  {
    base::ScopedAppStorageDir storage(temp.path());
    auto opened = open_correction_reviews_database();
    ASSERT_TRUE(opened) << opened.error().message;
    EXPECT_EQ(opened->path(), base::app_database_path());
    auto stored = store_ai_correction_review(*opened, "t1", 1, "a.mp4", "k", "{}");
    EXPECT_TRUE(stored) << stored.error().message;
  }
  // Preparation's own text is handed on unchanged.
  const std::filesystem::path blocked = temp / "app.txt";
  { std::ofstream(blocked) << "not a folder"; }
  auto refused = open_correction_reviews_database(blocked / "db.sqlite");
  ASSERT_FALSE(refused);
  EXPECT_TRUE(refused.error().message.starts_with("Failed to create SQLite directory ")) << refused.error().message;
}

}  // namespace
}  // namespace veltra::models
