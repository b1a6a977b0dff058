// The JSON descriptors of the types declared in platform_account_records.hpp, built once for the whole program.
#include "veltra/servers/accounts/platform_account_records.hpp"

VELTRA_INSTANTIATE_RECORD(veltra::servers::XiaohongshuAccount)
VELTRA_INSTANTIATE_RECORD(veltra::servers::KuaishouFavoriteAccount)
VELTRA_INSTANTIATE_RECORD(veltra::servers::FavoriteAccount)
VELTRA_INSTANTIATE_RECORD(veltra::servers::QrLogin)
VELTRA_INSTANTIATE_RECORD(veltra::servers::LoginAccount)
VELTRA_INSTANTIATE_ENUMERATION(veltra::servers::WebLoginPlatform)
