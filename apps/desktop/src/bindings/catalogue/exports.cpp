// The descriptors, JSON readers and writers of the catalogue group "exports", compiled once for the
// whole application (exports.hpp declares them to every other unit).
#include "bindings/catalogue/exports.hpp"

namespace veltra {
VELTRA_CATALOGUE_EXPORTS(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
