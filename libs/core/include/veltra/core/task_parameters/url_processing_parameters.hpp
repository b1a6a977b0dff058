// Whether the stored parameters of a `url_processing` task are complete enough to retry the task,
// judged on the parsed JSON value alone (no typed record is read).
//
// Invariants: a pure function of its input; no logging.
#pragma once

#include <nlohmann/json.hpp>

#include "veltra/base/json/json_reader.hpp"

namespace veltra::core {

// True when the parsed parameters hold `workspaceId` as an integer within the signed 64-bit range,
// `url` as a string (empty allowed) and `action` as exactly "transcribe", "summarize" or "download".
// A failed parse, or a value that is not an object, gives false.
bool url_processing_parameters_complete(const base::JsonResult<nlohmann::json>& parsed);

}  // namespace veltra::core
