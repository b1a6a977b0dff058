// Shots, keyframes and keyframe vectors against a real vector database (vector schema, sqlite-vec
// registered): validation of a replacement, what a replacement writes, keeps and deletes, rollback and
// the person refresh after the commit, transcript captions, thumbnail listings, understanding fields,
// the shot listing, highlighting and the vector search of one video's shots.
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/base/i18n/messages.hpp"
#include "veltra/models/shots/video_shot_store.hpp"
#include "veltra/test_support/database_test_support.hpp"

namespace veltra::models {
namespace {

using base::testing::database_snapshot;
using base::testing::query_int;
using base::testing::query_strings;
using base::testing::run_script;

constexpr std::int64_t kVideo = 7;
constexpr std::int64_t kOtherVideo = 8;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// A unit vector of `size` floats at `angle` radians from the first axis, in the plane of the first two.
std::vector<float> direction(std::size_t size, float angle) {
  std::vector<float> v(size, 0.0f);
  v[0] = std::cos(angle);
  v[1] = std::sin(angle);
  return v;
}

VideoShotInput shot(std::string source, std::int64_t index, std::int64_t start_ms, std::int64_t end_ms) {
  return {std::move(source), index, start_ms * 1000, end_ms * 1000 + 1, start_ms, end_ms};
}

VideoKeyframeInput keyframe(std::int64_t shot_index, std::string position, std::vector<float> embedding,
                            std::int64_t timestamp_ms = 0, std::string thumbnail = "") {
  if (thumbnail.empty()) thumbnail = fmt::format("/t/{}-{}.jpg", shot_index, position);
  return {std::move(position), std::move(thumbnail), std::move(embedding),
          shot_index,          timestamp_ms * 1000,  timestamp_ms};
}

std::string persist_error(std::string_view detail) {
  return fmt::format("Failed to persist video shot vectors: {}", detail);
}

class VideoShotStore : public base::testing::DatabaseTest {
 protected:
  VideoShotStore() : DatabaseTest({.schema = base::VECTOR_SCHEMA_SQL, .sqlite_vec = true, .file_name = "vec.sqlite"}) {}

  void replace_or_fail(std::int64_t video, const std::vector<VideoShotInput>& shots,
                       const std::vector<VideoKeyframeInput>& keyframes) {
    auto replaced = replace_video_shots(db(), video, shots, keyframes, no_refresh);
    ASSERT_TRUE(replaced) << replaced.error().message;
  }
  std::int64_t shot_id(std::int64_t video, std::int64_t index) {
    return query_int(db(), fmt::format("SELECT id FROM shots WHERE video_id = {} AND shot_index = {}", video, index));
  }
  void insert_vector(std::string_view table, std::int64_t rowid, const std::vector<float>& vector,
                     std::string_view key = "rowid") {
    auto ran = db().execute(fmt::format("INSERT INTO {} ({}, embedding) VALUES (?, ?)", table, key), rowid, vector);
    ASSERT_TRUE(ran) << ran.error().message;
  }
  std::vector<std::string> rowids(std::string_view table) {
    return query_strings(db(), fmt::format("SELECT CAST(rowid AS TEXT) FROM {} ORDER BY rowid", table));
  }
  // A chapter shot of `video` (stored index -3) with one keyframe, its 256-float vector and its link.
  std::int64_t add_chapter_shot(std::int64_t video) {
    run_script(db(), fmt::format("INSERT INTO shots (video_id, shot_index, start_pts, end_pts, start_ms, end_ms, "
                                 "segment_source, summary) VALUES ({0}, -3, 0, 1000, 0, 1, 'chapter', 'a chapter');"
                                 "INSERT INTO keyframes (video_id, shot_id, sample_position, pts, timestamp_ms, "
                                 "thumbnail_path) VALUES ({0}, last_insert_rowid(), 'chapter', 0, 0, '/c.jpg');",
                                 video));
    const std::int64_t keyframe_id = db().last_insert_rowid();
    insert_vector("keyframe_embeddings_gemma", keyframe_id, direction(256, 0.2f));
    run_script(db(),
               fmt::format("INSERT INTO chapter_frame_links VALUES ({}, {}, 1, 1, 2)", shot_id(video, -3), video));
    return keyframe_id;
  }

