// The descriptors, JSON readers and writers of the catalogue group "workspaces", compiled once for the
// whole application (workspaces.hpp declares them to every other unit).
#include "bindings/catalogue/workspaces.hpp"

namespace veltra {
VELTRA_CATALOGUE_WORKSPACES(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
