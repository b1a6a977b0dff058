// Voice-activity rows against a real workspace database: replacing a file's regions (round trips,
// refusals and rollback), keeping transcript lines' vad_ids in step, listing, range lookups by
// transcript, window selection and attaching regions to a transcript.
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/vads/vad_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::int64_t kVideo = 7;
constexpr std::int64_t kOtherVideo = 8;
constexpr std::int64_t kTranscript = 3;
constexpr std::int64_t kOtherTranscript = 4;
constexpr std::int64_t kCreatedAt = 1'700'000'000;
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

constexpr std::string_view kFixtureSql =
    "INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one');"
    "INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES "
    "  (7, 1, '/w/one/a.mp4', 'a.mp4', 'video'), (8, 1, '/w/one/b.mp4', 'b.mp4', 'video');"
    "INSERT INTO transcripts (id, project_space_id, media_file_id) VALUES (3, 1, 7), (4, 1, 8);";

class VadStore : public base::testing::DatabaseTest {
 protected:
  VadStore() : DatabaseTest({.fixture_sql = kFixtureSql}) {}

  void replace_or_fail(std::vector<VadSegment> regions, std::int64_t video = kVideo) {
    auto replaced = replace_video_vads(db(), regions, video, kCreatedAt);
    ASSERT_TRUE(replaced) << replaced.error().message;
  }
  std::vector<std::int64_t> ids_of(std::int64_t video) {
    auto records = list_video_vads(db(), video);
    EXPECT_TRUE(records) << records.error().message;
    std::vector<std::int64_t> ids;
    if (records) {
      for (const VadRecord& record : *records) ids.push_back(record.id);
    }
    return ids;
  }
  // "index|start|end|transcript|created_at" for every row of `video`, by segment_index.
  std::vector<std::string> rows_of(std::int64_t video) {
    return query_strings(db(), fmt::format("SELECT segment_index || '|' || start_time || '|' || end_time || '|' || "
                                           "quote(transcript_id) || '|' || created_at FROM vads WHERE video_id = {} "
                                           "ORDER BY segment_index",
                                           video));
  }
};

TEST_F(VadStore, ReplacementsStoreRegionsInListOrderWithoutTranscript) {
  struct Case {
    const char* name;
    std::vector<std::vector<VadSegment>> calls;
    std::vector<std::string> rows;
  };
  const std::vector<Case> cases = {
      {"three regions",
       {{{0.5, 1.5}, {2.0, 3.25}, {4.0, 4.0}}},
       {"0|0.5|1.5|NULL|1700000000", "1|2.0|3.25|NULL|1700000000", "2|4.0|4.0|NULL|1700000000"}},
      {"three then one", {{{0.5, 1.5}, {2.0, 3.0}, {4.0, 5.0}}, {{9.0, 10.0}}}, {"0|9.0|10.0|NULL|1700000000"}},
      {"three then none", {{{0.5, 1.5}, {2.0, 3.0}, {4.0, 5.0}}, {}}, {}},
      {"unsorted input keeps list order", {{{5.0, 6.0}, {1.0, 2.0}}}, {"0|5.0|6.0|NULL|1700000000", "1|1.0|2.0|NULL|1700000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_script(db(), "DELETE FROM vads;");
    replace_or_fail({{100.0, 101.0}}, kOtherVideo);
    for (const auto& call : c.calls) replace_or_fail(call);
    EXPECT_EQ(rows_of(kVideo), c.rows);
    EXPECT_EQ(rows_of(kOtherVideo), std::vector<std::string>{"0|100.0|101.0|NULL|1700000000"});
  }
}

TEST_F(VadStore, FailedReplacementsLeaveTheDatabaseUnchanged) {
  struct Case {
    const char* name;
    std::vector<VadSegment> regions;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"end before start (table check, after earlier inserts)",
       {{0.0, 1.0}, {3.0, 2.0}},
       "Failed to save a voice segment: CHECK constraint failed: end_time >= start_time"},
      {"infinite end", {{0.0, 1.0}, {2.0, kInf}},
       "Voice segment 1 must have finite start and end times (start 2, end inf)"},
      {"NaN start", {{kNaN, 1.0}}, "Voice segment 0 must have finite start and end times (start nan, end 1)"},
      {"negative infinite start", {{-kInf, 1.0}},
       "Voice segment 0 must have finite start and end times (start -inf, end 1)"},
  };
  replace_or_fail({{0.5, 1.5}, {2.0, 3.0}});
  run_script(db(), "INSERT INTO transcript_segments (transcript_id, segment_index, start_ms, end_ms, text) "
                   "VALUES (3, 0, 0, 1000, 'a');");
  replace_or_fail({{0.5, 1.5}, {2.0, 3.0}});
  const auto before = database_snapshot(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto replaced = replace_video_vads(db(), c.regions, kVideo, kCreatedAt + 1);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().message, c.error);
    EXPECT_EQ(database_snapshot(db()), before);
  }
}

