// The bare error code of the shared-summary path of AI summary: the whole error text, with no detail
// after it.
#pragma once

#include <string_view>

#include "veltra/base/errors/result.hpp"

namespace veltra::workflows {

inline constexpr std::string_view summary_cache_miss_code = "SUMMARY_CACHE_MISS";

// The shared-summary path found no shared summary.
base::Error summary_cache_miss();

}  // namespace veltra::workflows
