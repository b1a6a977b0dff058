// Accounts, folders, pages and login states of the video platforms as the catalogue and login
// commands return them, and the platforms whose login runs in a web login window.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"
#include "veltra/servers/platform_favorite_records.hpp"

namespace veltra::servers {

// A Bilibili account: its member id and name.
struct BilibiliAccount {
  std::string mid;
  std::string name;
};
constexpr auto describe_type(std::type_identity<BilibiliAccount>) {
  using namespace veltra::core;
  return record<BilibiliAccount>("BilibiliAccount")
      .fields(required_field("mid", &BilibiliAccount::mid),
              required_field("name", &BilibiliAccount::name));
}

// A Bilibili favourites folder with the number of its items.
struct BilibiliFolder {
  std::string id;
  std::string title;
  std::uint32_t media_count = 0;
};
constexpr auto describe_type(std::type_identity<BilibiliFolder>) {
  using namespace veltra::core;
  return record<BilibiliFolder>("BilibiliFolder")
      .fields(required_field("id", &BilibiliFolder::id),
              required_field("title", &BilibiliFolder::title),
              required_field("mediaCount", &BilibiliFolder::media_count));
}

// One page of a Bilibili folder's videos.
struct BilibiliVideoPage {
  std::vector<BilibiliVideo> videos;
  bool has_more = false;
  std::uint32_t total = 0;
};
constexpr auto describe_type(std::type_identity<BilibiliVideoPage>) {
  using namespace veltra::core;
  return record<BilibiliVideoPage>("BilibiliVideoPage")
      .fields(required_field("videos", &BilibiliVideoPage::videos),
              required_field("hasMore", &BilibiliVideoPage::has_more),
              required_field("total", &BilibiliVideoPage::total));
}

// The result of a Bilibili favourites sync: the ids of the videos that were added, and the video ids of each folder by folder id.
struct BilibiliSyncResult {
  std::vector<std::string> added_video_ids;
  std::map<std::string, std::vector<std::string>> video_ids_by_folder;
};
constexpr auto describe_type(std::type_identity<BilibiliSyncResult>) {
  using namespace veltra::core;
  return record<BilibiliSyncResult>("BilibiliSyncResult")
      .fields(required_field("addedVideoIds", &BilibiliSyncResult::added_video_ids),
              required_field("videoIdsByFolder", &BilibiliSyncResult::video_ids_by_folder));
}

// One page of a playlist's videos.
struct YoutubeVideoPage {
  std::vector<YoutubeVideo> videos;
  std::uint32_t total = 0;
  bool has_more = false;
};
constexpr auto describe_type(std::type_identity<YoutubeVideoPage>) {
  using namespace veltra::core;
  return record<YoutubeVideoPage>("YoutubeVideoPage")
      .fields(required_field("videos", &YoutubeVideoPage::videos),
              required_field("total", &YoutubeVideoPage::total),
              required_field("hasMore", &YoutubeVideoPage::has_more));
}

// A Xiaohongshu account: its user id and name.
struct XiaohongshuAccount {
  std::string user_id;
  std::string name;
};
constexpr auto describe_type(std::type_identity<XiaohongshuAccount>) {
  using namespace veltra::core;
  return record<XiaohongshuAccount>("XiaohongshuAccount")
      .fields(required_field("userId", &XiaohongshuAccount::user_id),
              required_field("name", &XiaohongshuAccount::name));
}

// The Xiaoyuzhou account: its id and, where known, its name.
struct FavoriteAccount {
  std::string id;
  std::optional<std::string> name;
};
constexpr auto describe_type(std::type_identity<FavoriteAccount>) {
  using namespace veltra::core;
  return record<FavoriteAccount>("FavoriteAccount")
      .fields(required_field("id", &FavoriteAccount::id),
              required_field("name", &FavoriteAccount::name));
}

// A QR-code login to Xiaoyuzhou that has been begun: the handle of the login and the QR image.
struct QrLogin {
  std::string handle;
  std::string image;
};
constexpr auto describe_type(std::type_identity<QrLogin>) {
  using namespace veltra::core;
  return record<QrLogin>("QrLogin")
      .fields(required_field("handle", &QrLogin::handle),
              required_field("image", &QrLogin::image));
}

// The Kuaishou account: its id and, where known, its name.
struct KuaishouFavoriteAccount {
  std::string id;
  std::optional<std::string> name;
};
constexpr auto describe_type(std::type_identity<KuaishouFavoriteAccount>) {
  using namespace veltra::core;
  return record<KuaishouFavoriteAccount>("KuaishouFavoriteAccount")
      .fields(required_field("id", &KuaishouFavoriteAccount::id),
              required_field("name", &KuaishouFavoriteAccount::name));
}

// A platform whose login runs in a web login window.
enum class WebLoginPlatform : std::uint8_t { bilibili, douyin, kuaishou };
constexpr auto describe_type(std::type_identity<WebLoginPlatform>) {
  using namespace veltra::core;
  using E = WebLoginPlatform;
  return enumeration<E>("WebLoginPlatform").variants({{E::bilibili, "bilibili"}, {E::douyin, "douyin"}, {E::kuaishou, "kuaishou"}});
}

// Whether a platform login is active, with the account name where known.
struct LoginAccount {
  bool logged_in = false;
  std::optional<std::string> name;
};
constexpr auto describe_type(std::type_identity<LoginAccount>) {
  using namespace veltra::core;
  return record<LoginAccount>("LoginAccount")
      .fields(required_field("loggedIn", &LoginAccount::logged_in),
              required_field("name", &LoginAccount::name));
}

}  // namespace veltra::servers
