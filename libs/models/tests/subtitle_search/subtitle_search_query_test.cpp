// The workspace subtitle search against a real workspace database prepared with the main schema:
// the latest transcript per file, relative paths and their order, emotion codes from a line's
// regions, overlapping sound events, the highlight condition, the in-memory filter, the facets, and
// the emotion vocabulary itself.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <fmt/core.h>
#include <gtest/gtest.h>

#include "veltra/base/database/database_preparation.hpp"
#include "veltra/base/database/schema_scripts.hpp"
#include "veltra/models/subtitle_search/subtitle_search_query.hpp"
#include "veltra/test_support/database_test_support.hpp"
#include "veltra/test_support/test_files.hpp"

namespace veltra::models {
namespace {

using base::testing::run_script;

// Workspace 1: files 10 ("b/clip.mp4" by metadata), 11 (no metadata: listed as "Zed.mp4"), 12 (metadata
// value NULL: listed as "a.mp4"), 13 (no transcript). Workspace 2: file 20.
// File 10 has transcripts 100 and 102 (older) and 101 (latest by updated_at, though failed); file 11
// has transcripts 110 and 111 with equal updated_at, of which 111, the greater id, is the latest.
constexpr std::string_view kFixtureSql = R"sql(
INSERT INTO project_spaces (id, name, local_path) VALUES (1, 'one', '/w/one'), (2, 'two', '/w/two');
INSERT INTO media_files (id, project_space_id, file_path, file_name, media_type) VALUES
  (10, 1, '/w/one/b/clip.mp4', 'clip.mp4', 'video'),
  (11, 1, '/w/one/Zed.mp4', 'Zed.mp4', 'video'),
  (12, 1, '/w/one/a.mp4', 'a.mp4', 'video'),
  (13, 1, '/w/one/c.mp4', 'c.mp4', 'video'),
  (20, 2, '/w/two/x.mp4', 'x.mp4', 'video');
INSERT INTO media_file_metadata (media_file_id, metadata_key, metadata_value) VALUES
  (10, 'relative_path', 'b/clip.mp4'), (10, 'other', 'ignored'), (12, 'relative_path', NULL);
INSERT INTO speakers (id, project_space_id, display_name, voice_profile_json) VALUES
  (5, 1, 'alice', '{"v":1}'), (6, 1, 'Bob', '{"v":2}'), (7, 1, 'carol', '  '), (8, 1, 'dave', NULL),
  (9, 2, 'eve', '{"v":3}');
INSERT INTO transcripts (id, project_space_id, media_file_id, updated_at, status) VALUES
  (100, 1, 10, 500, 'completed'), (101, 1, 10, 900, 'failed'), (102, 1, 10, 700, 'completed'),
  (110, 1, 11, 800, 'completed'), (111, 1, 11, 800, 'pending'),
  (120, 1, 12, 100, 'completed'), (200, 2, 20, 100, 'completed');
INSERT INTO vads (id, video_id, segment_index, start_time, end_time, emotion) VALUES
  (1, 10, 0, 0, 1, 'sad'), (2, 10, 1, 1, 2, 'HAPPY '), (3, 10, 2, 2, 3, 'sad'), (4, 10, 3, 3, 4, NULL),
  (5, 10, 4, 4, 5, '  '), (6, 10, 5, 5, 6, 'fear'), (7, 11, 0, 0, 1, 'neutral'), (8, 11, 1, 1, 2, 'neu'),
  (9, 20, 0, 0, 1, 'angry');
INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text, speaker_id, vad_ids) VALUES
  (1000, 100, 0, 0, 1000, 'old transcript', NULL, '[]'),
  (1010, 101, 0, 2000, 3000, 'later line', 6, '[4,5,6]'),
  (1011, 101, 1, 0, 1000, 'first line', 5, '[1,2,3]'),
  (1012, 101, 2, 1000, 2000, 'tie on start', NULL, '[]'),
  (1013, 101, 3, 1000, 1500, 'tie on start, smaller id wins', NULL, '[]'),
  (1020, 102, 0, 0, 1000, 'not the latest', NULL, '[]'),
  (1100, 110, 0, 0, 1000, 'equal time, smaller id', NULL, '[]'),
  (1110, 111, 0, 0, 1000, 'zed line', 5, '[7,8]'),
  (1200, 120, 0, 500, 900, 'a line', NULL, '[9999]'),
  (2000, 200, 0, 0, 1000, 'other workspace', 9, '[9]');
INSERT INTO soundevents (video_id, start_time, end_time, event_id, event_index, label, confidence) VALUES
  (10, 0.0, 0.5, '/m/music', 1, 'Music', 0.9),
  (10, 0.2, 0.8, '/m/music', 1, 'Music', 0.9),
  (10, 0.1, 0.6, '/m/music', 1, 'Musik', 0.9),
  (10, 0.5, 0.9, '/m/dog', 2, 'Dog', 0.9),
  (10, 0.0, 5.0, '/m/09x0r', 0, 'Speech', 0.9),
  (10, 0.0, 5.0, '/m/028v0c', 3, 'Silence', 0.9),
  (10, 1.0, 2.0, '/m/touch_end', 4, 'Applause', 0.9),
  (10, 3.0, 4.0, '/m/touch_start', 5, 'Applause', 0.9),
  (20, 0.0, 1.0, '/m/cat', 6, 'Cat', 0.9);
)sql";

