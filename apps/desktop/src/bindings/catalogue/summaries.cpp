// The descriptors, JSON readers and writers of the catalogue group "summaries", compiled once for the
// whole application (summaries.hpp declares them to every other unit).
#include "bindings/catalogue/summaries.hpp"

namespace veltra {
VELTRA_CATALOGUE_SUMMARIES(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
