// The options of a transcription by the hosted recogniser, as the configuration store, the processing
// options, the remote transcription task's parameters and the front end carry them.
//
// Invariants: the reader checks value types only (an empty language, a line length of 0 or a start
// after the end are read as they stand: the remote transcription checks them before it runs). Where no
// options are given, the default record applies: "auto", 25, hotwords on, speakers off, no range.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "veltra/base/json/record.hpp"
#include "veltra/base/errors/result.hpp"

namespace veltra::core {

struct RemoteTranscriptionOptions {
  std::string language = "auto";
  std::uint32_t max_line_length = 25;
  bool hotwords_enabled = true;
  bool recognize_speakers = false;
  std::optional<double> start_time;
  std::optional<double> end_time;
  bool operator==(const RemoteTranscriptionOptions&) const = default;
};
constexpr auto describe_type(std::type_identity<RemoteTranscriptionOptions>) {
  return base::record<RemoteTranscriptionOptions>("RemoteTranscriptionOptions")
      .fields(base::required_field("language", &RemoteTranscriptionOptions::language),
              base::required_field("maxLineLength", &RemoteTranscriptionOptions::max_line_length),
              base::required_field("hotwordsEnabled", &RemoteTranscriptionOptions::hotwords_enabled),
              base::required_field("recognizeSpeakers", &RemoteTranscriptionOptions::recognize_speakers),
              base::optional_field("startTime", &RemoteTranscriptionOptions::start_time),
              base::optional_field("endTime", &RemoteTranscriptionOptions::end_time));
}

// The options used where none are given: language "auto", 25 per line, hotwords on, speakers off.
inline RemoteTranscriptionOptions default_remote_transcription_options() { return {}; }

// Options from a configuration-store value or the processing options: nothing or null gives the
// default record; any other value is read as the record. A value that does not read fails with the
// localised `rust.remote_transcription.invalid_options` (the reader's own text is not shown).
base::Result<RemoteTranscriptionOptions> parse_remote_transcription_options(const nlohmann::json* value);

}  // namespace veltra::core

// Built once, in src/remote_transcription/remote_transcription_options.cpp.
VELTRA_EXTERN_RECORD(veltra::core::RemoteTranscriptionOptions)
