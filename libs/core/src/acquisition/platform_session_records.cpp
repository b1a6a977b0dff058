// The JSON descriptors of the types declared in platform_session_records.hpp, built once for the whole program.
#include "veltra/core/acquisition/platform_session_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::Platform)
VELTRA_INSTANTIATE_RECORD(veltra::core::SessionCookie)
VELTRA_INSTANTIATE_RECORD(veltra::core::BilibiliSessionCookie)
