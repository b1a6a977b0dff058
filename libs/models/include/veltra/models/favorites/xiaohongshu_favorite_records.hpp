// A collected video of a Xiaohongshu account as the favourites catalogue keeps it: one JSON text per
// row in the `data_json` column of `xhs_videos`. The record's name in error texts is "Video".
//
// Invariants: camelCase keys matched exactly, unknown keys skipped; `duration` is whole seconds
// (unsigned 32-bit), `favoritedAt` an optional float time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/base/json/record.hpp"

namespace veltra::models {

struct XiaohongshuVideo {
  std::string video_id;
  std::string title;
  std::string owner;
  std::string url;
  std::string cover;
  std::uint32_t duration = 0;
  std::optional<double> favorited_at;
  bool available = false;
  bool operator==(const XiaohongshuVideo&) const = default;
};
constexpr auto describe_type(std::type_identity<XiaohongshuVideo>) {
  using namespace veltra::base;
  using R = XiaohongshuVideo;
  return record<R>("Video").fields(required_field("videoId", &R::video_id), required_field("title", &R::title),
                                   required_field("owner", &R::owner), required_field("url", &R::url),
                                   required_field("cover", &R::cover), required_field("duration", &R::duration),
                                   optional_field("favoritedAt", &R::favorited_at),
                                   required_field("available", &R::available))
      .registered_as("XiaohongshuVideo");
}

// A Xiaohongshu favourites folder with the number of its items.
struct XiaohongshuFolder {
  std::string id;
  std::string title;
  std::uint32_t media_count = 0;
  bool operator==(const XiaohongshuFolder&) const = default;
};
constexpr auto describe_type(std::type_identity<XiaohongshuFolder>) {
  using namespace veltra::base;
  using R = XiaohongshuFolder;
  return record<R>("XiaohongshuFolder")
      .fields(required_field("id", &R::id),
              required_field("title", &R::title),
              required_field("mediaCount", &R::media_count));
}

// One page of a Xiaohongshu folder's videos.
struct XiaohongshuVideoPage {
  std::vector<XiaohongshuVideo> videos;
  std::uint32_t total = 0;
  bool has_more = false;
  bool operator==(const XiaohongshuVideoPage&) const = default;
};
constexpr auto describe_type(std::type_identity<XiaohongshuVideoPage>) {
  using namespace veltra::base;
  using R = XiaohongshuVideoPage;
  return record<R>("XiaohongshuVideoPage")
      .fields(required_field("videos", &R::videos),
              required_field("total", &R::total),
              required_field("hasMore", &R::has_more));
}

}  // namespace veltra::models

// Built once, in src/favorites/xiaohongshu_favorite_records.cpp.
VELTRA_EXTERN_RECORD(veltra::models::XiaohongshuVideo)
VELTRA_EXTERN_RECORD(veltra::models::XiaohongshuFolder)
VELTRA_EXTERN_RECORD(veltra::models::XiaohongshuVideoPage)
