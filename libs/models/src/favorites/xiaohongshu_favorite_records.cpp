// The JSON descriptors of the types declared in xiaohongshu_favorite_records.hpp, built once for the whole program.
#include "veltra/models/favorites/xiaohongshu_favorite_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::models::XiaohongshuVideo)
VELTRA_INSTANTIATE_RECORD(veltra::models::XiaohongshuFolder)
VELTRA_INSTANTIATE_RECORD(veltra::models::XiaohongshuVideoPage)
