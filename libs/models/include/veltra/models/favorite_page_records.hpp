// Pages of platform favourites as the favourites commands return them: Xiaohongshu folders and
// videos, Xiaoyuzhou episodes and Kuaishou videos.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "veltra/core/record.hpp"

namespace veltra::models {

// A Xiaohongshu favourites folder with the number of its items.
struct XiaohongshuFolder {
  std::string id;
  std::string title;
  std::uint32_t media_count = 0;
};
constexpr auto describe_type(std::type_identity<XiaohongshuFolder>) {
  using namespace veltra::core;
  return record<XiaohongshuFolder>("XiaohongshuFolder")
      .fields(required_field("id", &XiaohongshuFolder::id),
              required_field("title", &XiaohongshuFolder::title),
              required_field("mediaCount", &XiaohongshuFolder::media_count));
}

// A Xiaohongshu favourite video.
struct XiaohongshuVideo {
  std::string video_id;
  std::string title;
  std::string owner;
  std::string url;
  std::string cover;
  std::uint32_t duration = 0;
  std::optional<double> favorited_at;
  bool available = false;
};
constexpr auto describe_type(std::type_identity<XiaohongshuVideo>) {
  using namespace veltra::core;
  return record<XiaohongshuVideo>("XiaohongshuVideo")
      .fields(required_field("videoId", &XiaohongshuVideo::video_id),
              required_field("title", &XiaohongshuVideo::title),
              required_field("owner", &XiaohongshuVideo::owner),
              required_field("url", &XiaohongshuVideo::url),
              required_field("cover", &XiaohongshuVideo::cover),
              required_field("duration", &XiaohongshuVideo::duration),
              required_field("favoritedAt", &XiaohongshuVideo::favorited_at),
              required_field("available", &XiaohongshuVideo::available));
}

// One page of a Xiaohongshu folder's videos.
struct XiaohongshuVideoPage {
  std::vector<XiaohongshuVideo> videos;
  std::uint32_t total = 0;
  bool has_more = false;
};
constexpr auto describe_type(std::type_identity<XiaohongshuVideoPage>) {
  using namespace veltra::core;
  return record<XiaohongshuVideoPage>("XiaohongshuVideoPage")
      .fields(required_field("videos", &XiaohongshuVideoPage::videos),
              required_field("total", &XiaohongshuVideoPage::total),
              required_field("hasMore", &XiaohongshuVideoPage::has_more));
}

// A Xiaoyuzhou favourite episode.
struct XiaoyuzhouFavoriteEpisode {
  std::string id;
  std::string title;
  std::string author;
  std::optional<std::string> cover;
  std::uint32_t duration = 0;
  bool has_video = false;
  bool available = false;
};
constexpr auto describe_type(std::type_identity<XiaoyuzhouFavoriteEpisode>) {
  using namespace veltra::core;
  return record<XiaoyuzhouFavoriteEpisode>("XiaoyuzhouFavoriteEpisode")
      .fields(required_field("id", &XiaoyuzhouFavoriteEpisode::id),
              required_field("title", &XiaoyuzhouFavoriteEpisode::title),
              required_field("author", &XiaoyuzhouFavoriteEpisode::author),
              required_field("cover", &XiaoyuzhouFavoriteEpisode::cover),
              required_field("duration", &XiaoyuzhouFavoriteEpisode::duration),
              required_field("hasVideo", &XiaoyuzhouFavoriteEpisode::has_video),
              required_field("available", &XiaoyuzhouFavoriteEpisode::available));
}

// One page of Xiaoyuzhou favourite episodes.
struct XiaoyuzhouFavoritePage {
  std::vector<XiaoyuzhouFavoriteEpisode> episodes;
  std::uint32_t total = 0;
  bool has_more = false;
};
constexpr auto describe_type(std::type_identity<XiaoyuzhouFavoritePage>) {
  using namespace veltra::core;
  return record<XiaoyuzhouFavoritePage>("XiaoyuzhouFavoritePage")
      .fields(required_field("episodes", &XiaoyuzhouFavoritePage::episodes),
              required_field("total", &XiaoyuzhouFavoritePage::total),
              required_field("hasMore", &XiaoyuzhouFavoritePage::has_more));
}

// A Kuaishou favourite video.
struct KuaishouFavoriteVideo {
  std::string id;
  std::string title;
  std::string author;
  std::optional<std::string> cover;
  std::uint32_t duration = 0;
  bool has_video = false;
  bool available = false;
};
constexpr auto describe_type(std::type_identity<KuaishouFavoriteVideo>) {
  using namespace veltra::core;
  return record<KuaishouFavoriteVideo>("KuaishouFavoriteVideo")
      .fields(required_field("id", &KuaishouFavoriteVideo::id),
              required_field("title", &KuaishouFavoriteVideo::title),
              required_field("author", &KuaishouFavoriteVideo::author),
              required_field("cover", &KuaishouFavoriteVideo::cover),
              required_field("duration", &KuaishouFavoriteVideo::duration),
              required_field("hasVideo", &KuaishouFavoriteVideo::has_video),
              required_field("available", &KuaishouFavoriteVideo::available));
}

// One page of Kuaishou favourite videos.
struct KuaishouFavoritePage {
  std::vector<KuaishouFavoriteVideo> videos;
  std::uint32_t total = 0;
  bool has_more = false;
};
constexpr auto describe_type(std::type_identity<KuaishouFavoritePage>) {
  using namespace veltra::core;
  return record<KuaishouFavoritePage>("KuaishouFavoritePage")
      .fields(required_field("videos", &KuaishouFavoritePage::videos),
              required_field("total", &KuaishouFavoritePage::total),
              required_field("hasMore", &KuaishouFavoritePage::has_more));
}

}  // namespace veltra::models
