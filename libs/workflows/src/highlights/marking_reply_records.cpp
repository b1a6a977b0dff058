// The JSON descriptors of the types declared in marking_reply_records.hpp, built once for the whole program.
#include "veltra/workflows/highlights/marking_reply_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::workflows::Highlight)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::Anchor)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::Response)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::Selection)
