// Deleted gaps against a real workspace database: keys keep the place of their first marking, marking
// and unmarking stamp the transcript, empty lists touch nothing, and every failed write is reported
// with its localised text and leaves the database as it was.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "marks/marks_test_support.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/base/time/clock.hpp"
#include "veltra/models/marks/deleted_gap_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_strings;
using base::testing::run_script;

using testing::kBlockCommitSql;
using testing::kOtherTranscript;
using testing::kTranscript;

using Keys = std::vector<std::string>;

class DeletedGapStore : public testing::TranscriptMarksTest {
 protected:
  Keys keys_of(std::int64_t transcript = kTranscript) {
    auto keys = load_deleted_gap_keys(db(), transcript);
    EXPECT_TRUE(keys) << keys.error().message;
    return keys ? *keys : Keys{};
  }
};

TEST_F(DeletedGapStore, KeysKeepThePlaceOfTheirFirstMarking) {
  const std::int64_t first = base::unix_timestamp_secs();
  ASSERT_TRUE(persist_deleted_gaps(db(), kTranscript, Keys{"gap-2:3", "gap-0:1"}));
  EXPECT_EQ(transcript_stamp(), first);
  clock_.advance(std::chrono::seconds(30));
  // A stored key again, a new one, and the same new key twice in one call.
  ASSERT_TRUE(persist_deleted_gaps(db(), kTranscript, Keys{"gap-0:1", "间隙 😀", "间隙 😀"}));
  EXPECT_EQ(keys_of(), (Keys{"gap-2:3", "gap-0:1", "间隙 😀"}));
  EXPECT_EQ(query_strings(db(), "SELECT gap_key || '|' || created_at || '|' || updated_at FROM transcript_deleted_gaps "
                                "ORDER BY id"),
            (Keys{fmt::format("gap-2:3|{0}|{0}", first), fmt::format("gap-0:1|{}|{}", first, first + 30),
                  fmt::format("间隙 😀|{0}|{0}", first + 30)}));
  EXPECT_EQ(transcript_stamp(), first + 30);
  EXPECT_TRUE(keys_of(kOtherTranscript).empty());
  EXPECT_EQ(transcript_stamp(kOtherTranscript), 100);
}

TEST_F(DeletedGapStore, UnmarkingRemovesOnlyThatTranscriptsKeys) {
  ASSERT_TRUE(persist_deleted_gaps(db(), kTranscript, Keys{"a", "b", "c"}));
  ASSERT_TRUE(persist_deleted_gaps(db(), kOtherTranscript, Keys{"b"}));
  run_script(db(), "UPDATE transcripts SET updated_at = 100;");
  clock_.advance(std::chrono::seconds(7));
  // "B" differs from "b" by case; "never" was never stored: neither is an error.
  ASSERT_TRUE(delete_deleted_gaps(db(), kTranscript, Keys{"b", "B", "never"}));
  EXPECT_EQ(keys_of(), (Keys{"a", "c"}));
  EXPECT_EQ(keys_of(kOtherTranscript), Keys{"b"});
  EXPECT_EQ(transcript_stamp(), base::unix_timestamp_secs());
  EXPECT_EQ(transcript_stamp(kOtherTranscript), 100);

  // Keys that are not stored still stamp the transcript.
  clock_.advance(std::chrono::seconds(7));
  ASSERT_TRUE(delete_deleted_gaps(db(), kTranscript, Keys{"never"}));
  EXPECT_EQ(transcript_stamp(), base::unix_timestamp_secs());
}

TEST_F(DeletedGapStore, EmptyListsWriteNothingAndOpenNoTransaction) {
  ASSERT_TRUE(persist_deleted_gaps(db(), kTranscript, Keys{"a"}));
  run_script(db(), "UPDATE transcripts SET updated_at = 100;");
  base::testing::HeldWriteLock lock(path_);
  EXPECT_TRUE(persist_deleted_gaps(db(), kTranscript, Keys{}));
  EXPECT_TRUE(delete_deleted_gaps(db(), kTranscript, Keys{}));
  ASSERT_TRUE(lock.release());
  EXPECT_EQ(keys_of(), Keys{"a"});
  EXPECT_EQ(transcript_stamp(), 100);
}