  static base::Result<void> no_refresh(base::Connection&, std::int64_t) { return {}; }
};

TEST_F(VideoShotStore, ValidationRefusesBadInputBeforeTouchingTheDatabase) {
  struct Case {
    const char* name;
    std::int64_t video;
    std::vector<VideoShotInput> shots;
    std::vector<VideoKeyframeInput> keyframes;
    std::string detail;
  };
  const auto wide = direction(2048, 0.0f);
  const std::vector<Case> cases = {
      {"video id 0", 0, {}, {}, "video_id must be greater than zero"},
      {"negative video id", -4, {shot("scene", 0, 0, 1)}, {}, "video_id must be greater than zero"},
      {"duplicate shot index",
       kVideo,
       {shot("scene", 0, 0, 1), shot("vad", 0, 1, 2)},
       {},
       "invalid or duplicate shot 0 for video 7"},
      {"start_pts equal to end_pts", kVideo, {{"scene", 2, 5, 5, 0, 1}}, {}, "invalid or duplicate shot 2 for video 7"},
      {"negative start_pts", kVideo, {{"scene", 2, -1, 5, 0, 1}}, {}, "invalid or duplicate shot 2 for video 7"},
      {"chapter source", kVideo, {shot("chapter", 1, 0, 1)}, {}, "invalid or duplicate shot 1 for video 7"},
      {"unknown source", kVideo, {shot("Scene", 1, 0, 1)}, {}, "invalid or duplicate shot 1 for video 7"},
      {"negative shot index", kVideo, {shot("scene", -1, 0, 1)}, {}, "invalid or duplicate shot -1 for video 7"},
      {"negative start_ms", kVideo, {{"scene", 3, 0, 5, -1, 1}}, {}, "invalid or duplicate shot 3 for video 7"},
      {"end_ms before start_ms", kVideo, {{"scene", 3, 0, 5, 2, 1}}, {}, "invalid or duplicate shot 3 for video 7"},
      {"keyframe of an unknown shot",
       kVideo,
       {shot("scene", 0, 0, 1)},
       {keyframe(1, "middle", wide)},
       "invalid keyframe for shot 1 in video 7: embedding dimensions=2048"},
      {"blank thumbnail",
       kVideo,
       {shot("scene", 0, 0, 1)},
       {keyframe(0, "middle", wide, 0, " \t\u3000")},
       "invalid keyframe for shot 0 in video 7: embedding dimensions=2048"},
      {"512 floats",
       kVideo,
       {shot("scene", 0, 0, 1)},
       {keyframe(0, "middle", direction(512, 0.0f))},
       "invalid keyframe for shot 0 in video 7: embedding dimensions=512"},
      {"a NaN",
       kVideo,
       {shot("scene", 0, 0, 1)},
       {keyframe(0, "middle", std::vector<float>(256, kNaN))},
       "invalid keyframe for shot 0 in video 7: embedding dimensions=256"},
      {"an infinity",
       kVideo,
       {shot("scene", 0, 0, 1)},
       {keyframe(0, "middle", std::vector<float>(2048, kInf))},
       "invalid keyframe for shot 0 in video 7: embedding dimensions=2048"},
      {"empty embedding outside a transcript shot",
       kVideo,
       {shot("scene", 0, 0, 1)},
       {keyframe(0, "middle", {})},
       "invalid keyframe for shot 0 in video 7: embedding dimensions=0"},
      {"negative pts",
       kVideo,
       {shot("scene", 0, 0, 1)},
       {{"middle", "/t.jpg", wide, 0, -1, 0}},
       "invalid keyframe for shot 0 in video 7: embedding dimensions=2048"},
      {"negative timestamp",
       kVideo,
       {shot("scene", 0, 0, 1)},
       {{"middle", "/t.jpg", wide, 0, 0, -1}},
       "invalid keyframe for shot 0 in video 7: embedding dimensions=2048"},
  };
  replace_or_fail(kVideo, {shot("scene", 0, 0, 1)}, {keyframe(0, "middle", wide)});
  const auto before = database_snapshot(db());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto valid = validate_video_vectors(c.video, c.shots, c.keyframes);
    ASSERT_FALSE(valid);
    EXPECT_EQ(valid.error().message, persist_error(c.detail));
    auto replaced = replace_video_shots(db(), c.video, c.shots, c.keyframes, no_refresh);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().message, persist_error(c.detail));
    EXPECT_EQ(database_snapshot(db()), before);
  }

  base::set_process_locale("zh");
  auto localized = validate_video_vectors(0, {}, {});
  base::set_process_locale("en");
  ASSERT_FALSE(localized);
  EXPECT_EQ(localized.error().message, "保存视频分镜向量失败：video_id must be greater than zero");
}

TEST_F(VideoShotStore, ValidationAcceptsTheEdgesTheRulesAllow) {
  const std::vector<VideoShotInput> shots = {shot("scene", 0, 5, 5), shot("transcript", 4, 0, 1),
                                             shot("forced", 2, 0, 1), shot("vad", 3, 0, 1)};
  const std::vector<VideoKeyframeInput> keyframes = {keyframe(4, "transcript-11", {}),
                                                     keyframe(0, "middle", direction(256, 0.0f)),
                                                     keyframe(2, "start", direction(2048, 0.0f))};
  auto valid = validate_video_vectors(kVideo, shots, keyframes);
  EXPECT_TRUE(valid) << valid.error().message;
}

