// Options of the hosted recogniser from stored or passed JSON values (remote_transcription_options.hpp).
#include "veltra/core/remote_transcription/remote_transcription_options.hpp"

#include "veltra/base/json/json_reader.hpp"
#include "veltra/base/i18n/messages.hpp"

namespace veltra::core {

base::Result<RemoteTranscriptionOptions> parse_remote_transcription_options(const nlohmann::json* value) {
  if (value == nullptr || value->is_null()) return default_remote_transcription_options();
  base::JsonResult<RemoteTranscriptionOptions> options = base::read_record_from_value<RemoteTranscriptionOptions>(*value);
  if (!options) return base::fail(base::translate("rust.remote_transcription.invalid_options"));
  return std::move(*options);
}

}  // namespace veltra::core

VELTRA_INSTANTIATE_RECORD(veltra::core::RemoteTranscriptionOptions)