TEST_F(DeletedGapStore, FailedWritesLeaveTheDatabaseAsItWas) {
  struct Case {
    const char* name;
    std::string_view script;  // sets up the failure
    std::string_view undo;
    bool persist;
    std::int64_t transcript;
    std::string error;
  };
  constexpr std::string_view kRefuseInsert =
      "CREATE TRIGGER refuse BEFORE INSERT ON transcript_deleted_gaps BEGIN SELECT RAISE(ABORT, 'no'); END;";
  constexpr std::string_view kRefuseDelete =
      "CREATE TRIGGER refuse BEFORE DELETE ON transcript_deleted_gaps BEGIN SELECT RAISE(ABORT, 'no'); END;";
  constexpr std::string_view kRefuseTouch =
      "CREATE TRIGGER refuse BEFORE UPDATE ON transcripts BEGIN SELECT RAISE(ABORT, 'no'); END;";
  constexpr std::string_view kDropRefuse = "DROP TRIGGER refuse;";
  constexpr std::string_view kDropBlocker = "DROP TRIGGER block_commit; DROP TABLE commit_blocker;";
  const std::vector<Case> cases = {
      {"insert refused", kRefuseInsert, kDropRefuse, true, kTranscript, "Failed to persist deleted transcript gap: no"},
      {"unknown transcript", "", "", true, 999,
       "Failed to persist deleted transcript gap: FOREIGN KEY constraint failed"},
      {"delete refused", kRefuseDelete, kDropRefuse, false, kTranscript, "Failed to delete transcript gap mark: no"},
      {"stamp refused on marking", kRefuseTouch, kDropRefuse, true, kTranscript,
       "Failed to touch transcript updated_at: no"},
      {"stamp refused on unmarking", kRefuseTouch, kDropRefuse, false, kTranscript,
       "Failed to touch transcript updated_at: no"},
      {"commit of marking", kBlockCommitSql, kDropBlocker, true, kTranscript,
       "Failed to commit deleted gaps transaction: FOREIGN KEY constraint failed"},
      {"commit of unmarking", kBlockCommitSql, kDropBlocker, false, kTranscript,
       "Failed to commit deleted gaps transaction: FOREIGN KEY constraint failed"},
  };
  ASSERT_TRUE(persist_deleted_gaps(db(), kTranscript, Keys{"a", "b"}));
  run_script(db(), "UPDATE transcripts SET updated_at = 100;");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), c.script);
    const auto before = database_snapshot(db());
    clock_.advance(std::chrono::seconds(1));
    const Keys keys = {"c", "a", "b"};
    auto written = c.persist ? persist_deleted_gaps(db(), c.transcript, keys)
                             : delete_deleted_gaps(db(), c.transcript, keys);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
    run_script(db(), c.undo);
  }
}

TEST_F(DeletedGapStore, OpeningAndReadingFailuresAreLocalised) {
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  for (bool persist : {true, false}) {
    SCOPED_TRACE(persist ? "marking" : "unmarking");
    auto written = persist ? persist_deleted_gaps(mine, kTranscript, Keys{"a"})
                           : delete_deleted_gaps(mine, kTranscript, Keys{"a"});
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message, "Failed to open deleted gaps transaction: database is locked");
  }
  base::set_process_locale("zh");
  auto localized = persist_deleted_gaps(mine, kTranscript, Keys{"a"});
  base::set_process_locale("en");
  ASSERT_FALSE(localized);
  EXPECT_EQ(localized.error().message, "开启字幕停顿删除事务失败：database is locked");
  ASSERT_TRUE(lock.release());

  run_script(db(), "DROP TABLE transcript_deleted_gaps;");
  auto loaded = load_deleted_gap_keys(db(), kTranscript);
  ASSERT_FALSE(loaded);
  EXPECT_EQ(loaded.error().message, "Failed to load deleted transcript gaps: no such table: transcript_deleted_gaps");
}

}  // namespace
}  // namespace veltra::models
