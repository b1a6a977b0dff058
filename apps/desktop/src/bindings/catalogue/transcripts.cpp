// The descriptors, JSON readers and writers of the catalogue group "transcripts", compiled once for
// the whole application (transcripts.hpp declares them to every other unit).
#include "bindings/catalogue/transcripts.hpp"

namespace veltra {
VELTRA_CATALOGUE_TRANSCRIPTS(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
