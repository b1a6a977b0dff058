// Platform favourites as the favourites tables keep them in `data_json`: one Kuaishou video
// (`ks_favorites`) or one Xiaoyuzhou episode (`xyz_favorites`) per row.
//
// Invariants: both records have the same keys and rules; their messages name them `Video` and
// `Episode` (the front end's type registry knows them as `KuaishouFavoriteVideo` and
// `XiaoyuzhouFavoriteEpisode`). The stored texts hold every key, an absent cover as null.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

struct KuaishouFavoriteVideo {
  std::string id;
  std::string title;
  std::string author;
  std::optional<std::string> cover;
  std::uint32_t duration = 0;
  bool has_video = false;
  bool available = false;
  bool operator==(const KuaishouFavoriteVideo&) const = default;
};
// Kuaishou videos and Xiaoyuzhou episodes share one key table under their own record names.
template <class R>
constexpr auto describe_favorite_item(std::string_view name) {
  using namespace veltra::base;
  return record<R>(name).fields(required_field("id", &R::id), required_field("title", &R::title),
                                required_field("author", &R::author), optional_field("cover", &R::cover),
                                required_field("duration", &R::duration), required_field("hasVideo", &R::has_video),
                                required_field("available", &R::available));
}

constexpr auto describe_type(std::type_identity<KuaishouFavoriteVideo>) {
  return describe_favorite_item<KuaishouFavoriteVideo>("Video").registered_as("KuaishouFavoriteVideo");
}

struct XiaoyuzhouFavoriteEpisode {
  std::string id;
  std::string title;
  std::string author;
  std::optional<std::string> cover;
  std::uint32_t duration = 0;
  bool has_video = false;
  bool available = false;
  bool operator==(const XiaoyuzhouFavoriteEpisode&) const = default;
};
constexpr auto describe_type(std::type_identity<XiaoyuzhouFavoriteEpisode>) {
  return describe_favorite_item<XiaoyuzhouFavoriteEpisode>("Episode").registered_as("XiaoyuzhouFavoriteEpisode");
}

// One page of Kuaishou favourite videos.
struct KuaishouFavoritePage {
  std::vector<KuaishouFavoriteVideo> videos;
  std::uint32_t total = 0;
  bool has_more = false;
  bool operator==(const KuaishouFavoritePage&) const = default;
};
constexpr auto describe_type(std::type_identity<KuaishouFavoritePage>) {
  using namespace veltra::base;
  using R = KuaishouFavoritePage;
  return record<R>("KuaishouFavoritePage")
      .fields(required_field("videos", &R::videos),
              required_field("total", &R::total),
              required_field("hasMore", &R::has_more));
}

// One page of Xiaoyuzhou favourite episodes.
struct XiaoyuzhouFavoritePage {
  std::vector<XiaoyuzhouFavoriteEpisode> episodes;
  std::uint32_t total = 0;
  bool has_more = false;
  bool operator==(const XiaoyuzhouFavoritePage&) const = default;
};
constexpr auto describe_type(std::type_identity<XiaoyuzhouFavoritePage>) {
  using namespace veltra::base;
  using R = XiaoyuzhouFavoritePage;
  return record<R>("XiaoyuzhouFavoritePage")
      .fields(required_field("episodes", &R::episodes),
              required_field("total", &R::total),
              required_field("hasMore", &R::has_more));
}

}  // namespace veltra::models

// Built once, in src/favorites/favorite_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::KuaishouFavoriteVideo)
VELTRA_EXTERN_RECORD(veltra::models::XiaoyuzhouFavoriteEpisode)
VELTRA_EXTERN_RECORD(veltra::models::KuaishouFavoritePage)
VELTRA_EXTERN_RECORD(veltra::models::XiaoyuzhouFavoritePage)
