// Timeline regions against a real workspace database: the check of a new set (invalid and overlapping
// regions, in start order, across both types), replacing and loading a transcript's set, and failed
// replacements that leave the stored set as it was.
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
#include "veltra/models/marks/timeline_region_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::run_script;

using testing::kBlockCommitSql;
using testing::kOtherTranscript;
using testing::kTranscript;
constexpr std::string_view kInvalid = "The transcript timeline region has an invalid time range";
constexpr std::string_view kOverlap = "Transcript timeline regions of the same type cannot overlap";

using Regions = std::vector<TranscriptTimelineRegionTime>;

TranscriptTimelineRegionTime deleted(std::string id, std::int32_t start, std::int32_t end) {
  return {"deleted", std::move(id), start, end};
}
TranscriptTimelineRegionTime highlighted(std::string id, std::int32_t start, std::int32_t end) {
  return {"highlighted", std::move(id), start, end};
}

TEST(TimelineRegionCheck, ReportsTheFirstOffendingRegionInStartOrder) {
  base::set_process_locale("en");
  struct Case {
    const char* name;
    Regions regions;
    std::string_view error;  // empty: valid
  };
  const std::vector<Case> cases = {
      {"no regions", {}, ""},
      {"touching regions", {deleted("a", 0, 1000), deleted("b", 1000, 2000)}, ""},
      {"touching, given in reverse", {highlighted("b", 1000, 2000), deleted("a", 0, 1000)}, ""},
      {"one millisecond of overlap", {deleted("a", 0, 1000), deleted("b", 999, 2000)}, kOverlap},
      {"overlap given in reverse", {deleted("b", 999, 2000), deleted("a", 0, 1000)}, kOverlap},
      {"a highlight inside a deletion", {deleted("a", 0, 5000), highlighted("b", 1000, 2000)}, kOverlap},
      {"same start, shorter first", {highlighted("a", 0, 10), highlighted("b", 0, 20)}, kOverlap},
      {"empty span", {deleted("a", 0, 0)}, kInvalid},
      {"negative start", {deleted("a", -1, 10)}, kInvalid},
      {"end before start", {deleted("a", 10, 5)}, kInvalid},
      {"blank id", {deleted(" \t\n", 0, 10)}, kInvalid},
      {"id of ideographic spaces", {deleted("\u3000\u3000", 0, 10)}, kInvalid},
      {"empty id", {deleted("", 0, 10)}, kInvalid},
      {"id with inner blank", {deleted(" a b ", 0, 10)}, ""},
      {"capitalised type", {{"Highlighted", "a", 0, 10}}, kInvalid},
      {"unknown type", {{"chapter", "a", 0, 10}}, kInvalid},
      {"invalid wins over overlap in start order", {deleted("a", 0, 1000), deleted("b", 500, 400)}, kInvalid},
      {"overlap found before a later invalid region",
       {deleted("a", 0, 1000), deleted("b", 500, 1500), deleted("c", 3000, 2000)},
       kOverlap},
      {"full 32-bit range", {deleted("a", 0, 2147483647)}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto checked = validate_timeline_region_times(c.regions);
    if (c.error.empty()) {
      EXPECT_TRUE(checked) << checked.error().message;
    } else {
      ASSERT_FALSE(checked);
      EXPECT_EQ(checked.error().message, c.error);
    }
  }
  base::set_process_locale("zh");
  auto overlap = validate_timeline_region_times(Regions{deleted("a", 0, 10), deleted("b", 5, 20)});
  auto invalid = validate_timeline_region_times(Regions{deleted("a", 10, 10)});
  base::set_process_locale("en");
  ASSERT_FALSE(overlap);
  EXPECT_EQ(overlap.error().message, "同类型的字幕时间线区块不能重叠");
  ASSERT_FALSE(invalid);
  EXPECT_EQ(invalid.error().message, "字幕时间线区块的时间范围无效");
}

class TimelineRegionStore : public testing::TranscriptMarksTest {
 protected:
  void replace_or_fail(const Regions& regions, std::int64_t transcript = kTranscript) {
    auto replaced = replace_timeline_region_times(db(), transcript, regions);
    ASSERT_TRUE(replaced) << replaced.error().message;
  }
  Regions regions_of(std::int64_t transcript = kTranscript) {
    auto loaded = load_timeline_region_times(db(), transcript);
    EXPECT_TRUE(loaded) << loaded.error().message;
    return loaded ? *loaded : Regions{};
  }
};

TEST_F(TimelineRegionStore, RegionsLoadByTypeThenStartEndAndId) {
  replace_or_fail({deleted("x", 0, 10)}, kOtherTranscript);
  const Regions saved = {highlighted("h1", 500, 900), deleted("d-b", 3000, 4000), highlighted("h0", 0, 100),
                         deleted("d-c", 1000, 2000), deleted("d-a", 1000, 2000), deleted("区块😀", 1000, 1500)};
  replace_or_fail(saved);
  EXPECT_EQ(regions_of(), (Regions{deleted("区块😀", 1000, 1500), deleted("d-a", 1000, 2000),
                                   deleted("d-c", 1000, 2000), deleted("d-b", 3000, 4000), highlighted("h0", 0, 100),
                                   highlighted("h1", 500, 900)}));
  EXPECT_EQ(query_int(db(), fmt::format("SELECT COUNT(*) FROM transcript_timeline_region_times "
                                        "WHERE transcript_id = 3 AND created_at = {0} AND updated_at = {0}",
                                        base::unix_timestamp_secs())),
            6);
  EXPECT_EQ(transcript_stamp(), base::unix_timestamp_secs());
  EXPECT_EQ(regions_of(kOtherTranscript), Regions{deleted("x", 0, 10)});
}

TEST_F(TimelineRegionStore, ReplacingSwapsTheWholeSetOfBothTypes) {
  replace_or_fail({deleted("a", 0, 10), highlighted("b", 20, 30)});
  replace_or_fail({deleted("x", 0, 10)}, kOtherTranscript);
  run_script(db(), "UPDATE transcripts SET updated_at = 100;");
  clock_.advance(std::chrono::seconds(9));
  replace_or_fail({highlighted("c", 40, 50)});
  EXPECT_EQ(regions_of(), Regions{highlighted("c", 40, 50)});

  // An empty set clears every region of the transcript and still stamps it.
  clock_.advance(std::chrono::seconds(9));
  replace_or_fail({});
  EXPECT_TRUE(regions_of().empty());
  EXPECT_EQ(transcript_stamp(), base::unix_timestamp_secs());
  EXPECT_EQ(regions_of(kOtherTranscript), Regions{deleted("x", 0, 10)});
  EXPECT_EQ(transcript_stamp(kOtherTranscript), 100);
}

TEST_F(TimelineRegionStore, FailedReplacementsKeepTheStoredSet) {
  struct Case {
    const char* name;
    std::string_view script;  // sets up the failure
    std::string_view undo;
    std::int64_t transcript;
    Regions regions;
    std::string error;
  };
  constexpr std::string_view kDropRefuse = "DROP TRIGGER refuse;";
  constexpr std::string_view kDropBlocker = "DROP TRIGGER block_commit; DROP TABLE commit_blocker;";
  const Regions fresh = {deleted("n1", 0, 10), highlighted("n2", 10, 20)};
  const std::vector<Case> cases = {
      {"one type and id twice", "", "", kTranscript,
       Regions{deleted("n1", 0, 10), deleted("n1", 20, 30)},
       "Failed to save a transcript timeline region: UNIQUE constraint failed: "
       "transcript_timeline_region_times.transcript_id, transcript_timeline_region_times.region_type, "
       "transcript_timeline_region_times.region_id"},
      {"type outside the table's check", "", "", kTranscript, Regions{{"chapter", "n1", 0, 10}},
       "Failed to save a transcript timeline region: CHECK constraint failed: "
       "region_type IN ('deleted', 'highlighted')"},
      {"unknown transcript", "", "", 999, fresh,
       "Failed to save a transcript timeline region: FOREIGN KEY constraint failed"},
      {"clear refused",
       "CREATE TRIGGER refuse BEFORE DELETE ON transcript_timeline_region_times BEGIN SELECT RAISE(ABORT, 'no'); END;",
       kDropRefuse, kTranscript, fresh, "Failed to clear transcript timeline regions: no"},
      {"insert refused",
       "CREATE TRIGGER refuse BEFORE INSERT ON transcript_timeline_region_times BEGIN SELECT RAISE(ABORT, 'no'); END;",
       kDropRefuse, kTranscript, fresh, "Failed to save a transcript timeline region: no"},
      {"stamp refused", "CREATE TRIGGER refuse BEFORE UPDATE ON transcripts BEGIN SELECT RAISE(ABORT, 'no'); END;",
       kDropRefuse, kTranscript, fresh, "Failed to touch transcript updated_at: no"},
      {"commit", kBlockCommitSql, kDropBlocker, kTranscript, fresh,
       "Failed to commit transcript timeline region changes: FOREIGN KEY constraint failed"},
  };
  replace_or_fail({deleted("a", 0, 10), highlighted("b", 20, 30)});
  run_script(db(), "UPDATE transcripts SET updated_at = 100;");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), c.script);
    const auto before = database_snapshot(db());
    clock_.advance(std::chrono::seconds(1));
    auto replaced = replace_timeline_region_times(db(), c.transcript, c.regions);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
    run_script(db(), c.undo);
  }
  EXPECT_EQ(regions_of(), (Regions{deleted("a", 0, 10), highlighted("b", 20, 30)}));
}

TEST_F(TimelineRegionStore, OpeningAndReadingFailuresAreLocalised) {
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  auto replaced = replace_timeline_region_times(mine, kTranscript, Regions{});
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message, "Failed to open the transcript timeline region transaction: database is locked");
  ASSERT_TRUE(lock.release());

  struct Case {
    const char* name;
    std::string_view script;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"start beyond 32 bits",
       "INSERT INTO transcript_timeline_region_times (transcript_id, region_type, region_id, start_ms, end_ms) "
       "VALUES (3, 'deleted', 'big', 2147483648, 2147483649);",
       "Failed to load transcript timeline regions: column 2 (start_ms) value 2147483648 is out of range for the "
       "requested type"},
      {"missing table", "DROP TABLE transcript_timeline_region_times;",
       "Failed to load transcript timeline regions: no such table: transcript_timeline_region_times"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), c.script);
    auto loaded = load_timeline_region_times(db(), kTranscript);
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().message, c.error);
  }
}

}  // namespace
}  // namespace veltra::models
