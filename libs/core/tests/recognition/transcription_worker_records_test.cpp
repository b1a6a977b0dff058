// The worker request read from a stream and the worker's event lines, the result event carrying a
// transcript document.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/test_support/record_compact_form.hpp"
#include "veltra/base/json/json_reader.hpp"
#include "veltra/core/recognition/transcription_worker_records.hpp"

namespace veltra::core {
namespace {

using models::VadSegment;

const std::string request_body =
    R"("audio_path":"/a.wav","model_path":"/m.gguf","backend":"cpu","language":"ja","use_gpu":false)";

base::JsonResult<CrispAsrWorkerRequest> read_request(const std::string& text) {
  std::istringstream in(text);
  return read_worker_request(in);
}

TEST(TranscriptionWorkerRecords, RequestDefaultsAndRoundTrip) {
  auto read = read_request("{" + request_body + R"(,"hotwords":[],"ui_language":null,)"
                           R"("language_alignment_models":{"ja":"a","ja":"b"}})" + "\n");
  ASSERT_TRUE(read) << read.error().text();
  EXPECT_FALSE(read->ui_language);
  EXPECT_FALSE(read->vad_segments);
  EXPECT_FALSE(read->alignment_model_path);
  EXPECT_EQ(read->language_alignment_models.at("ja"), "b");
  EXPECT_TRUE(read->hotwords.empty());

  CrispAsrWorkerRequest full = *read;
  full.vad_segments = std::vector<VadSegment>{{0.0, 2.5}};
  full.alignment_model_path = "/align";
  auto again = read_request(base::write_json(full));
  ASSERT_TRUE(again) << again.error().text();
  EXPECT_EQ(*again, full);
}

TEST(TranscriptionWorkerRecords, RequestErrors) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {"{" + request_body + "}", "missing field `hotwords` at line 1 column 94"},
      {"{" + request_body + R"(,"hotwords":[]})" + "\n{}", "trailing characters at line 2 column 1"},
      {R"({"audio_path":"a","model_path":"m","backend":"b","language":"l","use_gpu":"yes","hotwords":[]})",
       "invalid type: string \"yes\", expected a boolean at line 1 column 79"},
      {R"([null,{},"a","m"])", "invalid length 4, expected struct CrispAsrWorkerRequest with 10 elements at line 1 column 17"},
  };
  for (const Case& c : cases) {
    auto read = read_request(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().text(), c.error);
  }
  auto failed = read_request("");
  ASSERT_FALSE(failed);
  EXPECT_EQ(worker_request_failure_message(failed.error()),
            "解析 TAM-ASR worker 请求失败：EOF while parsing a value at line 1 column 0");

  auto nine = read_request(R"([null,{},"a","m",null,"cpu","ja",true,["x"]])");
  ASSERT_TRUE(nine) << nine.error().text();
  EXPECT_FALSE(nine->vad_segments);
  auto empty_vad = read_request("{" + request_body + R"(,"hotwords":[],"vad_segments":[]})");
  ASSERT_TRUE(empty_vad && empty_vad->vad_segments);
  EXPECT_TRUE(empty_vad->vad_segments->empty());
}

TEST(TranscriptionWorkerRecords, EventLines) {
  auto progress = base::read_record_from_text<CrispAsrWorkerEvent>(R"({"type":"progress","value":50})");
  ASSERT_TRUE(progress);
  EXPECT_EQ(std::get<CrispAsrWorkerProgress>(progress->event).value, 50);

  auto result = base::read_record_from_text<CrispAsrWorkerEvent>(
      R"({"ok":true,"transcript":{"processingTimeSec":3,"segments":[],"speakers":[]},"type":"result"})");
  ASSERT_TRUE(result) << result.error().text();
  const auto& r = std::get<CrispAsrWorkerResult>(result->event);
  ASSERT_TRUE(r.transcript);
  EXPECT_EQ(r.transcript->processing_time_sec, 3u);

  struct Case {
    std::string text;
    std::string error;
  };
  const std::vector<Case> cases = {
      {R"({"type":"progress","value":50.0})", "invalid type: floating point `50.0`, expected i32"},
      {R"({"type":"result","error":"x"})", "missing field `ok`"},
      {R"({"type":"done"})", "unknown variant `done`, expected one of `progress`, `log`, `result`"},
      {R"({"value":1})", "missing field `type`"},
  };
  for (const Case& c : cases) {
    auto read = base::read_record_from_text<CrispAsrWorkerEvent>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.error);
  }

  const CrispAsrWorkerEvent log{CrispAsrWorkerLog{"info", "loaded"}};
  EXPECT_EQ(base::write_json(log), R"({"type":"log","level":"info","message":"loaded"})");
  const CrispAsrWorkerEvent failed{CrispAsrWorkerResult{false, std::nullopt, "x"}};
  auto again = base::read_record_from_text<CrispAsrWorkerEvent>(base::write_json(failed));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, failed);
}

TEST(TranscriptionWorkerRecords, EveryRecordHasItsWireShape) {
  using base::testing::compact_form;
  EXPECT_EQ(compact_form(base::record_descriptor<CrispAsrWorkerRequest>()), "CrispAsrWorkerRequest{ui_language:string?=, language_alignment_models:map<string>=, audio_path:string!, model_path:string!, alignment_model_path:string??, backend:string!, language:string!, use_gpu:bool!, hotwords:[string]!, vad_segments:[VadSegment]?=}");
  EXPECT_EQ(compact_form(base::record_descriptor<CrispAsrWorkerProgress>()), "CrispAsrWorkerProgress{value:i32!}");
  EXPECT_EQ(compact_form(base::record_descriptor<CrispAsrWorkerLog>()), "CrispAsrWorkerLog{level:string!, message:string!}");
  EXPECT_EQ(compact_form(base::record_descriptor<CrispAsrWorkerResult>()), "CrispAsrWorkerResult{ok:bool!, transcript:Transcript??, error:string??}");

  const base::UnionDescriptor& event = base::union_descriptor<CrispAsrWorkerEvent>();
  EXPECT_EQ(event.name, "CrispAsrWorkerEvent");
  EXPECT_EQ(event.tag_key, "type");
  ASSERT_EQ(event.variants.size(), 3u);
  EXPECT_EQ(event.variants[0].name, "progress");
  EXPECT_EQ(event.variants[1].name, "log");
  EXPECT_EQ(event.variants[2].name, "result");
}

}  // namespace
}  // namespace veltra::core
