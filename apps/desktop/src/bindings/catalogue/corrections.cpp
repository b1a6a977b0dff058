// The descriptors, JSON readers and writers of the catalogue group "corrections", compiled once for
// the whole application (corrections.hpp declares them to every other unit).
#include "bindings/catalogue/corrections.hpp"

namespace veltra {
VELTRA_CATALOGUE_CORRECTIONS(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