TEST_F(VideoShotStore, ReplacementWritesShotsKeyframesAndEachVectorToTheTableOfItsLength) {
  const std::vector<VideoShotInput> shots = {shot("scene", 1, 1000, 2000), shot("transcript", 0, 0, 1000)};
  const std::vector<VideoKeyframeInput> keyframes = {keyframe(1, "middle", direction(256, 0.1f), 1500),
                                                     keyframe(1, "start", direction(2048, 0.2f), 1000),
                                                     keyframe(0, "transcript-42", {}, 500)};
  run_script(db(), "PRAGMA cache_size = -3000;");
  auto replaced = replace_video_shots(db(), kVideo, shots, keyframes, no_refresh);
  ASSERT_TRUE(replaced) << replaced.error().message;
  EXPECT_EQ(query_int(db(), "PRAGMA cache_size"), -3000);  // the caller's connection is handed back as it was
  EXPECT_EQ(*replaced, (std::pair<std::uint64_t, std::uint64_t>{2, 3}));

  EXPECT_EQ(query_strings(db(),
                          "SELECT video_id || '|' || shot_index || '|' || start_pts || '|' || end_pts || '|' || "
                          "start_ms || '|' || end_ms || '|' || segment_source || '|' || quote(asr_text) || '|' "
                          "|| is_highlighted FROM shots ORDER BY shot_index"),
            (std::vector<std::string>{"7|0|0|1000001|0|1000|transcript|NULL|0",
                                      "7|1|1000000|2000001|1000|2000|scene|NULL|0"}));
  const std::int64_t scene = shot_id(kVideo, 1);
  const std::int64_t transcript = shot_id(kVideo, 0);
  EXPECT_EQ(
      query_strings(db(),
                    "SELECT video_id || '|' || shot_id || '|' || sample_position || '|' || pts || '|' || "
                    "timestamp_ms || '|' || thumbnail_path FROM keyframes ORDER BY id"),
      (std::vector<std::string>{fmt::format("7|{}|middle|1500000|1500|/t/1-middle.jpg", scene),
                                fmt::format("7|{}|start|1000000|1000|/t/1-start.jpg", scene),
                                fmt::format("7|{}|transcript-42|500000|500|/t/0-transcript-42.jpg", transcript)}));
  const auto ids = query_strings(db(), "SELECT CAST(id AS TEXT) FROM keyframes ORDER BY id");
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(rowids("keyframe_embeddings_gemma"), std::vector<std::string>{ids[0]});
  EXPECT_EQ(rowids("keyframe_embeddings"), std::vector<std::string>{ids[1]});
  // The stored vector is the one given, bit for bit.
  auto stored = db().query_value<std::vector<float>>(
      fmt::format("SELECT embedding FROM keyframe_embeddings WHERE rowid = {}", ids[1]));
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_EQ(*stored, direction(2048, 0.2f));
}

TEST_F(VideoShotStore, ReplacementKeepsChapterShotsAndOtherVideosAndClearsTheVideosFaces) {
  const std::int64_t chapter_keyframe = add_chapter_shot(kVideo);
  replace_or_fail(kOtherVideo, {shot("scene", 0, 0, 1)}, {keyframe(0, "middle", direction(256, 0.3f))});
  replace_or_fail(kVideo, {shot("scene", 0, 0, 1), shot("scene", 1, 1, 2)},
                  {keyframe(0, "middle", direction(256, 0.0f)), keyframe(1, "middle", direction(2048, 0.0f))});
  // Faces of the video: one in a replaced shot, one without a shot; and one of the other video.
  run_script(db(),
             fmt::format("INSERT INTO face_occurrences (id, video_id, shot_id, person_id, pts, timestamp_ms, bbox_x, "
                         "bbox_y, bbox_w, bbox_h, detection_score) VALUES "
                         "  (1, 7, {}, 5, 0, 0, 0, 0, 0.5, 0.5, 0.9), (2, 7, NULL, NULL, 0, 0, 0, 0, 0.5, 0.5, 0.9),"
                         "  (3, 8, {}, 6, 0, 0, 0, 0, 0.5, 0.5, 0.9);"
                         "INSERT INTO face_clusters (occurrence_id, video_id, cluster_id) VALUES (1, 7, 0), (2, 7, 1), "
                         "(3, 8, 0);",
                         shot_id(kVideo, 0), shot_id(kOtherVideo, 0)));
  for (int occurrence : {1, 2, 3}) insert_vector("face_embeddings", occurrence, direction(512, 0.0f), "occurrence_id");
  const auto other_rows = query_strings(db(), "SELECT id || '|' || shot_id FROM keyframes WHERE video_id = 8");

  auto replaced = replace_video_shots(db(), kVideo, {}, {}, no_refresh);
  ASSERT_TRUE(replaced) << replaced.error().message;
  EXPECT_EQ(*replaced, (std::pair<std::uint64_t, std::uint64_t>{0, 0}));

  EXPECT_EQ(query_strings(db(), "SELECT video_id || '|' || shot_index || '|' || segment_source FROM shots ORDER BY id"),
            (std::vector<std::string>{"7|-3|chapter", "8|0|scene"}));
  EXPECT_EQ(query_strings(db(), "SELECT id || '|' || shot_id FROM keyframes WHERE video_id = 8"), other_rows);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM keyframes WHERE video_id = 7"), 1);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM chapter_frame_links"), 1);
  const std::string other_keyframe = other_rows.front().substr(0, other_rows.front().find('|'));
  EXPECT_EQ(rowids("keyframe_embeddings_gemma"),
            (std::vector<std::string>{std::to_string(chapter_keyframe), other_keyframe}));
  EXPECT_TRUE(rowids("keyframe_embeddings").empty());
  EXPECT_EQ(query_strings(db(), "SELECT id || '|' || quote(shot_id) FROM face_occurrences ORDER BY id"),
            (std::vector<std::string>{"2|NULL", fmt::format("3|{}", shot_id(kOtherVideo, 0))}));
  EXPECT_EQ(query_strings(db(), "SELECT CAST(occurrence_id AS TEXT) FROM face_clusters"),
            std::vector<std::string>{"3"});
  EXPECT_EQ(query_strings(db(), "SELECT CAST(occurrence_id AS TEXT) FROM face_embeddings ORDER BY occurrence_id"),
            std::vector<std::string>{"3"});
}

