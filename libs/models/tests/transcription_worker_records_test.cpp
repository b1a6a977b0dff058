// The worker request read from a stream and the worker's event lines, the result event carrying a
// transcript document.
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "veltra/core/json_reader.hpp"
#include "veltra/models/transcription_worker_records.hpp"

namespace veltra::models {
namespace {

const std::string request_body =
    R"("audio_path":"/a.wav","model_path":"/m.gguf","backend":"cpu","language":"ja","use_gpu":false)";

core::JsonResult<CrispAsrWorkerRequest> read_request(const std::string& text) {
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
  auto again = read_request(core::write_json(full));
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
  auto progress = core::read_record_from_text<CrispAsrWorkerEvent>(R"({"type":"progress","value":50})");
  ASSERT_TRUE(progress);
  EXPECT_EQ(std::get<CrispAsrWorkerProgress>(progress->event).value, 50);

  auto result = core::read_record_from_text<CrispAsrWorkerEvent>(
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
    auto read = core::read_record_from_text<CrispAsrWorkerEvent>(c.text);
    ASSERT_FALSE(read) << c.text;
    EXPECT_EQ(read.error().message, c.error);
  }

  const CrispAsrWorkerEvent log{CrispAsrWorkerLog{"info", "loaded"}};
  EXPECT_EQ(core::write_json(log), R"({"type":"log","level":"info","message":"loaded"})");
  const CrispAsrWorkerEvent failed{CrispAsrWorkerResult{false, std::nullopt, "x"}};
  auto again = core::read_record_from_text<CrispAsrWorkerEvent>(core::write_json(failed));
  ASSERT_TRUE(again);
  EXPECT_EQ(*again, failed);
}

}  // namespace
}  // namespace veltra::models
