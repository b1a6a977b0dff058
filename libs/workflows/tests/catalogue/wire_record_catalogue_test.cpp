// Every wire record declared in this library, with its wire key order and field kinds, and one round
// trip per record family.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_read_outcomes.hpp"
#include "veltra/test_support/record_shape.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/workflows/correction/correction_review_records.hpp"
#include "veltra/workflows/highlights/marking_reply_records.hpp"
#include "veltra/workflows/translation/translation_reply_records.hpp"

namespace veltra::workflows {
namespace {

using base::testing::RecordShape;
using base::testing::shape_of;
using base::record_testing::expect_round_trip;

TEST(WireRecordCatalogue, WorkflowRecordsHaveTheirKeyTables) {
  const std::vector<std::pair<RecordShape, RecordShape>> table = {
      {shape_of<CorrectionReviewRow>(),
       {"CorrectionReviewRow",
        {"key: string required", "segmentId: i32 required", "originalText: string required", "wrong: string required",
         "correct: string required", "start: u32 required", "end: u32 required"}}},
      {shape_of<CorrectionReview>(),
       {"CorrectionReview",
        {"taskId: string required", "workspaceId: i32 required", "mediaFilePath: string required",
         "relativePath: string required", "rows: list<record CorrectionReviewRow> required",
         "inputTokens: u32 required", "outputTokens: u32 required"}}},
      {shape_of<PendingCorrection>(),
       {"PendingCorrection",
        {"model_name: string defaulted", "review: record CorrectionReview required", "transcript: record StoredTranscriptRecord required"}}},
      {shape_of<TranslationItem>(), {"TranslationItem", {"i: i32 required", "translation: string required"}}},
      {shape_of<TranslationResponse>(), {"TranslationResponse", {"items: list<record TranslationItem> required"}}},
      {shape_of<Highlight>(), {"Highlight", {"s: i32 required", "e: i32 required", "t: string required"}, true}},
      {shape_of<Anchor>(),
       {"Anchor",
        {"s: i32 required", "word: string required", "occurrence: u64 defaulted as usize",
         "description: string required"},
        true}},
  };
  for (const auto& [declared, expected] : table) EXPECT_EQ(declared, expected);
}

TEST(WireRecordCatalogue, WorkflowRecordsRoundTrip) {
  const CorrectionReview review{"12", 3, "/w/a.mp4", "a.mp4", {{"r1", 5, "teh cat", "teh", "the", 0, 3}}, 100, 20};
  expect_round_trip(review);
  models::StoredTranscriptRecord transcript;
  transcript.transcript_id = 1;
  transcript.status = "done";
  transcript.speakers = {{1, "Ann"}};
  transcript.segments = {{5, 0, 1, "Ann", 0, 1500, "teh cat", std::nullopt, {}, {}}};
  transcript.subtitle_cues = {{0, 0, 1500, "teh cat"}};
  expect_round_trip(PendingCorrection{"gpt", review, transcript});
  expect_round_trip(TranslationResponse{{{1, "bonjour"}, {2, ""}}});
  expect_round_trip(Highlight{1000, 2000, "sentence"});
  expect_round_trip(Anchor{1000, "cat", 2, "a cat"});
}

}  // namespace
}  // namespace veltra::workflows
