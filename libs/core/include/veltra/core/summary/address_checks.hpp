// Two address checks over parsed JSON: whether a format entry of a podcast episode's metadata can be
// downloaded, and whether an item of a summary's "resources" section carries a web address. Pure
// functions of their input, safe on any thread.
#pragma once

#include <functional>
#include <string_view>

#include "veltra/base/json/record.hpp"

namespace veltra::core {

// Accepts or refuses a podcast media address (the podcast platform's media address check).
using MediaAddressCheck = std::function<bool(std::string_view)>;

// True when a podcast format entry can be downloaded: `has_drm` is not the JSON value true, `url` is a
// string that `accepts_media_url` accepts, and `manifest_url`, when it is a string, is accepted too
// (any other `manifest_url` value, or none, passes).
bool is_usable_podcast_format(const base::JsonValue& format, const MediaAddressCheck& accepts_media_url);

// True only when `section_key` is exactly "resources" and the item's `url` (absent or non-text: the
// empty text) parses as an absolute address with the scheme http or https and a host.
bool is_web_resource_link(std::string_view section_key, const base::JsonValue& item);

}  // namespace veltra::core
