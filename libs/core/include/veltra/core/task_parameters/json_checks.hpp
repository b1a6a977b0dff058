// Small checks and filters over parsed JSON values that need no typed record: whether stored
// `url_processing` task parameters are complete enough to retry, the removal of keyframe selections
// from a summary's options before its shared key is built, and the public entries of the embedded
// environment file that the front end may see.
//
// Invariants: pure functions of their input; no logging, no allocation beyond the results.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "veltra/base/json/json_reader.hpp"

namespace veltra::core {

// True when the parsed parameters hold `workspaceId` as an integer within the signed 64-bit range,
// `url` as a string (empty allowed) and `action` as exactly "transcribe", "summarize" or "download".
// A failed parse, or a value that is not an object, gives false.
bool url_processing_parameters_complete(const base::JsonResult<nlohmann::json>& parsed);

// Removes, in place and keeping the order of the rest, every entry whose `section` is the string
// "identify_keyframes" (exact, case-sensitive). Entries that are not objects or lack such a string stay.
void drop_keyframe_selections(std::vector<nlohmann::json>& selections);

// The entries whose key starts with the 7 bytes "PUBLIC_" (case-sensitive), in the given order.
std::vector<std::pair<std::string, std::string>> public_env_entries(
    const std::vector<std::pair<std::string, std::string>>& entries);

}  // namespace veltra::core
