// Constructor of the shared-summary error code.
#include "veltra/workflows/summary/summary_errors.hpp"

namespace veltra::workflows {

base::Error summary_cache_miss() { return base::error_from_message(summary_cache_miss_code); }

}  // namespace veltra::workflows