TEST_F(VideoShotStore, PersonsWithFacesInTheVideoAreRefreshedAfterTheCommit) {
  replace_or_fail(kVideo, {shot("scene", 0, 0, 1)}, {});
  run_script(db(), fmt::format("INSERT INTO face_occurrences (video_id, shot_id, person_id, pts, timestamp_ms, bbox_x, "
                               "bbox_y, bbox_w, bbox_h, detection_score) VALUES "
                               "  (7, {0}, 5, 0, 0, 0, 0, 0.5, 0.5, 0.9), (7, {0}, NULL, 0, 0, 0, 0, 0.5, 0.5, 0.9),"
                               "  (7, {0}, 3, 0, 0, 0, 0, 0.5, 0.5, 0.9), (7, {0}, 5, 0, 0, 0, 0, 0.5, 0.5, 0.9),"
                               "  (8, NULL, 9, 0, 0, 0, 0, 0.5, 0.5, 0.9);",
                               shot_id(kVideo, 0)));
  const auto snapshot = database_snapshot(db());

  std::vector<std::int64_t> refreshed;
  std::int64_t shots_seen_by_refresh = -1;
  auto replaced = replace_video_shots(db(), kVideo, std::vector<VideoShotInput>{shot("vad", 4, 0, 1)}, {},
                                      [&](base::Connection& connection, std::int64_t person) -> base::Result<void> {
                                        refreshed.push_back(person);
                                        shots_seen_by_refresh = *connection.query_value<std::int64_t>(
                                            "SELECT COUNT(*) FROM shots WHERE shot_index = 4");
                                        if (person == 3) return base::fail("person 3 has mixed dimensions");
                                        return {};
                                      });
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message, "person 3 has mixed dimensions");
  std::sort(refreshed.begin(), refreshed.end());
  // Whichever order the database gives, NULL is skipped and the refresh stops at the first failure.
  EXPECT_TRUE(refreshed == std::vector<std::int64_t>{3} || refreshed == (std::vector<std::int64_t>{3, 5}));
  EXPECT_EQ(shots_seen_by_refresh, 1);  // the refresh runs after the commit
  EXPECT_NE(database_snapshot(db()), snapshot);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM shots WHERE video_id = 7 AND shot_index = 4"), 1);
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM face_occurrences WHERE video_id = 7"), 0);

  refreshed.clear();
  replace_or_fail(kVideo, {}, {});
  auto again = replace_video_shots(db(), kVideo, {}, {}, [&](base::Connection&, std::int64_t person) {
    refreshed.push_back(person);
    return base::Result<void>{};
  });
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_TRUE(refreshed.empty());
}

TEST_F(VideoShotStore, AFailedStatementRollsTheWholeReplacementBack) {
  add_chapter_shot(kVideo);
  replace_or_fail(kVideo, {shot("scene", 0, 0, 1), shot("scene", 1, 1, 2)},
                  {keyframe(0, "middle", direction(256, 0.0f)), keyframe(1, "middle", direction(2048, 0.0f))});
  const auto before = database_snapshot(db());
  struct Case {
    const char* name;
    std::string trigger;
    std::vector<VideoKeyframeInput> keyframes;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"a keyframe insert refused",
       "CREATE TRIGGER refuse BEFORE INSERT ON keyframes WHEN NEW.sample_position = 'start' "
       "BEGIN SELECT RAISE(ABORT, 'no start frames'); END;",
       {keyframe(0, "middle", direction(256, 0.5f)), keyframe(0, "start", direction(256, 0.5f))},
       persist_error("no start frames")},
      {"two keyframes of one shot at one position",
       "",
       {keyframe(0, "middle", direction(256, 0.5f)), keyframe(0, "middle", direction(2048, 0.5f))},
       persist_error("UNIQUE constraint failed: keyframes.shot_id, keyframes.sample_position")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.trigger.empty()) run_script(db(), c.trigger);
    auto replaced = replace_video_shots(db(), kVideo, std::vector<VideoShotInput>{shot("forced", 0, 0, 5)}, c.keyframes,
                                        no_refresh);
    ASSERT_FALSE(replaced);
    EXPECT_EQ(replaced.error().message, c.error);
    if (!c.trigger.empty()) run_script(db(), "DROP TRIGGER refuse;");
    EXPECT_EQ(database_snapshot(db()), before);
  }
}

TEST_F(VideoShotStore, ABusyDatabaseIsAPersistError) {
  base::testing::HeldWriteLock lock(path_);
  auto mine = base::testing::open_without_waiting_or_die(path_);
  auto replaced = replace_video_shots(mine, kVideo, {}, {}, no_refresh);
  ASSERT_FALSE(replaced);
  EXPECT_EQ(replaced.error().message, persist_error("database is locked"));
  std::vector<ShotAsrTextUpdate> updates = {{1, "x"}};
  auto updated = update_shot_asr_text(mine, kVideo, updates);
  ASSERT_FALSE(updated);
  EXPECT_EQ(updated.error().message, persist_error("database is locked"));
}

