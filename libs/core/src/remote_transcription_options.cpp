// Options of the hosted recogniser from stored or passed JSON values (remote_transcription_options.hpp).
#include "veltra/core/remote_transcription_options.hpp"

#include "veltra/core/json_reader.hpp"
#include "veltra/core/messages.hpp"

namespace veltra::core {

Result<RemoteTranscriptionOptions> parse_remote_transcription_options(const nlohmann::json* value) {
  if (value == nullptr || value->is_null()) return default_remote_transcription_options();
  JsonResult<RemoteTranscriptionOptions> options = read_record_from_value<RemoteTranscriptionOptions>(*value);
  if (!options) return fail(translate("rust.remote_transcription.invalid_options"));
  return std::move(*options);
}

}  // namespace veltra::core
