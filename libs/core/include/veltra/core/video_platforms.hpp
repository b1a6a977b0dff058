// The built-in list of video platforms from which a pasted link may come: one JSON text held in the
// program, an array of six entries in a fixed order (bilibili, youtube, douyin, xiaohongshu, kuaishou,
// xiaoyuzhou), each with the keys `id`, `domains`, `cookieDomain` (a domain or null) and `labelKey`, in
// this order. The back end reads only `id` and `domains` (as `Platform` records, the other keys skipped
// as unknown); `cookieDomain` and `labelKey` serve the front end. The text never changes at run time.
#pragma once

#include <string_view>

namespace veltra::core {

// The built-in video platform list, as JSON text with two-blank indentation.
std::string_view bundled_video_platform_list_json();

// The message with which the process stops when the built-in list does not read as platforms.
inline constexpr std::string_view invalid_bundled_platforms_message = "invalid bundled video platform metadata";

}  // namespace veltra::core
