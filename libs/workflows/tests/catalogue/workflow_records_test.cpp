// Submission, duplicate-detection and AI correction records of libs/workflows: wire shapes, round
// trips, reading cases, the submission check and the chunking defaults.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/test_support/record_shape_lines.hpp"
#include "veltra/workflows/correction/manuscript_change_record.hpp"
#include "veltra/workflows/duplicates/duplicate_detection_records.hpp"
#include "veltra/workflows/submission/submission_records.hpp"

namespace veltra::workflows {
namespace {

using namespace base::record_testing;

TEST(WorkflowsWireRecords, EveryRecordWithKeyOrderAndKinds) {
  EXPECT_EQ((std::vector<std::string>{
                render_record(base::record_descriptor<Submission>()),
                render_record(base::record_descriptor<DesktopSubmissionOptions>()),
                render_record(base::record_descriptor<AiDuplicateSegmentInput>()),
                render_record(base::record_descriptor<IdentifyDuplicateSegmentsRequest>()),
                render_record(base::record_descriptor<ManuscriptChange>()),
            }),
            (std::vector<std::string>{
                "Submission reject-unknown strict: url: string required; action: string required; "
                "transcription: string required; allowPaid: bool required; requestId: string? optional",
                "DesktopSubmissionOptions reject-unknown strict: remoteTranscription: record RemoteTranscriptionOptions? "
                "optional; summary: record VideoSummaryOptions? optional",
                "AiDuplicateSegmentInput strict: text: string required; startMs: i32? optional; endMs: i32? optional",
                "IdentifyDuplicateSegmentsRequest strict: segments: list<record AiDuplicateSegmentInput> required; "
                "endpoint: string required; apiKey: string required; model: string required; "
                "authToken: string? optional; taskType: string? optional; useCustomLlmEndpoint: bool? optional; "
                "thinking: bool? optional; maxChunkChars: u32? optional; chunkOverlap: u32? optional; "
                "locale: string? optional",
                "ManuscriptChange strict: segment_id: u64 required as usize; wrong: string required; "
                "correct: string required",
            }));
}

TEST(WorkflowsWireRecords, RoundTrips) {
  expect_round_trip(Submission{"https://b23.tv/x", "download", "auto", true, "req-1"});
  expect_round_trip(Submission{"u", "summarize", "remote", false, std::nullopt});
  core::RemoteTranscriptionOptions remote;
  remote.language = "zh";
  remote.end_time = 90.5;
  expect_round_trip(DesktopSubmissionOptions{remote, std::nullopt});
  expect_round_trip(DesktopSubmissionOptions{std::nullopt, models::default_summary_task_options()});
  expect_round_trip(IdentifyDuplicateSegmentsRequest{{{"a", 0, 10}, {"b", std::nullopt, std::nullopt}},
                                                     "https://api/x", "k", "m", "t", "ai_detect_duplicate", true, false,
                                                     4000, 3, "zh-CN"});
  expect_round_trip(ManuscriptChange{18446744073709551615ULL, "teh", "the"});
}

TEST(WorkflowsWireRecords, Submission) {
  expect_outcomes<Submission>("Submission", {
      {R"({"url":"u","action":"download","transcription":"auto","allowPaid":false})", ok, ok},
      {R"({"url":"u","action":"download"})", "missing field `transcription`", ""},
      // The consent to charges must be given, true or false.
      {R"({"url":"u","action":"download","transcription":"auto"})", "missing field `allowPaid`", ""},
      {R"({"url":"u","action":"download","transcription":"auto","options":{}})",
       "unknown field `options`, expected one of `url`, `action`, `transcription`, `allowPaid`, `requestId`",
       "unknown field `options`, expected one of `url`, `action`, `transcription`, `allowPaid`, `requestId` at line 1 column 63"},
      // The unknown key is met before the missing one is noticed.
      {R"({"extra":1})", "unknown field `extra`, expected one of `url`, `action`, `transcription`, `allowPaid`, `requestId`", ""},
  });
  EXPECT_EQ(read_value_or_fail<Submission>(R"({"url":"u","action":"download","transcription":"auto","allowPaid":false})").request_id,
            std::nullopt);

  expect_outcomes<DesktopSubmissionOptions>("DesktopSubmissionOptions", {
      {R"({})", ok, ok},
      {R"({"summary":{}})", ok, ok},
      {R"({"summary":{},"favorite":true})", "unknown field `favorite`, expected `remoteTranscription` or `summary`", ""},
      // The options are read as their records: the remote options have four required keys.
      {R"({"remoteTranscription":{}})", "missing field `language`", "missing field `language` at line 1 column 25"},
      {R"({"remoteTranscription":{"language":"zh","maxLineLength":20,"hotwordsEnabled":true,"recognizeSpeakers":false}})",
       ok, ok},
      {R"({"summary":{"selections":[{"enabled":true}]}})", "missing field `section`", ""},
  });
  const auto none = read_value_or_fail<DesktopSubmissionOptions>("{}");
  EXPECT_FALSE(none.remote_transcription);
  EXPECT_FALSE(none.summary);
}

TEST(WorkflowsWireRecords, SubmissionCheck) {
  struct Case {
    Submission submission;
    bool accepted;
  };
  const std::string long_id(129, 'a');
  for (const Case& c : {
           Case{{"u", "transcribe", "auto", false, std::nullopt}, true},
           Case{{"u", "summarize", "local", false, "r"}, true},
           Case{{"u", "download", "remote", false, std::string(128, 'a')}, true},
           Case{{"u", "Download", "auto", false, std::nullopt}, false},
           Case{{"u", "translate", "auto", false, std::nullopt}, false},
           Case{{"u", "download", "cloud", false, std::nullopt}, false},
           Case{{"u", "download", "auto", false, ""}, false},
           Case{{"u", "download", "auto", false, long_id}, false},
           Case{{"u", "download", "auto", false, "a\tb"}, false},
           Case{{"u", "download", "auto", false, "a\x7f"}, false},
           Case{{"u", "download", "auto", false, "a\u0085"}, false},
           Case{{"u", "download", "auto", false, "请求-1"}, true},
       }) {
    const auto checked = check_submission(c.submission);
    EXPECT_EQ(checked.has_value(), c.accepted) << c.submission.action << " " << c.submission.transcription;
    if (!checked) {
      EXPECT_EQ(checked.error().code(), "INVALID_ARGUMENT");
    }
  }
}

TEST(WorkflowsWireRecords, DuplicateDetectionRequest) {
  const std::string base = R"("endpoint":"https://api","apiKey":"k","model":"m")";
  expect_outcomes<IdentifyDuplicateSegmentsRequest>("IdentifyDuplicateSegmentsRequest", {
      {R"({"segments":[],)" + base + "}", ok, ok},
      {R"({"segments":[],"endpoint":"e","model":"m"})", "missing field `apiKey`", ""},
      {R"({"segments":[{"startMs":0,"endMs":10}],)" + base + "}", "missing field `text`", ""},
      {R"({"segments":[{"text":"x"}],"maxChunkChars":-5,)" + base + "}", "invalid value: integer `-5`, expected u32", ""},
  });
  const auto plain = read_value_or_fail<IdentifyDuplicateSegmentsRequest>(R"({"segments":[{"text":"x"}],)" + base + "}");
  EXPECT_EQ(plain.segments, (std::vector<AiDuplicateSegmentInput>{{"x", std::nullopt, std::nullopt}}));
  EXPECT_EQ(plain.auth_token, std::nullopt);
  EXPECT_EQ(plain.locale, std::nullopt);

  struct ChunkCase {
    std::optional<std::uint32_t> max_chars;
    std::optional<std::uint32_t> overlap;
    std::uint32_t effective_chars;
    std::uint32_t effective_overlap;
  };
  for (const ChunkCase& c : {ChunkCase{std::nullopt, std::nullopt, 4000, 3}, ChunkCase{0, 0, 500, 0},
                             ChunkCase{500, 1, 500, 1}, ChunkCase{501, 5, 501, 5}, ChunkCase{12000, 2, 12000, 2}}) {
    IdentifyDuplicateSegmentsRequest request = plain;
    request.max_chunk_chars = c.max_chars;
    request.chunk_overlap = c.overlap;
    EXPECT_EQ(effective_max_chunk_chars(request), c.effective_chars);
    EXPECT_EQ(effective_chunk_overlap(request), c.effective_overlap);
  }
}

TEST(WorkflowsWireRecords, ManuscriptChange) {
  expect_outcomes<ManuscriptChange>("ManuscriptChange", {
      {R"({"segment_id":7,"wrong":"teh","correct":"the"})", ok, ok},
      {R"({"segment_id":7,"wrong":"x","correct":"y","reason":"typo"})", ok, ok},
      {R"({"segment_id":-1,"wrong":"x","correct":"y"})", "invalid value: integer `-1`, expected usize", ""},
      {R"({"segment_id":7.0,"wrong":"x","correct":"y"})", "invalid type: floating point `7.0`, expected usize", ""},
      {R"({"segment_id":"12","wrong":"x","correct":"y"})", "invalid type: string \"12\", expected usize", ""},
      {R"({"segment_id":7,"wrong":"x"})", "missing field `correct`", ""},
      {R"({"wrong":"x","correct":"y"})", "missing field `segment_id`", ""},
      {R"({"segmentId":7,"wrong":"x","correct":"y"})", "missing field `segment_id`", ""},
      {R"({"segment_id":7,"wrong":null,"correct":"y"})", "invalid type: null, expected a string", ""},
      {R"([12,"a","b"])", ok, ok},
      {R"([12,"a"])", "invalid length 2, expected struct ManuscriptChange with 3 elements", ""},
  });
  EXPECT_EQ(read_value_or_fail<ManuscriptChange>(R"({"segment_id":7,"wrong":"teh","correct":"the"})"),
            (ManuscriptChange{7, "teh", "the"}));
}

TEST(WorkflowsWireRecords, AnswerEntriesAreReadOneByOne) {
  const auto entries = base::JsonValue::parse(
      R"([{"segment_id":1,"wrong":"a","correct":"b"},{"segment_id":2,"wrong":"c"},)"
      R"({"segment_id":3,"wrong":"e","correct":"f"},"text",{"segment_id":"4","wrong":"g","correct":"h"}])");
  const std::vector<base::JsonValue> list(entries.begin(), entries.end());
  EXPECT_EQ(read_manuscript_change_entries(list),
            (std::vector<ManuscriptChange>{{1, "a", "b"}, {3, "e", "f"}}));
  EXPECT_TRUE(read_manuscript_change_entries({}).empty());
}

}  // namespace
}  // namespace veltra::workflows
