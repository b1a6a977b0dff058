// The descriptors, JSON readers and writers of the catalogue group "tasks", compiled once for the
// whole application (tasks.hpp declares them to every other unit). The options that submissions and
// media processing requests hold are compiled by their own groups.
#include "bindings/catalogue/tasks.hpp"

#include "bindings/catalogue/speakers.hpp"
#include "bindings/catalogue/summaries.hpp"

namespace veltra {
VELTRA_CATALOGUE_TASKS(VELTRA_DEFINE_DESCRIPTOR_INSTANCE)
}  // namespace veltra