TEST_F(VadStore, AFailedClearIsReportedWithItsKey) {
  // A trigger that refuses deletions stands in for a delete that SQLite rejects.
  replace_or_fail({{0.5, 1.5}});
  run_script(db(), "CREATE TRIGGER refuse_delete BEFORE DELETE ON vads BEGIN SELECT RAISE(ABORT, 'no'); END;");
  auto replaced = replace_video_vads(db(), std::vector<VadSegment>{{2.0, 3.0}}, kVideo, kCreatedAt);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message, "Failed to clear existing voice segments: no");
  EXPECT_EQ(rows_of(kVideo), std::vector<std::string>{"0|0.5|1.5|NULL|1700000000"});
}

TEST_F(VadStore, ABusyDatabaseIsReportedAsAFailedStart) {
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  auto replaced = replace_video_vads(mine, std::vector<VadSegment>{{2.0, 3.0}}, kVideo, kCreatedAt);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message, "Failed to start replacing voice segments: database is locked");
}

TEST_F(VadStore, ReplacementRecomputesTheVadIdsOfTheFilesTranscriptLines) {
  run_script(db(),
             "INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text) VALUES "
             "  (1, 3, 0, 0, 1500, 'a'), (2, 3, 1, 1500, 2500, 'b'), (3, 3, 2, 5000, 6000, 'c'),"
             "  (4, 3, 3, 7000, 7000, 'empty'), (5, 4, 0, 0, 1500, 'other file');"
             "UPDATE transcript_segments SET vad_ids = '[999]' WHERE id = 5;");
  replace_or_fail({{0.5, 1.5}, {1.5, 2.0}, {5.5, 9.0}});
  const auto first = ids_of(kVideo);
  ASSERT_EQ(first.size(), 3u);
  const std::string expected_first =
      fmt::format("[{0}]|[{1}]|[{2}]|[]", first[0], first[1], first[2]);
  auto joined = [&] {
    const auto lines = query_strings(db(), "SELECT vad_ids FROM transcript_segments WHERE transcript_id = 3 ORDER BY id");
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "|" : "") + lines[i];
    return text;
  };
  EXPECT_EQ(joined(), expected_first);

  // The old ids are freed and may be reused by the new rows; every line must name only new regions.
  replace_or_fail({{1.0, 5.2}});
  const auto second = ids_of(kVideo);
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(joined(), fmt::format("[{0}]|[{0}]|[{0}]|[]", second[0]));

  replace_or_fail({});
  EXPECT_EQ(joined(), "[]|[]|[]|[]");
  EXPECT_EQ(query_strings(db(), "SELECT vad_ids FROM transcript_segments WHERE id = 5"),
            std::vector<std::string>{"[999]"});
}

TEST_F(VadStore, ListingReadsEveryColumnInSegmentOrder) {
  replace_or_fail({{0.5, 1.5}, {2.0, 3.0}});
  run_script(db(),
             "INSERT INTO speakers (id, project_space_id, display_name) VALUES (11, 1, 'Alice');"
             "UPDATE vads SET speaker_id = 11, confidence = 0.9, channel_index = 1, emotion = 'happy', "
             "  emotion_confidence = 0.75, valence = 0.5, arousal = -0.25, dominance = 0.125 "
             "WHERE segment_index = 1;");
  auto records = list_video_vads(db(), kVideo);
  ASSERT_TRUE(records) << records.error().message;
  ASSERT_EQ(records->size(), 2u);
  const VadRecord& plain = (*records)[0];
  EXPECT_EQ(plain.segment_index, 0);
  EXPECT_EQ(plain.video_id, kVideo);
  EXPECT_EQ(plain.start_time, 0.5);
  EXPECT_EQ(plain.end_time, 1.5);
  EXPECT_FALSE(plain.speaker_id || plain.confidence || plain.channel_index || plain.emotion ||
               plain.emotion_confidence || plain.valence || plain.arousal || plain.dominance);
  const VadRecord expected{(*records)[1].id, kVideo, 1, 2.0, 3.0, 11, 0.9, 1, "happy", 0.75, 0.5, -0.25, 0.125};
  EXPECT_EQ((*records)[1], expected);

  auto none = list_video_vads(db(), 12345);
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_TRUE(none->empty());
}

TEST_F(VadStore, ReadFailuresCarryTheQueryKey) {
  run_script(db(), "DROP TABLE vads;");
  auto listed = list_video_vads(db(), kVideo);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message, "Failed to load voice segments: no such table: vads");
  auto found = find_vad_ids_in_range(db(), kTranscript, 0, 1000);
  ASSERT_FALSE(found);
  EXPECT_EQ(found.error().message, "Failed to load voice segments: no such table: vads");
}