SubtitleSearchFilter filter_of(std::optional<std::int64_t> speaker_id, std::optional<std::string> emotion = {},
                               std::optional<std::string> audio_event_id = {}) {
  SubtitleSearchFilter filter;
  filter.speaker_id = speaker_id;
  filter.emotion = std::move(emotion);
  filter.audio_event_id = std::move(audio_event_id);
  return filter;
}

class SubtitleSearchQuery : public base::testing::DatabaseTest {
 protected:
  SubtitleSearchQuery()
      : DatabaseTest({.english = false,
                      .file_name = ".veltra/db.sqlite",
                      .fixture_sql = kFixtureSql}) {}

  std::vector<SubtitleSearchRow> search(const SubtitleSearchFilter& filter, std::int64_t workspace = 1) {
    auto rows = search_subtitle_segments_query(path_, workspace, filter);
    EXPECT_TRUE(rows) << rows.error().message;
    return rows ? *rows : std::vector<SubtitleSearchRow>{};
  }
  std::vector<std::int64_t> ids(const SubtitleSearchFilter& filter) {
    std::vector<std::int64_t> out;
    for (const SubtitleSearchRow& row : search(filter)) out.push_back(row.segment_id);
    return out;
  }
};

TEST_F(SubtitleSearchQuery, ReturnsTheLinesOfEachFilesLatestTranscriptInPathOrder) {
  const auto rows = search({});
  std::vector<std::string> lines;
  for (const SubtitleSearchRow& row : rows) {
    lines.push_back(fmt::format("{}|{}|{}|{}|{}-{}|{}|{}|{}", row.segment_id, row.media_file_id, row.relative_path,
                                row.file_name, row.start_ms, row.end_ms, row.text,
                                row.speaker_id ? std::to_string(*row.speaker_id) : "-",
                                row.speaker_name.value_or("-")));
  }
  // "Zed.mp4" sorts before "a.mp4" and "b/clip.mp4": paths compare byte by byte.
  const std::vector<std::string> expected = {
      "1110|11|Zed.mp4|Zed.mp4|0-1000|zed line|5|alice",
      "1200|12|a.mp4|a.mp4|500-900|a line|-|-",
      "1011|10|b/clip.mp4|clip.mp4|0-1000|first line|5|alice",
      "1012|10|b/clip.mp4|clip.mp4|1000-2000|tie on start|-|-",
      "1013|10|b/clip.mp4|clip.mp4|1000-1500|tie on start, smaller id wins|-|-",
      "1010|10|b/clip.mp4|clip.mp4|2000-3000|later line|6|Bob",
  };
  EXPECT_EQ(lines, expected);

  auto other = search({}, 2);
  ASSERT_EQ(other.size(), 1u);
  EXPECT_EQ(other[0].segment_id, 2000);
  EXPECT_TRUE(search({}, 3).empty());
}

