// Reading pending corrections and their reviews, translation replies, and the elements of the chat
// model's marking answers.
#include <gtest/gtest.h>

#include "veltra/test_support/record_read_expectations.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/workflows/correction/correction_review_records.hpp"
#include "veltra/workflows/highlights/marking_reply_records.hpp"
#include "veltra/workflows/translation/translation_reply_records.hpp"

namespace veltra::workflows {
namespace {

using base::testing::expect_reads;
using base::testing::read_ok;

constexpr const char* kReview =
    R"({"taskId":"12","workspaceId":3,"mediaFilePath":"/w/a.mp4","relativePath":"a.mp4","rows":[],"inputTokens":4294967295,"outputTokens":0})";

// The transcript a pending correction was computed against, as the transcript commands return it.
constexpr const char* kTranscript =
    R"({"transcriptId":1,"mediaFileId":2,"status":"done","plainText":"","speakers":[],"segments":[],"subtitleCues":[],"updatedAt":3})";

TEST(CorrectionReviewRecords, Reviews) {
  EXPECT_TRUE(read_ok<CorrectionReview>(kReview).rows.empty());
  EXPECT_EQ(read_ok<CorrectionReview>(kReview).input_tokens, 4294967295u);
  expect_reads<CorrectionReview>({
      {R"({"taskId":"1","workspaceId":3,"mediaFilePath":"m","relativePath":"r","rows":null,"inputTokens":1,"outputTokens":1})",
       "invalid type: null, expected a sequence"},
      {R"({"taskId":"1","workspaceId":3,"mediaFilePath":"m","relativePath":"r","rows":[],"inputTokens":4294967296,"outputTokens":1})",
       "invalid value: integer `4294967296`, expected u32"},
      {R"({"taskId":"1","workspaceId":3,"mediaFilePath":"m","relativePath":"r","rows":[],"inputTokens":-1,"outputTokens":1})",
       "invalid value: integer `-1`, expected u32"},
      {R"({"workspaceId":3,"mediaFilePath":"m","relativePath":"r","inputTokens":1,"outputTokens":1})",
       "missing field `taskId`"},
  });
  expect_reads<CorrectionReviewRow>({
      {R"({"segmentId":"5","key":"k","originalText":"o","wrong":"w","correct":"c","start":0,"end":1})",
       "invalid type: string \"5\", expected i32"},
      {R"({"segmentId":5,"originalText":"o","wrong":"w","correct":"c","start":0})", "missing field `key`"},
      {R"({"key":"k","segmentId":5,"originalText":"o","wrong":"w","correct":"c","start":9,"end":1,"note":"x"})",
       std::nullopt},
  });
  // Rows with the same key are all kept, in order.
  const auto twice = read_ok<CorrectionReview>(
      R"({"taskId":"1","workspaceId":3,"mediaFilePath":"m","relativePath":"r","rows":[["k",1,"o","w","c",0,1],["k",2,"o","w","c",0,1]],"inputTokens":1,"outputTokens":1})");
  ASSERT_EQ(twice.rows.size(), 2u);
  EXPECT_EQ(twice.rows[1].segment_id, 2);
}

TEST(CorrectionReviewRecords, PendingCorrections) {
  const std::string review = kReview;
  const std::string transcript = kTranscript;
  const auto nameless = read_ok<PendingCorrection>(R"({"review":)" + review + R"(,"transcript":)" + transcript + "}");
  EXPECT_EQ(nameless.model_name, "");
  EXPECT_EQ(nameless.transcript.media_file_id, 2);
  expect_reads<PendingCorrection>({
      {R"({"model_name":null,"review":)" + review + R"(,"transcript":{}})", "invalid type: null, expected a string"},
      {R"({"model_name":"m","review":)" + review + "}", "missing field `transcript`"},
      // The transcript is read as a stored transcript record.
      {R"({"model_name":"m","review":)" + review + R"(,"transcript":{}})", "missing field `transcriptId`"},
      {R"({"model_name":"m","review":)" + review + R"(,"transcript":{"segments":[]}})", "missing field `transcriptId`"},
      {R"({"model_name":"m"})", "missing field `review`"},
      // An error inside the review is reported before a later fault of the outer object.
      {R"({"review":{"taskId":1},"extra":})", "invalid type: integer `1`, expected a string"},
      {"[]", "invalid length 1, expected struct PendingCorrection with 3 elements"},
      {R"(["m"])", "invalid length 1, expected struct PendingCorrection with 3 elements"},
      {R"(["m",)" + review + "]", "invalid length 2, expected struct PendingCorrection with 3 elements"},
  });

  const auto failed = read_pending_correction(R"({"model_name":"m"})");
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error().message, "AI correction failed: missing field `review` at line 1 column 18");
  EXPECT_TRUE(read_pending_correction(R"({"review":)" + review + R"(,"transcript":)" + transcript + "}").has_value());
}

TEST(TranslationReplyRecords, Replies) {
  EXPECT_TRUE(read_ok<TranslationResponse>(R"({"items":[],"note":"x"})").items.empty());
  EXPECT_EQ(read_ok<TranslationResponse>(R"([[[1,"a"]]])"), (TranslationResponse{{{1, "a"}}}));
  expect_reads<TranslationResponse>({
      {"{}", "missing field `items`"},
      {R"({"items":null})", "invalid type: null, expected a sequence"},
      {R"({"items":[{"translation":"a"}]})", "missing field `i`"},
      {R"({"items":[{"i":"1","translation":"a"}]})", "invalid type: string \"1\", expected i32"},
      {R"({"items":[{"i":2147483648,"translation":"a"}]})", "invalid value: integer `2147483648`, expected i32"},
  });
}

TEST(MarkingReplyRecords, HighlightsAndAnchors) {
  EXPECT_EQ(read_ok<Highlight>(R"({"s":1000,"e":2000,"t":"x"})"), (Highlight{1000, 2000, "x"}));
  expect_reads<Highlight>({
      {R"({"s":1000,"e":2000,"t":"x","reason":"r"})", "unknown field `reason`, expected one of `s`, `e`, `t`"},
      {R"({"S":1000,"e":2000,"t":"x"})", "unknown field `S`, expected one of `s`, `e`, `t`"},
      {R"({"s":1000.5,"e":2000,"t":"x"})", "invalid type: floating point `1000.5`, expected i32"},
      {R"({"s":3000000000,"e":2000,"t":"x"})", "invalid value: integer `3000000000`, expected i32"},
      {R"({"s":1000,"e":2000})", "missing field `t`"},
      {"[1000,2000]", "invalid length 2, expected struct Highlight with 3 elements"},
  });

  EXPECT_EQ(read_ok<Anchor>(R"({"s":1000,"word":"cat","description":"d"})").occurrence, 0u);
  expect_reads<Anchor>({
      {R"({"s":1000,"word":"cat","description":"d","e":1})",
       "unknown field `e`, expected one of `s`, `word`, `occurrence`, `description`"},
      {R"({"s":1000,"word":"cat","occurrence":-1,"description":"d"})", "invalid value: integer `-1`, expected usize"},
      {R"({"s":1000,"word":"cat","occurrence":null,"description":"d"})", "invalid type: null, expected usize"},
      {R"({"s":1000.5,"word":"cat","description":"d"})", "invalid type: floating point `1000.5`, expected i32"},
      // The array form ending after `word`: `occurrence` takes 0, then `description` is missing.
      {R"([1000,"cat"])", "invalid length 3, expected struct Anchor with 4 elements"},
  });
}

}  // namespace
}  // namespace veltra::workflows
