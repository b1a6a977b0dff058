// The catalogue group "platforms": platform accounts, folders, videos and favorites, QR and web
// logins. Lists the types for the front-end registration; each type's descriptor is built once, in
// the module that declares it.
#pragma once

#include "commands/command_records.hpp"
#include "veltra/core/config/youtube_session.hpp"
#include "veltra/models/favorites/favorite_records.hpp"
#include "veltra/models/favorites/xiaohongshu_favorite_records.hpp"
#include "veltra/servers/accounts/platform_account_records.hpp"
#include "veltra/servers/favorites/platform_favorite_records.hpp"
#include "veltra/workflows/tasks/task_queue_records.hpp"

// clang-format off
#define VELTRA_CATALOGUE_PLATFORMS(X) \
  X(record, servers::BilibiliAccount) \
  X(record, servers::BilibiliFolder) \
  X(record, servers::BilibiliVideo) \
  X(record, servers::BilibiliVideoPage) \
  X(record, servers::BilibiliSyncResult) \
  X(record, core::youtube::YoutubeAccount) \
  X(record, servers::YoutubePlaylist) \
  X(record, servers::YoutubeVideo) \
  X(record, servers::YoutubeVideoPage) \
  X(record, servers::XiaohongshuAccount) \
  X(record, models::XiaohongshuFolder) \
  X(record, models::XiaohongshuVideo) \
  X(record, models::XiaohongshuVideoPage) \
  X(record, desktop::commands::XiaohongshuLoginBounds) \
  X(record, models::XiaoyuzhouFavoriteEpisode) \
  X(record, models::XiaoyuzhouFavoritePage) \
  X(record, servers::FavoriteAccount) \
  X(record, servers::QrLogin) \
  X(record, servers::KuaishouFavoriteAccount) \
  X(record, models::KuaishouFavoriteVideo) \
  X(record, models::KuaishouFavoritePage) \
  X(record, workflows::FavoriteVideoState) \
  X(record, workflows::FavoriteEnqueueResult) \
  X(enumeration, servers::WebLoginPlatform) \
  X(record, desktop::commands::WebLoginBounds) \
  X(record, servers::LoginAccount)
// clang-format on

