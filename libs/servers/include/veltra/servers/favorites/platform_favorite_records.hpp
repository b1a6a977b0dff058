// The YouTube and Bilibili catalogue records: a YouTube playlist with its item count (`data_json` of a
// `favorite_folders` row) and one favourite video of a YouTube playlist or a Bilibili folder
// (`data_json` of a `favorite_videos` row), which also reach the front end in pages. The connected
// YouTube account belongs to the YouTube session file and is declared with it.
//
// Invariants: unknown keys are skipped (a synchronised YouTube video's `syncPosition` among them); the
// stored videos hold all seven keys, an absent `cover` or `favoritedAt` as null. `favoritedAt` is
// seconds since 1970-01-01 UTC as a 64-bit float.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::servers {

struct YoutubePlaylist {
  std::string id;
  std::string title;
  std::uint32_t media_count = 0;
  bool operator==(const YoutubePlaylist&) const = default;
};
constexpr auto describe_type(std::type_identity<YoutubePlaylist>) {
  using namespace veltra::base;
  return record<YoutubePlaylist>("YoutubePlaylist")
      .fields(required_field("id", &YoutubePlaylist::id), required_field("title", &YoutubePlaylist::title),
              required_field("mediaCount", &YoutubePlaylist::media_count));
}

struct YoutubeVideo {
  std::string video_id;
  std::string title;
  std::string owner;
  std::optional<std::string> cover;
  std::uint32_t duration = 0;
  std::optional<double> favorited_at;
  bool available = false;
  bool operator==(const YoutubeVideo&) const = default;
};
constexpr auto describe_type(std::type_identity<YoutubeVideo>) {
  using namespace veltra::base;
  using V = YoutubeVideo;
  return record<V>("YoutubeVideo")
      .fields(required_field("videoId", &V::video_id), required_field("title", &V::title),
              required_field("owner", &V::owner), optional_field("cover", &V::cover),
              required_field("duration", &V::duration), optional_field("favoritedAt", &V::favorited_at),
              required_field("available", &V::available));
}

struct BilibiliVideo {
  std::optional<std::string> cover;
  std::string bvid;
  std::string title;
  std::string owner;
  std::uint32_t duration = 0;
  std::optional<double> favorited_at;
  bool available = false;
  bool operator==(const BilibiliVideo&) const = default;
};
constexpr auto describe_type(std::type_identity<BilibiliVideo>) {
  using namespace veltra::base;
  using V = BilibiliVideo;
  return record<V>("BilibiliVideo")
      .fields(optional_field("cover", &V::cover), required_field("bvid", &V::bvid), required_field("title", &V::title),
              required_field("owner", &V::owner), required_field("duration", &V::duration),
              optional_field("favoritedAt", &V::favorited_at), required_field("available", &V::available));
}

// One page of a playlist's videos.
struct YoutubeVideoPage {
  std::vector<YoutubeVideo> videos;
  std::uint32_t total = 0;
  bool has_more = false;
  bool operator==(const YoutubeVideoPage&) const = default;
};
constexpr auto describe_type(std::type_identity<YoutubeVideoPage>) {
  using namespace veltra::base;
  using R = YoutubeVideoPage;
  return record<R>("YoutubeVideoPage")
      .fields(required_field("videos", &R::videos),
              required_field("total", &R::total),
              required_field("hasMore", &R::has_more));
}

// A Bilibili account: its member id and name.
struct BilibiliAccount {
  std::string mid;
  std::string name;
  bool operator==(const BilibiliAccount&) const = default;
};
constexpr auto describe_type(std::type_identity<BilibiliAccount>) {
  using namespace veltra::base;
  using R = BilibiliAccount;
  return record<R>("BilibiliAccount")
      .fields(required_field("mid", &R::mid),
              required_field("name", &R::name));
}

// A Bilibili favourites folder with the number of its items.
struct BilibiliFolder {
  std::string id;
  std::string title;
  std::uint32_t media_count = 0;
  bool operator==(const BilibiliFolder&) const = default;
};
constexpr auto describe_type(std::type_identity<BilibiliFolder>) {
  using namespace veltra::base;
  using R = BilibiliFolder;
  return record<R>("BilibiliFolder")
      .fields(required_field("id", &R::id),
              required_field("title", &R::title),
              required_field("mediaCount", &R::media_count));
}

// One page of a Bilibili folder's videos.
struct BilibiliVideoPage {
  std::vector<BilibiliVideo> videos;
  bool has_more = false;
  std::uint32_t total = 0;
  bool operator==(const BilibiliVideoPage&) const = default;
};
constexpr auto describe_type(std::type_identity<BilibiliVideoPage>) {
  using namespace veltra::base;
  using R = BilibiliVideoPage;
  return record<R>("BilibiliVideoPage")
      .fields(required_field("videos", &R::videos),
              required_field("hasMore", &R::has_more),
              required_field("total", &R::total));
}

// The result of a Bilibili favourites sync: the added video ids, and the video ids of each folder.
struct BilibiliSyncResult {
  std::vector<std::string> added_video_ids;
  std::map<std::string, std::vector<std::string>> video_ids_by_folder;
  bool operator==(const BilibiliSyncResult&) const = default;
};
constexpr auto describe_type(std::type_identity<BilibiliSyncResult>) {
  using namespace veltra::base;
  using R = BilibiliSyncResult;
  return record<R>("BilibiliSyncResult")
      .fields(required_field("addedVideoIds", &R::added_video_ids),
              required_field("videoIdsByFolder", &R::video_ids_by_folder));
}

}  // namespace veltra::servers

// Built once, in src/favorites/platform_favorite_records.cpp.
VELTRA_EXTERN_RECORD(veltra::servers::YoutubePlaylist)
VELTRA_EXTERN_RECORD(veltra::servers::YoutubeVideo)
VELTRA_EXTERN_RECORD(veltra::servers::BilibiliVideo)
VELTRA_EXTERN_RECORD(veltra::servers::YoutubeVideoPage)
VELTRA_EXTERN_RECORD(veltra::servers::BilibiliAccount)
VELTRA_EXTERN_RECORD(veltra::servers::BilibiliFolder)
VELTRA_EXTERN_RECORD(veltra::servers::BilibiliVideoPage)
VELTRA_EXTERN_RECORD(veltra::servers::BilibiliSyncResult)
