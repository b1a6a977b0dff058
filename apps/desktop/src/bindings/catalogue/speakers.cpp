// The descriptors, JSON readers and writers of the catalogue group "speakers", compiled once for the
// whole application (speakers.hpp declares them to every other unit).
#include "bindings/catalogue/speakers.hpp"

namespace veltra {
VELTRA_CATALOGUE_SPEAKERS(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
