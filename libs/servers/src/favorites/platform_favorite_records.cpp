// The JSON descriptors of the types declared in platform_favorite_records.hpp, built once for the whole program.
#include "veltra/servers/favorites/platform_favorite_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::servers::YoutubePlaylist)
VELTRA_INSTANTIATE_RECORD(veltra::servers::YoutubeVideo)
VELTRA_INSTANTIATE_RECORD(veltra::servers::BilibiliVideo)
VELTRA_INSTANTIATE_RECORD(veltra::servers::YoutubeVideoPage)
VELTRA_INSTANTIATE_RECORD(veltra::servers::BilibiliAccount)
VELTRA_INSTANTIATE_RECORD(veltra::servers::BilibiliFolder)
VELTRA_INSTANTIATE_RECORD(veltra::servers::BilibiliVideoPage)
VELTRA_INSTANTIATE_RECORD(veltra::servers::BilibiliSyncResult)
