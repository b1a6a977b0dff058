// The request of the single submission path: a video link with what to do with it (`Submission`), and
// the typed processing options that the desktop front end sends beside it (`DesktopSubmissionOptions`).
// Both are read from the parsed arguments of `submit_video_link`; the command-line program and the
// browser extension hand the same `Submission` to the same path.
//
// Invariants: both records refuse unknown keys ("unknown field `<key>`, expected ..."), at the first
// one met; they are read with the strict rules. The record itself accepts any texts: the submission
// path checks `action`, `transcription` and `requestId` afterwards (`check_submission`).
#pragma once

#include <optional>
#include <string>

#include "veltra/base/json/record.hpp"
#include "veltra/core/remote_transcription/remote_transcription_options.hpp"
#include "veltra/base/errors/result.hpp"
#include "veltra/models/video_notes/video_summary_options.hpp"

namespace veltra::workflows {

// One video link to process.
struct Submission {
  std::string url;
  std::string action;         // "transcribe", "summarize" or "download" once checked
  std::string transcription;  // "auto", "local" or "remote" once checked
  bool allow_paid = false;     // the caller's consent to actions that may incur charges
  std::optional<std::string> request_id;  // the caller's idempotency key
  bool operator==(const Submission&) const = default;
};
constexpr auto describe_type(std::type_identity<Submission>) {
  using namespace veltra::base;
  return record<Submission>("Submission")
      .fields(required_field("url", &Submission::url), required_field("action", &Submission::action),
              required_field("transcription", &Submission::transcription),
              required_field("allowPaid", &Submission::allow_paid),
              optional_field("requestId", &Submission::request_id))
      .reject_unknown_keys()
      .read_rules(strict_read_rules);
}

// The desktop front end's processing options of a submission.
struct DesktopSubmissionOptions {
  std::optional<core::RemoteTranscriptionOptions> remote_transcription;
  std::optional<models::VideoSummaryOptions> summary;
  bool operator==(const DesktopSubmissionOptions&) const = default;
};
constexpr auto describe_type(std::type_identity<DesktopSubmissionOptions>) {
  using namespace veltra::base;
  return record<DesktopSubmissionOptions>("DesktopSubmissionOptions")
      .fields(optional_field("remoteTranscription", &DesktopSubmissionOptions::remote_transcription),
              optional_field("summary", &DesktopSubmissionOptions::summary))
      .reject_unknown_keys()
      .read_rules(strict_read_rules);
}

// The submission path's check of a read `Submission`: `action` one of "transcribe", "summarize",
// "download"; `transcription` one of "auto", "local", "remote"; a `requestId`, when given, of 1 to 128
// bytes without control characters (no code point below 32, none from 127 to 159). Anything else
// fails with the code INVALID_ARGUMENT and a detail naming the field.
base::Result<void> check_submission(const Submission& submission);

}  // namespace veltra::workflows

// Built once, in src/submission/submission_records.cpp.
VELTRA_EXTERN_RECORD(veltra::workflows::Submission)
VELTRA_EXTERN_RECORD(veltra::workflows::DesktopSubmissionOptions)