TEST_F(VadStore, RangeLookupMatchesOnlyRegionsOverlappingTheOpenRange) {
  replace_or_fail({{1.0, 2.0}, {4.0, 6.0}});
  replace_or_fail({{1.0, 2.0}}, kOtherVideo);
  ASSERT_TRUE(attach_video_vads_to_transcript(db(), kVideo, kTranscript));
  ASSERT_TRUE(attach_video_vads_to_transcript(db(), kOtherVideo, kOtherTranscript));
  const auto ids = ids_of(kVideo);
  ASSERT_EQ(ids.size(), 2u);
  struct Case {
    std::int64_t start_ms;
    std::int64_t end_ms;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {2000, 3000, {}},         {1999, 3000, {ids[0]}}, {0, 1000, {}},     {0, 1001, {ids[0]}},
      {1500, 1600, {ids[0]}},   {0, 10000, ids},        {3000, 4000, {}},  {5999, 7000, {ids[1]}},
      {6000, 7000, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}..{} ms", c.start_ms, c.end_ms));
    auto found = find_vad_ids_in_range(db(), kTranscript, c.start_ms, c.end_ms);
    ASSERT_TRUE(found) << found.error().message;
    EXPECT_EQ(*found, c.expected);
  }
  auto unknown = find_vad_ids_in_range(db(), 99, 0, 10000);
  ASSERT_TRUE(unknown) << unknown.error().message;
  EXPECT_TRUE(unknown->empty());
}

TEST_F(VadStore, RangeLookupRefusesBadArgumentsBeforeTouchingTheDatabase) {
  run_script(db(), "DROP TABLE vads;");  // a query would fail with a different text
  struct Case {
    std::int64_t transcript;
    std::int64_t start_ms;
    std::int64_t end_ms;
  };
  const std::vector<Case> cases = {{0, 0, 1000}, {-5, 0, 1000}, {3, -1, 1000}, {3, 1000, 1000}, {3, 2000, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}..{}", c.transcript, c.start_ms, c.end_ms));
    auto found = find_vad_ids_in_range(db(), c.transcript, c.start_ms, c.end_ms);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().message, "Voice-segment ID must be greater than zero");
  }
  base::set_process_locale("zh");
  auto localized = find_vad_ids_in_range(db(), 0, 0, 1000);
  base::set_process_locale("en");
  ASSERT_FALSE(localized);
  EXPECT_EQ(localized.error().message, "人声片段 ID 必须大于零");
}

TEST(VadWindow, KeepsStrictOverlapsInListOrder) {
  auto region = [](std::int64_t id, double start, double end) {
    VadRecord record;
    record.id = id;
    record.start_time = start;
    record.end_time = end;
    return record;
  };
  const std::vector<VadRecord> records = {region(10, 1.9, 3.0), region(11, 2.0, 3.0), region(12, 0.5, 1.5),
                                          region(13, 0.0, 1.0), region(14, 0.0, 9.0)};
  struct Case {
    double start;
    double end;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {1.0, 2.0, {10, 12, 14}}, {1.0, kInf, {}}, {-kInf, 2.0, {}}, {kNaN, 2.0, {}},
      {1.0, kNaN, {}},          {5.0, 5.0, {}},  {6.0, 5.0, {}},   {9.0, 10.0, {}},
      {-1.0, 0.0, {}},          {2.5, 2.6, {10, 11, 14}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{}..{}", c.start, c.end));
    EXPECT_EQ(vads_in_window(records, c.start, c.end), c.expected);
  }
}

TEST_F(VadStore, AttachingReportsChangedRowsAndRefusesNoChange) {
  replace_or_fail({{0.0, 1.0}, {2.0, 3.0}});
  auto attached = attach_video_vads_to_transcript(db(), kVideo, kTranscript);
  ASSERT_TRUE(attached) << attached.error().message;
  EXPECT_EQ(*attached, 2);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM vads WHERE transcript_id = 3"), 2);

  struct Case {
    const char* name;
    std::int64_t video;
    std::int64_t transcript;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"file without regions", kOtherVideo, kOtherTranscript,
       "Failed to associate voice segments with the transcript: media file 8 has no voice segments"},
      {"unknown transcript", kVideo, 99,
       "Failed to associate voice segments with the transcript: FOREIGN KEY constraint failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto failed = attach_video_vads_to_transcript(db(), c.video, c.transcript);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().message, c.error);
  }
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM vads WHERE transcript_id = 3"), 2);
}

}  // namespace
}  // namespace veltra::models