TEST_F(SubtitleSearchQuery, RowsCarryEmotionCodesAndOverlappingSoundEvents) {
  struct Expected {
    std::int64_t segment_id;
    std::vector<std::string> emotions;
    std::vector<SubtitleSearchAudioEvent> audio_events;
  };
  // Line 1011 (0..1000 ms): sad twice and "HAPPY "; Music once per label, Dog; Speech and Silence never.
  // Line 1012 (1000..2000 ms): Applause 1.0..2.0 s overlaps; the touching events do not.
  // Line 1010: NULL, blank and unknown emotions give none; the event 3.0..4.0 s only touches 2000..3000.
  // Line 1110: "neutral" and "neu" are one code. Line 1200: a region id without a row.
  const std::vector<Expected> expected = {
      {1110, {"eu"}, {}},
      {1200, {}, {}},
      {1011, {"hap", "sad"}, {{"/m/dog", "Dog"}, {"/m/music", "Music"}, {"/m/music", "Musik"}}},
      {1012, {}, {{"/m/touch_end", "Applause"}}},
      {1013, {}, {{"/m/touch_end", "Applause"}}},
      {1010, {}, {}},
  };
  const auto rows = search({});
  ASSERT_EQ(rows.size(), expected.size());
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].segment_id);
    EXPECT_EQ(rows[i].segment_id, expected[i].segment_id);
    EXPECT_EQ(rows[i].emotions, expected[i].emotions);
    EXPECT_EQ(rows[i].audio_events, expected[i].audio_events);
  }
}

TEST_F(SubtitleSearchQuery, SoundEventsOverlapByTheExactTestWhateverTheirLength) {
  // One line at 100,000..101,000 ms of file 13; a long event that starts far before it, events a
  // hair inside each end, and events that only touch or miss it.
  run_script(db(), R"sql(
    INSERT INTO transcripts (id, project_space_id, media_file_id, updated_at) VALUES (130, 1, 13, 1);
    INSERT INTO transcript_segments (id, transcript_id, segment_index, start_ms, end_ms, text)
      VALUES (1300, 130, 0, 100000, 101000, 'late line');
    INSERT INTO soundevents (video_id, start_time, end_time, event_id, event_index, label, confidence) VALUES
      (13, 10.0, 100.5, '/m/hum', 1, 'Hum', 0.5),
      (13, 99.0, 99.5, '/m/click', 2, 'Click', 0.5),
      (13, 99.5, 100.0, '/m/bang', 3, 'Bang', 0.5),
      (13, 99.9, 100.0000001, '/m/edge_start', 4, 'Edge start', 0.5),
      (13, 100.9999999, 102.0, '/m/edge_end', 5, 'Edge end', 0.5),
      (13, 101.0, 102.0, '/m/tap', 6, 'Tap', 0.5);
  )sql");
  for (const SubtitleSearchRow& row : search({})) {
    if (row.segment_id != 1300) continue;
    EXPECT_EQ(row.audio_events, (std::vector<SubtitleSearchAudioEvent>{
                                    {"/m/edge_end", "Edge end"}, {"/m/edge_start", "Edge start"}, {"/m/hum", "Hum"}}));
    return;
  }
  ADD_FAILURE() << "line 1300 not found";
}

