// The AI correction answer entry is declared in its header; this unit checks that the declaration
// compiles into a descriptor on its own.
#include "veltra/workflows/manuscript_change_record.hpp"

namespace veltra::workflows {

static_assert(core::DescribedRecord<ManuscriptChange>);

}  // namespace veltra::workflows
