// The submission path's check of a submission's fixed texts.
#include "veltra/workflows/submission/submission_records.hpp"

#include <array>
#include <algorithm>
#include <string_view>

#include "veltra/base/text/unicode.hpp"

namespace veltra::workflows {

namespace {

constexpr std::array<std::string_view, 3> kActions{"transcribe", "summarize", "download"};
constexpr std::array<std::string_view, 3> kTranscriptions{"auto", "local", "remote"};
constexpr std::size_t kMaxRequestIdBytes = 128;

bool is_one_of(std::string_view text, const std::array<std::string_view, 3>& names) {
  return std::find(names.begin(), names.end(), text) != names.end();
}

bool is_control(char32_t c) { return c < 32 || (c >= 127 && c <= 159); }

}  // namespace

base::Result<void> check_submission(const Submission& submission) {
  if (!is_one_of(submission.action, kActions)) {
    return base::fail_code("INVALID_ARGUMENT", "action must be transcribe, summarize or download");
  }
  if (!is_one_of(submission.transcription, kTranscriptions)) {
    return base::fail_code("INVALID_ARGUMENT", "transcription must be auto, local or remote");
  }
  if (submission.request_id) {
    const std::string& id = *submission.request_id;
    if (id.empty() || id.size() > kMaxRequestIdBytes) {
      return base::fail_code("INVALID_ARGUMENT", "requestId must be 1 to 128 bytes");
    }
    if (!base::is_valid_utf8(id)) return base::fail_code("INVALID_ARGUMENT", "requestId is not valid UTF-8");
    const std::u32string scalars = base::decode_utf8(id);
    if (std::any_of(scalars.begin(), scalars.end(), is_control)) {
      return base::fail_code("INVALID_ARGUMENT", "requestId must not contain control characters");
    }
  }
  return {};
}

}  // namespace veltra::workflows

VELTRA_INSTANTIATE_RECORD(veltra::workflows::Submission)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::DesktopSubmissionOptions)