TEST_F(SubtitleSearchQuery, OnlyHighlightsKeepsLinesOverlappingASelectedHighlight) {
  run_script(db(),
             "INSERT INTO highlights (video_id, start_time, end_time, score, highlight_type, source, selected) VALUES "
             "  (10, 0.9, 1.2, 0.5, 't', 'manual', 1),"   // any source counts: 1011, 1012, 1013
             "  (10, 3.0, 4.0, 0.5, 't', 'auto', 1),"     // touches 1010 at its end only
             "  (10, 2.0, 3.0, 0.5, 't', 'auto', 0),"     // unselected
             "  (11, 0.0, 5.0, 0.5, 't', 'llm', 0),"      // a file whose highlights are all unselected
             "  (12, 0.0, 0.5, 0.5, 't', 'auto', 1);");   // ends where 1200 starts
  SubtitleSearchFilter filter;
  filter.only_highlights = true;
  EXPECT_EQ(ids(filter), (std::vector<std::int64_t>{1011, 1012, 1013}));
  run_script(db(), "UPDATE highlights SET end_time = 0.501 WHERE video_id = 12;");
  EXPECT_EQ(ids(filter), (std::vector<std::int64_t>{1200, 1011, 1012, 1013}));
}

TEST_F(SubtitleSearchQuery, TheFilterNarrowsRowsBySpeakerEmotionAndSoundEvent) {
  struct Case {
    const char* name;
    SubtitleSearchFilter filter;
    std::vector<std::int64_t> expected;
  };
  const std::vector<Case> cases = {
      {"empty filter", {}, {1110, 1200, 1011, 1012, 1013, 1010}},
      {"speaker", filter_of(5), {1110, 1011}},
      {"speaker of no line", filter_of(77), {}},
      {"emotion code", filter_of({}, "sad"), {1011}},
      {"emotion label, spaces and case", filter_of({}, "  Happy\t"), {1011}},
      {"neutral label", filter_of({}, "NEUTRAL"), {1110}},
      {"emotion without a code", filter_of({}, "fear"), {}},
      {"empty emotion", filter_of({}, ""), {}},
      {"sound event", filter_of({}, {}, "/m/music"), {1011}},
      {"excluded sound event", filter_of({}, {}, "/m/09x0r"), {}},
      {"every facet", filter_of(5, "hap", "/m/dog"), {1011}},
      {"facets that exclude each other", filter_of(6, "hap"), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ids(c.filter), c.expected);
  }
}

TEST_F(SubtitleSearchQuery, FacetsListWhatTheFilterCanOffer) {
  run_script(db(), "INSERT INTO soundevents (video_id, start_time, end_time, event_id, event_index, label, confidence) "
                   "VALUES (11, 0.0, 1.0, '/m/dog', 2, 'Canine', 0.9);");
  auto facets = list_subtitle_search_facets(path_, 1);
  ASSERT_TRUE(facets) << facets.error().message;
  EXPECT_EQ(facets->speakers, (std::vector<SubtitleSearchSpeakerFacet>{{5, "alice"}, {6, "Bob"}}));
  EXPECT_EQ(facets->emotions, (std::vector<std::string>{"eu", "hap", "sad"}));
  EXPECT_EQ(facets->audio_events, (std::vector<SubtitleSearchAudioEvent>{{"/m/touch_end", "Applause"},
                                                                         {"/m/touch_start", "Applause"},
                                                                         {"/m/dog", "Canine"},
                                                                         {"/m/music", "Music"}}));
  auto empty = list_subtitle_search_facets(path_, 3);
  ASSERT_TRUE(empty) << empty.error().message;
  EXPECT_EQ(*empty, SubtitleSearchFacets{});
}

