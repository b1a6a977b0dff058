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

#include "veltra/core/record.hpp"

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
constexpr auto describe_type(std::type_identity<KuaishouFavoriteVideo>) {
  using namespace veltra::core;
  using V = KuaishouFavoriteVideo;
  return record<V>("Video").fields(required_field("id", &V::id), required_field("title", &V::title),
                                   required_field("author", &V::author), optional_field("cover", &V::cover),
                                   required_field("duration", &V::duration), required_field("hasVideo", &V::has_video),
                                   required_field("available", &V::available));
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
  using namespace veltra::core;
  using E = XiaoyuzhouFavoriteEpisode;
  return record<E>("Episode").fields(required_field("id", &E::id), required_field("title", &E::title),
                                     required_field("author", &E::author), optional_field("cover", &E::cover),
                                     required_field("duration", &E::duration), required_field("hasVideo", &E::has_video),
                                     required_field("available", &E::available));
}

}  // namespace veltra::models