TEST_F(VideoShotStore, TranscriptCaptionsGoToTheShotOfTheirSegment) {
  replace_or_fail(kVideo, {shot("transcript", 0, 0, 1), shot("transcript", 1, 1, 2), shot("scene", 2, 2, 3)},
                  {keyframe(0, "transcript-11", {}), keyframe(1, "transcript-12", {}),
                   keyframe(2, "transcript-11", direction(256, 0.0f))});
  replace_or_fail(kOtherVideo, {shot("transcript", 0, 0, 1)}, {keyframe(0, "transcript-11", {})});
  const std::vector<ShotAsrTextUpdate> updates = {{11, "hello"}, {99, "nobody"}, {12, "world"}, {11, "hello again"}};
  auto updated = update_shot_asr_text(db(), kVideo, updates);
  ASSERT_TRUE(updated) << updated.error().message;
  EXPECT_EQ(query_strings(db(),
                          "SELECT video_id || '|' || shot_index || '|' || quote(asr_text) FROM shots "
                          "ORDER BY video_id, shot_index"),
            (std::vector<std::string>{"7|0|'hello again'", "7|1|'world'", "7|2|NULL", "8|0|NULL"}));

  run_script(db(),
             "CREATE TRIGGER refuse BEFORE UPDATE OF asr_text ON shots WHEN NEW.asr_text = 'bad' "
             "BEGIN SELECT RAISE(ABORT, 'refused'); END;");
  const std::vector<ShotAsrTextUpdate> failing = {{12, "changed"}, {11, "bad"}};
  auto refused = update_shot_asr_text(db(), kVideo, failing);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, persist_error("refused"));
  EXPECT_EQ(query_strings(db(), "SELECT asr_text FROM shots WHERE video_id = 7 AND shot_index = 1"),
            std::vector<std::string>{"world"});
}

TEST_F(VideoShotStore, ThumbnailGroupsFollowTheStoredIndexAndKeepOnlyUsablePaths) {
  add_chapter_shot(kVideo);
  replace_or_fail(kVideo, {shot("scene", 1, 0, 1), shot("scene", 0, 0, 1), shot("transcript", 2, 0, 1)},
                  {keyframe(1, "end", direction(256, 0.0f), 30, "/b.jpg"),
                   keyframe(1, "middle", direction(256, 0.0f), 20, "/a2.jpg"),
                   keyframe(1, "start", direction(256, 0.0f), 20, "/a1.jpg"),
                   keyframe(0, "middle", direction(256, 0.0f), 10, "/z.jpg")});
  // Blank paths are stored by other writers; they are skipped, as are shots' missing keyframes.
  run_script(db(), fmt::format("UPDATE keyframes SET thumbnail_path = ' \t' WHERE thumbnail_path = '/z.jpg';"
                               "UPDATE keyframes SET thumbnail_path = ' /keep spaces.jpg ' WHERE thumbnail_path = "
                               "'/b.jpg';"));
  auto groups = list_video_shot_thumbnails(db(), kVideo);
  ASSERT_TRUE(groups) << groups.error().message;
  const std::vector<ShotThumbnailGroup> expected = {
      {shot_id(kVideo, -3), -3, {"/c.jpg"}},
      {shot_id(kVideo, 0), 0, {}},
      {shot_id(kVideo, 1), 1, {"/a2.jpg", "/a1.jpg", " /keep spaces.jpg "}},
      {shot_id(kVideo, 2), 2, {}},
  };
  EXPECT_EQ(*groups, expected);

  auto none = list_video_shot_thumbnails(db(), kOtherVideo);
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_TRUE(none->empty());
  for (std::int64_t video : {0, -1}) {
    auto refused = list_video_shot_thumbnails(db(), video);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, persist_error("video_id must be greater than zero"));
  }
}

TEST_F(VideoShotStore, UnderstandingFieldsAndMiddleFrames) {
  replace_or_fail(kVideo, {shot("scene", 0, 0, 1), shot("scene", 1, 1, 2)},
                  {keyframe(0, "middle", direction(256, 0.0f), 5, "/m0.jpg"),
                   keyframe(0, "start", direction(256, 0.0f), 1, "/s0.jpg"),
                   keyframe(1, "middle", direction(256, 0.0f), 9, "/m1.jpg")});
  replace_or_fail(kOtherVideo, {shot("scene", 0, 0, 1)}, {keyframe(0, "middle", direction(256, 0.0f), 0, "/o.jpg")});
  run_script(db(), "UPDATE shots SET primary_subject_type = 'person', primary_emotion = 'calm', people_count = 2;");

  auto middles = list_middle_keyframe_thumbnails(db(), kVideo);
  ASSERT_TRUE(middles) << middles.error().message;
  EXPECT_EQ(*middles,
            (std::vector<ShotMiddleThumbnail>{{shot_id(kVideo, 0), "/m0.jpg"}, {shot_id(kVideo, 1), "/m1.jpg"}}));

  const ShotUnderstandingUpdate update{"a summary", "kitchen", "cooking", "close-up",
                                       "SALT",      "4.0",     "vl.gguf", shot_id(kVideo, 1)};
  auto stored = update_shot_understanding(db(), kVideo, update);
  ASSERT_TRUE(stored) << stored.error().message;
  EXPECT_EQ(query_strings(db(), fmt::format("SELECT summary || '|' || scene_primary || '|' || primary_action || '|' || "
                                            "shot_size || '|' || ocr_text || '|' || schema_version || '|' || "
                                            "visual_model || '|' || primary_subject_type || '|' || primary_emotion "
                                            "|| '|' || people_count FROM shots WHERE id = {}",
                                            update.shot_id)),
            std::vector<std::string>{"a summary|kitchen|cooking|close-up|SALT|4.0|vl.gguf|person|calm|2"});

  struct Case {
    std::int64_t video;
    std::int64_t shot;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {0, update.shot_id, "video_id and shot_id must be greater than zero"},
      {kVideo, 0, "video_id and shot_id must be greater than zero"},
      {kOtherVideo, update.shot_id, fmt::format("shot {} does not belong to video 8", update.shot_id)},
      {kVideo, 999, "shot 999 does not belong to video 7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.detail);
    ShotUnderstandingUpdate other = update;
    other.shot_id = c.shot;
    other.summary = "changed";
    auto refused = update_shot_understanding(db(), c.video, other);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, persist_error(c.detail));
  }
  EXPECT_EQ(query_int(db(), "SELECT COUNT(*) FROM shots WHERE summary = 'changed'"), 0);
}

