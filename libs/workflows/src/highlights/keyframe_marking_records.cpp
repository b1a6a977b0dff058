// The JSON descriptors of the types declared in keyframe_marking_records.hpp, built once for the whole program.
#include "veltra/workflows/highlights/keyframe_marking_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::workflows::identify_keyframes::Chapter)
VELTRA_INSTANTIATE_RECORD(veltra::workflows::identify_keyframes::Parameters)
