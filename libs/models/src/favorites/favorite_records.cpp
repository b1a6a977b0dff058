// The JSON descriptors of the types declared in favorite_records.hpp, built once for the whole program.
#include "veltra/models/favorites/favorite_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::models::KuaishouFavoriteVideo)
VELTRA_INSTANTIATE_RECORD(veltra::models::XiaoyuzhouFavoriteEpisode)
VELTRA_INSTANTIATE_RECORD(veltra::models::KuaishouFavoritePage)
VELTRA_INSTANTIATE_RECORD(veltra::models::XiaoyuzhouFavoritePage)