class VideoShotListing : public VideoShotStore {
 protected:
  // Shots of kVideo: chapter shots stored -3, -2, -1; a scene shot stored -1 is impossible beside the
  // chapter one (unique index), so the other video holds it.
  void SetUp() override {
    VideoShotStore::SetUp();
    replace_or_fail(kVideo, {shot("scene", 0, 0, 1000), shot("vad", 1, 1000, 2000), shot("scene", 2, 2000, 3000)},
                    {keyframe(0, "start", direction(256, 0.0f), 100, "/0-start.jpg"),
                     keyframe(0, "middle", direction(256, 0.0f), 500, "/0-middle.jpg"),
                     keyframe(0, "end", direction(256, 0.0f), 50, "/0-end.jpg"),
                     keyframe(1, "late", direction(256, 0.0f), 1900, "/1-late.jpg"),
                     keyframe(1, "early", direction(256, 0.0f), 1100, "/1-early.jpg")});
    run_script(db(),
               "INSERT INTO shots (video_id, shot_index, start_pts, end_pts, start_ms, end_ms, segment_source) "
               "VALUES (7, -1, 0, 1, 10, 11, 'chapter'), (7, -3, 0, 1, 30, 31, 'chapter'), "
               "(7, -2, 0, 1, 20, 21, 'chapter'), (8, -1, 0, 1, 0, 1, 'scene');"
               "UPDATE shots SET people_count = NULL, is_highlighted = 1, asr_text = 'spoken', summary = 's', "
               "  scene_primary = 'sp', primary_subject_type = 'pst', primary_action = 'pa', "
               "  primary_emotion = 'pe', shot_size = 'ss', ocr_text = 'ocr', schema_version = '4.0', "
               "  visual_model = 'vm' WHERE video_id = 7 AND shot_index = 2;");
    const std::int64_t first = shot_id(kVideo, 0);
    run_script(db(),
               fmt::format("INSERT INTO face_occurrences (id, video_id, shot_id, pts, timestamp_ms, bbox_x, bbox_y, "
                           "bbox_w, bbox_h, detection_score) VALUES (1, 7, {0}, 0, 0, 0, 0, 0.5, 0.5, 0.9), "
                           "(2, 7, {0}, 0, 0, 0, 0, 0.5, 0.5, 0.9), (3, 7, {0}, 0, 0, 0, 0, 0.5, 0.5, 0.9), "
                           "(4, 7, {0}, 0, 0, 0, 0, 0.5, 0.5, 0.9), (5, 7, {0}, 0, 0, 0, 0, 0.5, 0.5, 0.9);"
                           "INSERT INTO face_clusters (occurrence_id, video_id, cluster_id) VALUES "
                           "(1, 7, 3), (2, 7, 7), (3, 7, 3), (4, 7, 7);",
                           first));
  }
};

TEST_F(VideoShotListing, ListsEveryShotInStoredOrderWithThumbnailAndFaceClusters) {
  auto shots = list_video_shots(path_, kVideo);
  ASSERT_TRUE(shots) << shots.error().message;
  std::vector<std::string> summary;
  for (const VideoShotRecord& s : *shots) {
    std::string clusters;
    for (std::int32_t id : s.face_cluster_ids) clusters += fmt::format("{};", id);
    summary.push_back(fmt::format("{}|{}|{}|{}|{}", s.shot_index, s.segment_source, s.start_ms,
                                  s.thumbnail_path.value_or("none"), clusters));
  }
  EXPECT_EQ(summary, (std::vector<std::string>{"2|chapter|30|none|", "1|chapter|20|none|", "0|chapter|10|none|",
                                               "0|scene|0|/0-middle.jpg|3;7;", "1|vad|1000|/1-early.jpg|",
                                               "2|scene|2000|none|"}));
  VideoShotRecord full;
  full.id = shot_id(kVideo, 2);
  full.shot_index = 2;
  full.start_ms = 2000;
  full.end_ms = 3000;
  full.asr_text = "spoken";
  full.is_highlighted = true;
  full.segment_source = "scene";
  full.summary = "s";
  full.scene_primary = "sp";
  full.primary_subject_type = "pst";
  full.primary_action = "pa";
  full.primary_emotion = "pe";
  full.people_count = 0;
  full.shot_size = "ss";
  full.ocr_text = "ocr";
  full.schema_version = "4.0";
  full.visual_model = "vm";
  EXPECT_EQ(shots->back(), full);
  EXPECT_FALSE(shots->front().is_highlighted);
  EXPECT_FALSE(shots->front().asr_text);

  auto other = list_video_shots(path_, kOtherVideo);
  ASSERT_TRUE(other) << other.error().message;
  ASSERT_EQ(other->size(), 1u);
  EXPECT_EQ(other->front().shot_index, -1);  // only chapter shots are listed by their complement

  auto none = list_video_shots(path_, 12345);
  ASSERT_TRUE(none) << none.error().message;
  EXPECT_TRUE(none->empty());
}

