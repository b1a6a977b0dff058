// A pasted link classified as a video source: its platform, its normalised link, its identity
// (platform, colon, id) where the id is known, and whether shared caches may serve it. Written for
// the front end with `identity` as null when absent; never read back from JSON.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "veltra/core/record.hpp"

namespace veltra::core {

// A link parsed into a video source.
struct VideoSource {
  std::string platform;
  std::string url;
  std::optional<std::string> identity;
  bool shared_cache_supported = false;
};
constexpr auto describe_type(std::type_identity<VideoSource>) {
  return record<VideoSource>("VideoSource")
      .fields(required_field("platform", &VideoSource::platform),
              required_field("url", &VideoSource::url),
              required_field("identity", &VideoSource::identity),
              required_field("sharedCacheSupported", &VideoSource::shared_cache_supported));
}

}  // namespace veltra::core
