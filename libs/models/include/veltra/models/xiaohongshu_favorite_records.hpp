// A collected video of a Xiaohongshu account as the favourites catalogue keeps it: one JSON text per
// row in the `data_json` column of `xhs_videos`. The record's name in error texts is "Video".
//
// Invariants: camelCase keys matched exactly, unknown keys skipped; `duration` is whole seconds
// (unsigned 32-bit), `favoritedAt` an optional float time.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/core/record.hpp"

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
  using namespace veltra::core;
  using R = XiaohongshuVideo;
  return record<R>("Video").fields(required_field("videoId", &R::video_id), required_field("title", &R::title),
                                   required_field("owner", &R::owner), required_field("url", &R::url),
                                   required_field("cover", &R::cover), required_field("duration", &R::duration),
                                   optional_field("favoritedAt", &R::favorited_at),
                                   required_field("available", &R::available));
}

}  // namespace veltra::models