TEST_F(SubtitleSearchQuery, FailuresAreReportedAsPlainTexts) {
  // A file standing where the database directory should be: preparation fails, its text unchanged.
  const std::filesystem::path blocked = temp_ / "blocked";
  base::testing::write_file_text(blocked, "not a directory");
  auto unprepared = search_subtitle_segments_query(blocked / "db.sqlite", 1, {});
  ASSERT_FALSE(unprepared);
  auto direct = base::prepare_database(blocked / "db.sqlite", base::MAIN_SCHEMA_SQL);
  ASSERT_FALSE(direct);
  EXPECT_EQ(unprepared.error().message, direct.error().message);

  run_script(db(), "DROP TABLE soundevents;");
  auto no_table = search_subtitle_segments_query(path_, 1, {});
  ASSERT_FALSE(no_table);
  EXPECT_EQ(no_table.error().message, "no such table: soundevents");
  auto no_facets = list_subtitle_search_facets(path_, 1);
  ASSERT_FALSE(no_facets);
  EXPECT_EQ(no_facets.error().message, "no such table: soundevents");
}

TEST_F(SubtitleSearchQuery, RowDecodingReadsTheJsonColumns) {
  struct Case {
    const char* name;
    std::string emotions_json;
    std::string audio_events_json;
    std::vector<std::string> emotions;
    std::vector<SubtitleSearchAudioEvent> audio_events;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"repeats dropped and sorted", R"(["sad","hap","sad"])", "[]", {"hap", "sad"}, {}, ""},
      {"labels become codes", R"(["Neutral","angry","what"])", R"([{"id":"/m/a","label":"A"}])", {"ang", "eu"},
       {{"/m/a", "A"}}, ""},
      {"emotions not JSON", "sad", "[]", {}, {}, "expected value at line 1 column 1"},
      {"emotions not texts", "[1]", "[]", {}, {}, "invalid type: integer `1`, expected a string at line 1 column 2"},
      {"events without a label", "[]", R"([{"id":"/m/a"}])", {}, {}, "missing field `label` at line 1 column 14"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto statement = db().prepare(
        "SELECT 1 AS segment_id, 2 AS media_file_id, 'p' AS relative_path, 'f' AS file_name, 3 AS start_ms, "
        "4 AS end_ms, 't' AS text, NULL AS speaker_id, NULL AS speaker_name, ? AS emotions_json, "
        "? AS audio_events_json");
    ASSERT_TRUE(statement) << statement.error().message;
    auto decoded = statement->bind_all(c.emotions_json, c.audio_events_json).fetch_one(decode_subtitle_search_row);
    if (c.error.empty()) {
      ASSERT_TRUE(decoded) << decoded.error().message;
      const SubtitleSearchRow expected{1, 2, "p", "f", 3, 4, "t", std::nullopt, std::nullopt, c.emotions, c.audio_events};
      EXPECT_EQ(*decoded, expected);
    } else {
      ASSERT_FALSE(decoded);
      EXPECT_EQ(decoded.error().message, c.error);
    }
  }
}

TEST(SubtitleSearchEmotions, LabelsMapToOneVocabulary) {
  struct Case {
    std::string label;
    std::optional<std::string_view> code;
  };
  const std::vector<Case> cases = {
      {"eu", "eu"},     {"neu", "eu"},         {"neutral", "eu"},   {"NeUtRaL", "eu"}, {"hap", "hap"},
      {"happy", "hap"}, {" HAPPY\n", "hap"},   {"ang", "ang"},      {"angry", "ang"},  {"sad", "sad"},
      {"\u3000sad\u00a0", "sad"}, {"", std::nullopt}, {"   ", std::nullopt}, {"fear", std::nullopt},
      {"s ad", std::nullopt},     {"happy!", std::nullopt}, {"SAD\u0130", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(emotion_code(c.label), c.code);
  }
  const std::vector<std::string> labels = {"sad", "Neutral", "unknown", "neu", "hap", "", "sad", "angry"};
  EXPECT_EQ(normalize_emotion_codes(labels), (std::vector<std::string>{"ang", "eu", "hap", "sad"}));
  EXPECT_TRUE(normalize_emotion_codes({}).empty());
}

}  // namespace
}  // namespace veltra::models
