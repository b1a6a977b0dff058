// The built-in list of video platforms from which a pasted link may come: one JSON text held in the
// program, an array of six entries in a fixed order (bilibili, youtube, douyin, xiaohongshu, kuaishou,
// xiaoyuzhou), each with the keys `id`, `domains`, `cookieDomain` (a domain or null) and `labelKey`, in
// this order. The back end reads only `id` and `domains` (as `Platform` records, the other keys skipped
// as unknown); `cookieDomain` and `labelKey` serve the front end. The text never changes at run time.
//
// The list is read once, at first use (`load_video_platforms`), and kept for the life of the process;
// link classification matches a link's host against the platforms' `domains` in list order.
#pragma once

#include <string_view>
#include <vector>

#include "veltra/core/acquisition/platform_session_records.hpp"

namespace veltra::core {

// The built-in video platform list, as JSON text with two-blank indentation.
std::string_view bundled_video_platform_list_json();

// The message with which the process stops when the built-in list does not read as platforms.
inline constexpr std::string_view invalid_bundled_platforms_message = "invalid bundled video platform metadata";

// The platforms of `list_json` (a JSON array of platform entries), in order. A text that does not read
// as a list of `Platform` records stops the process: `invalid_bundled_platforms_message` and the
// reader's error go to standard error, then the process aborts. Used on the built-in list only, where
// it cannot fail; a separate entry point so that the stop can be tested.
std::vector<Platform> read_video_platforms_or_stop(std::string_view list_json);

// The built-in platforms, read from `bundled_video_platform_list_json()` on the first call (safe from
// any thread) and the same list for every later call.
const std::vector<Platform>& load_video_platforms();

}  // namespace veltra::core
