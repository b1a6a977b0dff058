// The video-link command `inspect_video_links`: tells the front end which pasted links are usable
// video links and what they are, without reading or writing any state and without downloading
// anything.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bindings/app_context.hpp"
#include "veltra/base/errors/result.hpp"
#include "veltra/core/acquisition/video_source_records.hpp"

namespace veltra::desktop::commands {

// At most this many links per call; one more fails the whole call.
inline constexpr std::size_t kMaxInspectedVideoLinks = 100;

// One element per link, in input order: its `VideoSource`, or nothing when the classifier refuses it
// (the reason is dropped). Errors: "VIDEO_DOWNLOAD_INVALID_URL" for more than 100 links; a
// "NOT_IMPLEMENTED: ..." text when the build has no classifier.
base::Result<std::vector<std::optional<core::VideoSource>>> inspect_video_links(
    const bindings::VideoLinkClassifier& classify, const std::vector<std::string>& urls);

}  // namespace veltra::desktop::commands
