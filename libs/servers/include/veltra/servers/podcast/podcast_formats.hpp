// Whether a format entry of a podcast episode's metadata can be downloaded. A pure function of its
// input, safe on any thread.
#pragma once

#include <functional>
#include <string_view>

#include "veltra/base/json/record.hpp"

namespace veltra::servers {

// Accepts or refuses a podcast media address (the podcast platform's media address check).
using MediaAddressCheck = std::function<bool(std::string_view)>;

// True when a podcast format entry can be downloaded: `has_drm` is not the JSON value true, `url` is a
// string that `accepts_media_url` accepts, and `manifest_url`, when it is a string, is accepted too
// (any other `manifest_url` value, or none, passes).
bool is_usable_podcast_format(const base::JsonValue& format, const MediaAddressCheck& accepts_media_url);

}  // namespace veltra::servers
