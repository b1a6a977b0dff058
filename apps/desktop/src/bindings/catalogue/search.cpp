// The descriptors, JSON readers and writers of the catalogue group "search", compiled once for the
// whole application (search.hpp declares them to every other unit).
#include "bindings/catalogue/search.hpp"

namespace veltra {
VELTRA_CATALOGUE_SEARCH(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
