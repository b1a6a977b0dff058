// Kuaishou favourites page record (declared in its header; nothing to define yet beyond the library's
// translation unit).
#include "veltra/servers/favorites/kuaishou_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::servers::RemotePage)
