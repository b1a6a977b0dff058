// The JSON descriptors of the types declared in export_frame_request.hpp, built once for the whole program.
#include "veltra/core/export/export_frame_request.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::ExportVideoFrameRequest)
