// Speaker diarization and the speaker database (see speaker_operations.hpp).
#include "speaker_operations.hpp"

#include <cmath>

#include "engine_error.hpp"

namespace tessary {
namespace {

constexpr double sample_rate = 16000.0;

}  // namespace

Json diarize(const Json& request, Payload& payload) {
  (void)require_model_file(request, "model");
  const std::vector<float> samples = request_pcm(request, payload);
  const double duration = static_cast<double>(samples.size()) / sample_rate;
  const auto segments = request.at("segments").get<std::vector<Json>>();
  for (const Json& segment : segments) {
    const double t0 = segment.at("t0").get<double>();
    const double t1 = segment.at("t1").get<double>();
    if (!std::isfinite(t0) || !std::isfinite(t1) || t0 < 0.0 || t1 < t0 || t1 > duration + 1.0) {
      fail("invalid_segment");
    }
  }
  if (segments.empty()) {
    return Json::array();
  }
  const std::int64_t threads = integer_or(request, "threads", 4);
  if (threads < 1 || threads > 1024) {
    fail("invalid_threads");
  }
  fail_backend_not_available("diarize");
}

Json speaker_db_load(const Json& request) {
  (void)required_string(request, "path");
  fail_backend_not_available("speaker_db");
}

Json speaker_db_enroll(const Json& request) {
  const auto embedding = request.at("embedding").get<std::vector<double>>();
  (void)required_string(request, "path");
  (void)required_string(request, "name");
  if (embedding.empty() || embedding.size() > 4096) {
    fail("invalid_embedding");
  }
  fail_backend_not_available("speaker_db");
}

}  // namespace tessary
