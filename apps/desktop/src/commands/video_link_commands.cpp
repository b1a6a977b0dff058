// `inspect_video_links` over the application's link classifier.
#include "commands/video_link_commands.hpp"

#include <utility>

namespace veltra::desktop::commands {

base::Result<std::vector<std::optional<core::VideoSource>>> inspect_video_links(
    const bindings::VideoLinkClassifier& classify, const std::vector<std::string>& urls) {
  if (urls.size() > kMaxInspectedVideoLinks) return base::fail("VIDEO_DOWNLOAD_INVALID_URL");
  if (!classify) {
    return base::fail("NOT_IMPLEMENTED: video link classification is not available in this build yet");
  }
  std::vector<std::optional<core::VideoSource>> sources;
  sources.reserve(urls.size());
  for (const std::string& url : urls) {
    auto source = classify(url);
    if (source) {
      sources.emplace_back(std::move(*source));
    } else {
      sources.emplace_back(std::nullopt);
    }
  }
  return sources;
}

}  // namespace veltra::desktop::commands
