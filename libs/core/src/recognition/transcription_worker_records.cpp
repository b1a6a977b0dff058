// Entries of the worker protocol that go beyond the declarations: reading the request from a stream and
// the worker's failure text.
#include "veltra/core/recognition/transcription_worker_records.hpp"

namespace veltra::core {

base::JsonResult<CrispAsrWorkerRequest> read_worker_request(std::istream& in) {
  return base::read_record_from_stream<CrispAsrWorkerRequest>(in);
}

std::string worker_request_failure_message(const base::JsonReadError& error) {
  return "解析 TAM-ASR worker 请求失败：" + error.text();
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::CrispAsrWorkerRequest)
VELTRA_INSTANTIATE_RECORD(veltra::core::CrispAsrWorkerProgress)
VELTRA_INSTANTIATE_RECORD(veltra::core::CrispAsrWorkerLog)
VELTRA_INSTANTIATE_RECORD(veltra::core::CrispAsrWorkerResult)
VELTRA_INSTANTIATE_UNION(veltra::core::CrispAsrWorkerEvent)
