// The JSON descriptors of the types declared in reuse_estimate_records.hpp, built once for the whole program.
#include "veltra/workflows/summary/reuse_estimate_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::workflows::SummaryReuseEstimate)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::TranslationReuseEstimate)
