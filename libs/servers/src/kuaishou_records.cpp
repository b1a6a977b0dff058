// Kuaishou favourites page record (declared in its header; nothing to define yet beyond the library's
// translation unit).
#include "veltra/servers/kuaishou_records.hpp"
