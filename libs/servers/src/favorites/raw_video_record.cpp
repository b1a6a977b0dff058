// The Kuaishou favourite video record is declared in its header; this unit checks that the declaration
// compiles into a descriptor on its own.
#include "veltra/servers/favorites/raw_video_record.hpp"

namespace veltra::servers {

static_assert(base::DescribedRecord<RawVideo>);

}  // namespace veltra::servers

VELTRA_INSTANTIATE_RECORD(veltra::servers::RawVideo)
