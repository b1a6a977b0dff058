// The protocol records of the speech-recognition worker (the application started as a child with the
// argument `crispasr-worker`): the one request it reads from its standard input, and the event lines it
// writes to its standard output (progress, log, result), the result carrying the transcript document.
//
// Invariants: request keys are snake_case, event keys as written below; unknown keys are skipped; an
// event's `type` names one of "progress", "log", "result" and any other text is refused. The writer
// puts `type` first, then the event's fields in declaration order. The records live beside the
// transcript document because the result event holds one.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/json/record.hpp"
#include "veltra/models/transcripts/transcript_document.hpp"

namespace veltra::core {

// The request of one recognition job.
struct CrispAsrWorkerRequest {
  std::optional<std::string> ui_language;
  std::map<std::string, std::string> language_alignment_models;
  std::string audio_path;
  std::string model_path;
  std::optional<std::string> alignment_model_path;
  std::string backend;
  std::string language;
  bool use_gpu = false;
  std::vector<std::string> hotwords;
  std::optional<std::vector<models::VadSegment>> vad_segments;
  bool operator==(const CrispAsrWorkerRequest&) const = default;
};
constexpr auto describe_type(std::type_identity<CrispAsrWorkerRequest>) {
  using namespace veltra::base;
  using R = CrispAsrWorkerRequest;
  return record<R>("CrispAsrWorkerRequest")
      .fields(defaulted_field("ui_language", &R::ui_language),
              defaulted_field("language_alignment_models", &R::language_alignment_models),
              required_field("audio_path", &R::audio_path), required_field("model_path", &R::model_path),
              optional_field("alignment_model_path", &R::alignment_model_path),
              required_field("backend", &R::backend), required_field("language", &R::language),
              required_field("use_gpu", &R::use_gpu), required_field("hotwords", &R::hotwords),
              defaulted_field("vad_segments", &R::vad_segments));
}

// Reads the worker's whole standard input as its request; only whitespace may surround it.
base::JsonResult<CrispAsrWorkerRequest> read_worker_request(std::istream& in);

// What the worker prints before it ends with exit status 2 when its request does not read:
// "解析 TAM-ASR worker 请求失败：" followed by the error with its position.
std::string worker_request_failure_message(const base::JsonReadError& error);

// Progress of the job in percent.
struct CrispAsrWorkerProgress {
  std::int32_t value = 0;
  bool operator==(const CrispAsrWorkerProgress&) const = default;
};
constexpr auto describe_type(std::type_identity<CrispAsrWorkerProgress>) {
  using namespace veltra::base;
  return record<CrispAsrWorkerProgress>("CrispAsrWorkerProgress")
      .fields(required_field("value", &CrispAsrWorkerProgress::value));
}

// One log line of the worker.
struct CrispAsrWorkerLog {
  std::string level;
  std::string message;
  bool operator==(const CrispAsrWorkerLog&) const = default;
};
constexpr auto describe_type(std::type_identity<CrispAsrWorkerLog>) {
  using namespace veltra::base;
  return record<CrispAsrWorkerLog>("CrispAsrWorkerLog")
      .fields(required_field("level", &CrispAsrWorkerLog::level),
              required_field("message", &CrispAsrWorkerLog::message));
}

// The final result of the job: the document on success, the error text on failure.
struct CrispAsrWorkerResult {
  bool ok = false;
  std::optional<models::Transcript> transcript;
  std::optional<std::string> error;
  bool operator==(const CrispAsrWorkerResult&) const = default;
};
constexpr auto describe_type(std::type_identity<CrispAsrWorkerResult>) {
  using namespace veltra::base;
  return record<CrispAsrWorkerResult>("CrispAsrWorkerResult")
      .fields(required_field("ok", &CrispAsrWorkerResult::ok),
              optional_field("transcript", &CrispAsrWorkerResult::transcript),
              optional_field("error", &CrispAsrWorkerResult::error));
}

// One event line of the worker, tagged by `type`.
struct CrispAsrWorkerEvent {
  std::variant<CrispAsrWorkerProgress, CrispAsrWorkerLog, CrispAsrWorkerResult> event;
  bool operator==(const CrispAsrWorkerEvent&) const = default;
};
constexpr auto describe_type(std::type_identity<CrispAsrWorkerEvent>) {
  return base::internally_tagged("CrispAsrWorkerEvent", &CrispAsrWorkerEvent::event, "type",
                                 {"progress", "log", "result"});
}

}  // namespace veltra::core

// Built once, in src/recognition/transcription_worker_records.cpp.
VELTRA_EXTERN_RECORD(veltra::core::CrispAsrWorkerRequest)
VELTRA_EXTERN_RECORD(veltra::core::CrispAsrWorkerProgress)
VELTRA_EXTERN_RECORD(veltra::core::CrispAsrWorkerLog)
VELTRA_EXTERN_RECORD(veltra::core::CrispAsrWorkerResult)
VELTRA_EXTERN_UNION(veltra::core::CrispAsrWorkerEvent)
