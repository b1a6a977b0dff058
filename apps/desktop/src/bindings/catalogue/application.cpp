// The descriptors, JSON readers and writers of the catalogue group "application", compiled once for
// the whole application (application.hpp declares them to every other unit).
#include "bindings/catalogue/application.hpp"

namespace veltra {
VELTRA_CATALOGUE_APPLICATION(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
VELTRA_CATALOGUE_APPLICATION_UNION_ALTERNATIVES(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