TEST_F(VideoShotListing, AValueOfAnotherTypeFailsTheWholeListing) {
  run_script(db(), "UPDATE shots SET ocr_text = x'4142' WHERE video_id = 7 AND shot_index = 1;");
  auto shots = list_video_shots(path_, kVideo);
  ASSERT_FALSE(shots);
  EXPECT_TRUE(shots.error().message.starts_with(persist_error("column 14 (ocr_text)"))) << shots.error().message;
}

TEST_F(VideoShotListing, RefusalsComeBeforeTheFileIsTouched) {
  const std::filesystem::path missing = temp_ / "nested" / "vec.sqlite";
  auto listed = list_video_shots(missing, 0);
  ASSERT_FALSE(listed);
  EXPECT_EQ(listed.error().message, persist_error("video_id must be greater than zero"));

  const std::vector<std::int64_t> good = {3};
  const std::vector<std::int64_t> bad = {3, -1};
  const std::vector<std::int64_t> empty;
  struct Case {
    std::int64_t video;
    const std::vector<std::int64_t>& ids;
    std::optional<std::string> error;
  };
  const std::vector<Case> cases = {
      {0, good, "The video ID for shot highlighting must be greater than zero."},
      {-2, empty, "The video ID for shot highlighting must be greater than zero."},
      {kVideo, bad, "Every shot ID must be greater than zero."},
      {kVideo, empty, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error.value_or("empty list"));
    auto marked = set_shots_highlighted(missing, c.video, c.ids, true);
    if (c.error) {
      ASSERT_FALSE(marked);
      EXPECT_EQ(marked.error().message, *c.error);
    } else {
      ASSERT_TRUE(marked) << marked.error().message;
      EXPECT_EQ(*marked, 0);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

TEST_F(VideoShotListing, HighlightingIsAllOrNothingAndCountsDistinctIds) {
  const std::int64_t a = shot_id(kVideo, 0);
  const std::int64_t b = shot_id(kVideo, 1);
  const std::int64_t foreign = shot_id(kOtherVideo, -1);
  auto flags = [&] {
    return query_strings(db(),
                         "SELECT shot_index || ':' || is_highlighted FROM shots WHERE video_id = 7 AND "
                         "shot_index >= 0 ORDER BY shot_index");
  };
  const std::vector<std::int64_t> twice = {b, b, a};
  auto marked = set_shots_highlighted(path_, kVideo, twice, true);
  ASSERT_TRUE(marked) << marked.error().message;
  EXPECT_EQ(*marked, 2);
  EXPECT_EQ(flags(), (std::vector<std::string>{"0:1", "1:1", "2:1"}));

  auto again = set_shots_highlighted(path_, kVideo, twice, true);  // already marked: still counted
  ASSERT_TRUE(again) << again.error().message;
  EXPECT_EQ(*again, 2);

  const std::vector<std::int64_t> with_foreign = {a, foreign};
  auto refused = set_shots_highlighted(path_, kVideo, with_foreign, false);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().message, fmt::format("Shot {} does not belong to video 7.", foreign));
  EXPECT_EQ(flags(), (std::vector<std::string>{"0:1", "1:1", "2:1"}));

  const std::vector<std::int64_t> only_a = {a};
  auto unmarked = set_shots_highlighted(path_, kVideo, only_a, false);
  ASSERT_TRUE(unmarked) << unmarked.error().message;
  EXPECT_EQ(*unmarked, 1);
  EXPECT_EQ(flags(), (std::vector<std::string>{"0:0", "1:1", "2:1"}));
}

class VideoShotSearch : public VideoShotStore {
 protected:
  void SetUp() override {
    VideoShotStore::SetUp();
    replace_or_fail(kVideo,
                    {shot("scene", 0, 0, 1), shot("scene", 1, 1, 2), shot("scene", 2, 2, 3), shot("scene", 3, 3, 4),
                     shot("transcript", 4, 4, 5)},
                    {keyframe(0, "start", direction(256, 0.5f)), keyframe(0, "middle", direction(256, 0.1f)),
                     keyframe(1, "middle", direction(256, 0.1f)), keyframe(2, "middle", direction(2048, 0.0f)),
                     keyframe(3, "middle", direction(256, 1.5f)), keyframe(4, "transcript-1", {})});
    replace_or_fail(kOtherVideo, {shot("scene", 0, 0, 1)},
                    {keyframe(0, "middle", direction(256, 0.0f)), keyframe(0, "start", direction(2048, 0.0f))});
  }
  std::vector<std::int64_t> indexes(std::span<const float> query, std::uint32_t limit, float max_distance) {
    auto found = search_video_shots(path_, query, kVideo, limit, max_distance);
    EXPECT_TRUE(found) << found.error().message;
    std::vector<std::int64_t> result;
    if (found) {
      for (const VideoShotRecord& s : *found) result.push_back(s.shot_index);
    }
    return result;
  }
};

TEST_F(VideoShotSearch, RanksShotsByTheirBestKeyframeInTheQuerysSpace) {
  const auto narrow = direction(256, 0.0f);
  const auto wide = direction(2048, 0.0f);
  struct Case {
    const char* name;
    const std::vector<float>& query;
    std::uint32_t limit;
    float max_distance;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"ties by shot index; 2,048-only shots ignored", narrow, 10, 0.5f, {0, 1}},
      {"the whole range", narrow, 10, 2.0f, {0, 1, 3}},
      {"a limit", narrow, 1, 2.0f, {0}},
      {"nothing near enough", narrow, 10, 0.001f, {}},
      {"the wide space", wide, 10, 2.0f, {2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(indexes(c.query, c.limit, c.max_distance), c.expected);
  }
  auto found = search_video_shots(path_, narrow, kVideo, 1, 2.0f);
  ASSERT_TRUE(found) << found.error().message;
  ASSERT_EQ(found->size(), 1u);
  EXPECT_EQ(found->front().thumbnail_path, std::optional<std::string>("/t/0-middle.jpg"));
  EXPECT_EQ(found->front().id, shot_id(kVideo, 0));
}

TEST_F(VideoShotSearch, KeyframeSearchKeepsNearFramesOfTheListedVideosInTheQuerysSpace) {
  run_script(db(),
             "UPDATE shots SET summary = 'zero' WHERE video_id = 7 AND shot_index = 0;"
             "UPDATE shots SET is_highlighted = 1 WHERE video_id = 7 AND shot_index = 1;");
  const auto narrow = direction(256, 0.0f);
  const auto wide = direction(2048, 0.0f);
  const std::vector<std::int64_t> both = {kVideo, kOtherVideo};
  const std::vector<std::int64_t> one = {kVideo};
  const std::vector<std::int64_t> none;
  struct Case {
    const char* name;
    const std::vector<std::int64_t>& videos;
    bool only_highlighted;
    const std::vector<float>& query;
    std::uint32_t limit;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"nearest first, ties by keyframe id, beyond 0.6 left out",
       both,
       false,
       narrow,
       50,
       {"8|/t/0-middle.jpg||0", "7|/t/0-middle.jpg|zero|0", "7|/t/1-middle.jpg||0", "7|/t/0-start.jpg|zero|0"}},
      {"one video",
       one,
       false,
       narrow,
       50,
       {"7|/t/0-middle.jpg|zero|0", "7|/t/1-middle.jpg||0", "7|/t/0-start.jpg|zero|0"}},
      {"highlighted shots only", both, true, narrow, 50, {"7|/t/1-middle.jpg||0"}},
      {"a limit", both, false, narrow, 2, {"8|/t/0-middle.jpg||0", "7|/t/0-middle.jpg|zero|0"}},
      {"no videos", none, false, narrow, 50, {}},
      {"the wide space", both, false, wide, 50, {"7|/t/2-middle.jpg||0", "8|/t/0-start.jpg||0"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto hits = search_keyframes_by_vector(path_, c.videos, c.only_highlighted, c.query, c.limit);
    ASSERT_TRUE(hits) << hits.error().message;
    std::vector<std::string> lines;
    for (const KeyframeSearchHit& hit : *hits) {
      lines.push_back(fmt::format("{}|{}|{}|{}", hit.video_id, hit.thumbnail_path, hit.shot_summary, hit.timestamp_ms));
      EXPECT_EQ(hit.keyframe_id, query_int(db(), fmt::format("SELECT id FROM keyframes WHERE video_id = {} AND "
                                                             "thumbnail_path = '{}'",
                                                             hit.video_id, hit.thumbnail_path)));
    }
    EXPECT_EQ(lines, c.expected);
  }
}

TEST_F(VideoShotSearch, RefusesBadRequestsBeforeOpeningTheFile) {
  const std::filesystem::path missing = temp_ / "nested" / "vec.sqlite";
  const auto narrow = direction(256, 0.0f);
  const auto odd = direction(512, 0.0f);
  auto holed = direction(2048, 0.0f);
  holed[7] = kNaN;
  struct Case {
    const char* name;
    std::int64_t video;
    const std::vector<float>& query;
    std::uint32_t limit;
    float max_distance;
    std::string detail;
  };
  const std::vector<Case> cases = {
      {"video 0", 0, odd, 0, kNaN, "video_id must be greater than zero"},
      {"512 floats", kVideo, odd, 10, 1.0f, "invalid query embedding dimensions=512"},
      {"a NaN", kVideo, holed, 10, 1.0f, "invalid query embedding dimensions=2048"},
      {"limit 0", kVideo, narrow, 0, 1.0f, "search limit must be greater than zero"},
      {"distance 2.5", kVideo, narrow, 10, 2.5f, "maximum cosine distance must be between zero and two"},
      {"distance NaN", kVideo, narrow, 10, kNaN, "maximum cosine distance must be between zero and two"},
      {"negative distance", kVideo, narrow, 10, -0.1f, "maximum cosine distance must be between zero and two"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto found = search_video_shots(missing, c.query, c.video, c.limit, c.max_distance);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().message, persist_error(c.detail));
  }
  const std::vector<std::int64_t> videos = {kVideo};
  for (auto [query, limit] : {std::pair{&odd, 10u}, {&holed, 10u}, {&narrow, 0u}}) {
    SCOPED_TRACE(fmt::format("{} floats, limit {}", query->size(), limit));
    auto hits = search_keyframes_by_vector(missing, videos, false, *query, limit);
    ASSERT_FALSE(hits);
    EXPECT_EQ(hits.error().message, persist_error("invalid visual search request"));
  }
  EXPECT_FALSE(std::filesystem::exists(missing.parent_path()));
}

}  // namespace
}  // namespace veltra::models
