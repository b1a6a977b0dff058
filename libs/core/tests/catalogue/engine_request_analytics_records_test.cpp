// The engine reply, request and analytics records of libs/core: every record's wire shape, round trips
// and the reading cases that matter (error texts as the front end and the callers see them).
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/test_support/record_shape_lines.hpp"
#include "veltra/core/analytics/analytics_properties.hpp"
#include "veltra/core/recognition/engine_reply_records.hpp"
#include "veltra/core/export/export_frame_request.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/core/search/search_request_records.hpp"

namespace veltra::core {
namespace {

using namespace base::record_testing;

TEST(CoreWireRecords, EveryRecordWithKeyOrderAndKinds) {
  const std::vector<std::string> shapes = {
      render_record(base::record_descriptor<Envelope>()),
      render_record(base::record_descriptor<CrispasrSessionResult>()),
      render_record(base::record_descriptor<Segment>()),
      render_record(base::record_descriptor<Word>()),
      render_record(base::record_descriptor<SpeakerMatch>()),
      render_record(base::record_descriptor<Turn>()),
      render_record(base::record_descriptor<FaceDetection>()),
      render_record(base::record_descriptor<WorkspaceSubtitleSearchRequest>()),
      render_record(base::record_descriptor<ExportVideoFrameRequest>()),
      render_record(base::record_descriptor<AnalyticsRequestProperties>()),
      render_record(base::record_descriptor<PageProperties>()),
      render_record(base::record_descriptor<ExportProperties>()),
      render_record(base::record_descriptor<UpdateProperties>()),
  };
  const std::vector<std::string> expected = {
      "Envelope strict: version: u32 required; id: u64 required; ok: bool required; result: json optional; "
      "error: json optional",
      "CrispasrSessionResult strict: language: string? optional; segments: list<record Segment> required; "
      "frames: i32 required; vocab: i32 required; logits: list<f32> required",
      "Segment strict: text: string required; t0: i64 required; t1: i64 required; words: list<record Word> required",
      "Word strict: text: string required; t0: i64 required; t1: i64 required; p: f32 required",
      "SpeakerMatch strict: name: string required; score: f32 required",
      "Turn strict: start: f64 required; end: f64 required; speaker: i32 required",
      "FaceDetection strict: x: f32 required; y: f32 required; width: f32 required; height: f32 required; "
      "confidence: f32 required; landmarks: list<f32> required",
      "WorkspaceSubtitleSearchRequest strict: workspaceId: i32 required; query: string required; "
      "speakerId: i32? optional; emotion: string? optional; audioEventId: string? optional; "
      "onlyHighlights: bool required; limit: u32? optional",
      "ExportVideoFrameRequest strict: mediaFilePath: string required; outputDirectory: string required; "
      "timestampSeconds: f64 required",
      "AnalyticsRequestProperties strict: source: enum AnalyticsSource required; mode: enum AnalyticsMode? optional; "
      "model: string? optional; language: string? optional; duration_bucket: enum DurationBucket? optional",
      "PageProperties strict: page: enum AnalyticsPage required",
      "ExportProperties strict: kind: enum ExportKind required; source: enum AnalyticsSource required",
      "UpdateProperties strict: stage: enum UpdateStage required; outcome: enum UpdateOutcome required; "
      "error_code: string? optional",
  };
  EXPECT_EQ(shapes, expected);

  const std::vector<std::string> choices = {
      render_enumeration(base::enum_descriptor<AnalyticsSource>()), render_enumeration(base::enum_descriptor<AnalyticsMode>()),
      render_enumeration(base::enum_descriptor<DurationBucket>()),  render_enumeration(base::enum_descriptor<AnalyticsPage>()),
      render_enumeration(base::enum_descriptor<ExportKind>()),      render_enumeration(base::enum_descriptor<UpdateStage>()),
      render_enumeration(base::enum_descriptor<UpdateOutcome>()),
  };
  EXPECT_EQ(choices, (std::vector<std::string>{
                         "AnalyticsSource: home onboarding video_toolbar bilibili youtube xiaohongshu xiaoyuzhou "
                         "kuaishou cli browser_extension scheduled_task unknown",
                         "AnalyticsMode: local remote auto",
                         "DurationBucket: under_1_min 1_5_min 5_10_min 10_30_min 30_60_min over_60_min unknown",
                         "AnalyticsPage: home video_detail directory settings bilibili youtube xiaohongshu xiaoyuzhou "
                         "kuaishou search task_queue models local_models usage scheduled_tasks categories speakers",
                         "ExportKind: transcript summary screenshot media notes",
                         "UpdateStage: check download_install",
                         "UpdateOutcome: started available up_to_date completed failed",
                     }));
}

TEST(CoreWireRecords, RoundTrips) {
  Segment segment{base::NulFreeText{"hello world"}, 12, 250, {Word{base::NulFreeText{"hello"}, 12, 80, 0.5F}, Word{base::NulFreeText{"world"}, 80, 250, -1.0F}}};
  expect_round_trip(Envelope{1, 7, true, base::JsonValue{{"k", 1}}, nullptr});
  expect_round_trip(Envelope{1, 18446744073709551615ULL, false, nullptr, base::JsonValue("boom")});
  expect_round_trip(CrispasrSessionResult{"zh", {segment}, 2, 3, {0.25F, -1.5F, 3.0F, 0.0F, 1.0F, 2.0F}});
  expect_round_trip(CrispasrSessionResult{std::nullopt, {}, 0, 0, {}});
  expect_round_trip(SpeakerMatch{"Ann", 0.75F});
  expect_round_trip(Turn{0.5, 2.25, 3});
  expect_round_trip(FaceDetection{1.5F, 2.0F, 30.0F, 40.0F, 0.99F, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}});
  expect_round_trip(WorkspaceSubtitleSearchRequest{1, "q", 4, "happy", "laugh", true, 20});
  expect_round_trip(WorkspaceSubtitleSearchRequest{-1, "", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt});
  expect_round_trip(ExportVideoFrameRequest{"/m/a.mp4", "/out", 12.5});
  expect_round_trip(AnalyticsRequestProperties{AnalyticsSource::browser_extension, AnalyticsMode::automatic, "m", "en",
                                               DurationBucket::from_1_to_5_min});
  expect_round_trip(PageProperties{AnalyticsPage::local_models});
  expect_round_trip(ExportProperties{ExportKind::notes, AnalyticsSource::home});
  expect_round_trip(UpdateProperties{UpdateStage::download_install, UpdateOutcome::failed, "E42"});
}

TEST(CoreWireRecords, EngineReplies) {
  expect_outcomes<Envelope>("Envelope", {
      {R"({"version":1,"id":7,"ok":true,"result":null})", ok, ok},
      {R"({"id":7,"ok":true})", "missing field `version`", "missing field `version` at line 1 column 18"},
      {R"({"version":1,"id":-1,"ok":true})", "invalid value: integer `-1`, expected u64", ""},
      {R"({"version":1,"id":7,"ok":true,"extra":{"deep":[1]}})", ok, ok},
  });
  EXPECT_TRUE(read_value_or_fail<Envelope>(R"({"version":1,"id":7,"ok":true,"result":null})").result.is_null());

  expect_outcomes<Segment>("Segment", {
      {R"({"text":"a","t0":12.5,"t1":20,"words":[]})", "invalid type: floating point `12.5`, expected i64", ""},
      {R"({"text":"a","t0":1,"t1":20})", "missing field `words`", ""},
      {R"(["a",1,2,[]])", ok, ok},
      {R"(["a",1,2])", "invalid length 3, expected struct Segment with 4 elements", ""},
  });
  expect_outcomes<Word>("Word", {
      {R"({"text":"a\u0000b","t0":0,"t1":1,"p":0.5})", "nul byte found in provided data at position: 1",
       "nul byte found in provided data at position: 1 at line 1 column 18"},
      {R"({"text":"\u00e9\u0000","t0":0,"t1":1,"p":0.5})", "nul byte found in provided data at position: 2", ""},
      {R"({"text":"a","t0":0,"t1":1,"p":-1})", ok, ok},
  });
  expect_outcomes<CrispasrSessionResult>("CrispasrSessionResult", {
      {R"({"segments":[],"frames":0,"vocab":0,"logits":[]})", ok, ok},
      {R"({"segments":[],"frames":0,"vocab":0})", "missing field `logits`", ""},
      {R"({"segments":[{"text":"x","t0":0,"t1":1,"words":[{"text":"x\u0000","t0":0,"t1":1,"p":1}]}],"frames":0,"vocab":0,"logits":[]})",
       "nul byte found in provided data at position: 1", ""},
  });
  EXPECT_EQ(read_value_or_fail<CrispasrSessionResult>(R"({"segments":[],"frames":0,"vocab":0,"logits":[]})").language,
            std::nullopt);

  const std::string nine = R"({"x":0,"y":0,"width":1,"height":1,"confidence":0.5,"landmarks":[1,2,3,4,5,6,7,8,9]})";
  const std::string eleven = R"({"x":0,"y":0,"width":1,"height":1,"confidence":0.5,"landmarks":[1,2,3,4,5,6,7,8,9,10,11]})";
  const std::string ten = R"({"x":0,"y":0,"width":1,"height":1,"confidence":0.5,"landmarks":[1,2,3,4,5,6,7,8,9,10.5]})";
  expect_outcomes<FaceDetection>("FaceDetection", {
      {nine, "invalid length 9, expected an array of length 10", ""},
      {eleven, "invalid length 11, expected fewer elements in array", ""},
      {ten, ok, ok},
  });
  EXPECT_EQ(value_outcome<std::vector<FaceDetection>>("[" + ten + "," + nine + "]"),
            "invalid length 9, expected an array of length 10");

  // A speaker-match result may be null: no registered speaker matched.
  auto no_match = base::read_record_from_value<std::optional<SpeakerMatch>>(nullptr);
  ASSERT_TRUE(no_match.has_value());
  EXPECT_FALSE(no_match->has_value());
  expect_outcomes<SpeakerMatch>("SpeakerMatch", {{R"({"name":"A"})", "missing field `score`", ""}});
  expect_outcomes<std::vector<Turn>>("Turn list", {
      {R"([{"start":0,"end":1.5,"speaker":2}])", ok, ok},
      {R"([{"start":0,"end":1.5,"speaker":2.0}])", "invalid type: floating point `2.0`, expected i32", ""},
  });
}

TEST(CoreWireRecords, EngineConversions) {
  EXPECT_DOUBLE_EQ(engine_time_seconds(1234), 12.34);
  EXPECT_EQ(engine_word_confidence(0.0F), 0.0F);
  EXPECT_EQ(engine_word_confidence(0.9F), 0.9F);
  EXPECT_EQ(engine_word_confidence(-1.0F), std::nullopt);
  EXPECT_EQ(engine_word_confidence(std::numeric_limits<float>::quiet_NaN()), std::nullopt);
}

TEST(CoreWireRecords, SearchAndFrameRequests) {
  expect_outcomes<WorkspaceSubtitleSearchRequest>("WorkspaceSubtitleSearchRequest", {
      {R"({"workspaceId":1,"query":"q","onlyHighlights":false})", ok, ok},
      {R"({"workspaceId":1.0,"query":"q","onlyHighlights":false})", "invalid type: floating point `1.0`, expected i32", ""},
      {R"({"workspaceId":1,"query":"q","onlyHighlights":false,"limit":-1})", "invalid value: integer `-1`, expected u32", ""},
      {R"({"workspaceId":1,"query":"q","onlyHighlights":false,"limit":4294967296})",
       "invalid value: integer `4294967296`, expected u32", ""},
      {R"({"workspaceId":1,"query":"q"})", "missing field `onlyHighlights`", ""},
  });
  const auto plain = read_value_or_fail<WorkspaceSubtitleSearchRequest>(R"({"workspaceId":1,"query":"q","onlyHighlights":false})");
  EXPECT_EQ(plain.speaker_id, std::nullopt);
  EXPECT_EQ(plain.limit, std::nullopt);

  struct LimitCase {
    std::optional<std::uint32_t> limit;
    std::optional<std::uint32_t> effective;  // none: refused
  };
  for (const LimitCase& c : {LimitCase{std::nullopt, 15}, LimitCase{1, 1}, LimitCase{50, 50}, LimitCase{0, std::nullopt},
                             LimitCase{51, std::nullopt}}) {
    WorkspaceSubtitleSearchRequest request;
    request.limit = c.limit;
    auto effective = effective_search_limit(request);
    if (c.effective) {
      ASSERT_TRUE(effective.has_value());
      EXPECT_EQ(*effective, *c.effective);
    } else {
      ASSERT_FALSE(effective.has_value());
      EXPECT_EQ(effective.error().message, "invalid result limit");
    }
  }

  expect_outcomes<ExportVideoFrameRequest>("ExportVideoFrameRequest", {
      {R"({"mediaFilePath":"a","outputDirectory":"b","timestampSeconds":3})", ok, ok},
      {R"({"mediaFilePath":"a","outputDirectory":"b","timestampSeconds":"3"})",
       "invalid type: string \"3\", expected f64", ""},
  });
}

TEST(CoreWireRecords, AnalyticsProperties) {
  const std::string all_pages =
      "`home`, `video_detail`, `directory`, `settings`, `bilibili`, `youtube`, `xiaohongshu`, `xiaoyuzhou`, "
      "`kuaishou`, `search`, `task_queue`, `models`, `local_models`, `usage`, `scheduled_tasks`, `categories`, "
      "`speakers`";
  expect_outcomes<PageProperties>("PageProperties", {
      {R"({"page":"home"})", ok, ok},
      {R"({"page":"Home"})", "unknown variant `Home`, expected one of " + all_pages, ""},
      {R"({"page":{"home":null}})", ok, ok},
      {R"({"page":{"home":null,"usage":null}})", "invalid value: map, expected map with a single key", ""},
      {R"({"page":{}})", "invalid value: map, expected map with a single key", ""},
      {R"({"page":3})", "invalid type: integer `3`, expected string or map", ""},
  });
  expect_outcomes<AnalyticsRequestProperties>("AnalyticsRequestProperties", {
      {R"({"source":"cli"})", ok, ok},
      {R"({"mode":"auto"})", "missing field `source`", ""},
      {R"({"source":"cli","duration_bucket":"2_5_min"})",
       "unknown variant `2_5_min`, expected one of `under_1_min`, `1_5_min`, `5_10_min`, `10_30_min`, `30_60_min`, "
       "`over_60_min`, `unknown`",
       ""},
      {R"({"source":"cli","mode":"hosted"})", "unknown variant `hosted`, expected one of `local`, `remote`, `auto`", ""},
  });
  const auto cli = read_value_or_fail<AnalyticsRequestProperties>(R"({"source":"cli"})");
  EXPECT_EQ(cli, (AnalyticsRequestProperties{AnalyticsSource::cli, std::nullopt, std::nullopt, std::nullopt, std::nullopt}));
  EXPECT_EQ(read_value_or_fail<ExportProperties>(R"({"kind":"notes","source":{"home":null}})"),
            (ExportProperties{ExportKind::notes, AnalyticsSource::home}));
  EXPECT_EQ(read_value_or_fail<UpdateProperties>(R"({"stage":"check","outcome":"up_to_date"})"),
            (UpdateProperties{UpdateStage::check, UpdateOutcome::up_to_date, std::nullopt}));
  expect_outcomes<UpdateProperties>("UpdateProperties", {
      {R"({"stage":"install","outcome":"failed"})", "unknown variant `install`, expected `check` or `download_install`", ""},
  });
  // Written back for delivery: keys in field order, choices as their names.
  EXPECT_EQ(base::write_json(AnalyticsRequestProperties{AnalyticsSource::video_toolbar, AnalyticsMode::automatic, std::nullopt,
                                                  "zh", DurationBucket::from_30_to_60_min}),
            R"({"source":"video_toolbar","mode":"auto","model":null,"language":"zh","duration_bucket":"30_60_min"})");
}

}  // namespace
}  // namespace veltra::core
