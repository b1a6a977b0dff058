// The JSON descriptors of the types declared in dazozo_hotword.hpp, built once for the whole program.
#include "veltra/core/recognition/dazozo_hotword.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::core::DazozoHotword)
