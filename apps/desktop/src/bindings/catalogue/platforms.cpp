// The descriptors, JSON readers and writers of the catalogue group "platforms", compiled once for the
// whole application (platforms.hpp declares them to every other unit).
#include "bindings/catalogue/platforms.hpp"

namespace veltra {
VELTRA_CATALOGUE_PLATFORMS(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
