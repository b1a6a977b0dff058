// The JSON descriptors of the types declared in video_source_records.hpp, built once for the whole program.
#include "veltra/core/acquisition/video_source_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::VideoSource)
