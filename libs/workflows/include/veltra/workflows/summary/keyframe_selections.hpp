// The removal of keyframe selections from a summary's section options before the summary's shared key
// is built: choosing keyframes does not change the shared summary.
//
// Invariants: works in place on parsed JSON values; no logging.
#pragma once

#include <vector>

#include <nlohmann/json.hpp>

namespace veltra::workflows {

// Removes, in place and keeping the order of the rest, every entry whose `section` is the string
// "identify_keyframes" (exact, case-sensitive). Entries that are not objects or lack such a string stay.
void drop_keyframe_selections(std::vector<nlohmann::json>& selections);

}  // namespace veltra::workflows
